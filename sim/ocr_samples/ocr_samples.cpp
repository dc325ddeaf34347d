#include "sim/ocr_samples/ocr_samples.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "item_data/item_data.h"
#include "utils/misc.h"
#include "utils/text.h"

namespace grindle::sim::render {
namespace {

// Item text is printable ASCII; names with anything else (colour codes, accents) are left out.
bool printable(const std::string& s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c < 127; });
}

void add_unique(std::vector<std::string>& out, std::set<std::string>& seen, const std::string& s) {
  const std::string u = text::to_upper(s);
  if (printable(u) && seen.insert(u).second) out.push_back(u);
}

nlohmann::json read_table(const std::string& dir, const char* name) {
  const std::string path = dir + "/" + name;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("game data table missing: " + path);
  return nlohmann::json::parse(in);
}

template <class T>
const T& pick(const std::vector<T>& v, std::mt19937_64& rng) {
  return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
}

int uniform(std::mt19937_64& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(std::mt19937_64& rng, double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

// A number of `digits` digits (no leading zero unless it is a single digit).
std::string digits_number(std::mt19937_64& rng, int digits) {
  std::string s(1, static_cast<char>('0' + uniform(rng, digits == 1 ? 0 : 1, 9)));
  for (int i = 1; i < digits; ++i) s += static_cast<char>('0' + uniform(rng, 0, 9));
  return s;
}

// Widths as they occur in stat lines: mostly one to three digits.
std::string stat_number(std::mt19937_64& rng) {
  static const std::array<int, 10> widths{1, 1, 1, 2, 2, 2, 2, 3, 3, 4};
  return digits_number(rng, widths[static_cast<std::size_t>(uniform(rng, 0, 9))]);
}

// Replaces each "{:d}" (and "{}") of a pattern with a number.
std::string fill(const std::string& pattern, std::mt19937_64& rng, bool wide = false) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 4, "{:d}") == 0 || pattern.compare(i, 4, "{:D}") == 0 || pattern.compare(i, 2, "{}") == 0) {
      // A property's leading number carries its sign in the tooltip.
      if (i == 0 && !wide) {
        const int r = uniform(rng, 0, 19);
        if (r < 15) out += '+';
        else if (r < 17) out += '-';
      }
      out += wide ? digits_number(rng, uniform(rng, 1, 7)) : stat_number(rng);
      i += pattern.compare(i, 2, "{}") == 0 ? 2 : 4;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

constexpr std::array<const char*, 5> kQualityPrefixes{"SUPERIOR", "LOW QUALITY", "CRACKED", "CRUDE", "DAMAGED"};

constexpr std::array<const char*, 34> kFixedLines{
    "DEFENSE: {}",
    "DURABILITY: {} OF {}",
    "REQUIRED LEVEL: {}",
    "REQUIRED STRENGTH: {}",
    "REQUIRED DEXTERITY: {}",
    "ONE-HAND DAMAGE: {} TO {}",
    "TWO-HAND DAMAGE: {} TO {}",
    "THROW DAMAGE: {} TO {}",
    "QUANTITY: {}",
    "SOCKETED ({})",
    "CHANCE TO BLOCK: {}%",
    "SMITE DAMAGE: {} TO {}",
    "KICK DAMAGE: {} TO {}",
    "UNIDENTIFIED",
    "ETHEREAL (CANNOT BE REPAIRED)",
    "ETHEREAL (CANNOT BE REPAIRED), SOCKETED ({})",
    "CAN BE INSERTED INTO SOCKETED ITEMS",
    "KEEP IN INVENTORY TO GAIN BONUS",
    "RIGHT CLICK TO USE",
    "RIGHT CLICK TO OPEN",
    "(SORCERESS ONLY)",
    "(AMAZON ONLY)",
    "(NECROMANCER ONLY)",
    "(PALADIN ONLY)",
    "(BARBARIAN ONLY)",
    "(DRUID ONLY)",
    "(ASSASSIN ONLY)",
    "AXE CLASS - FAST ATTACK SPEED",
    "SWORD CLASS - VERY FAST ATTACK SPEED",
    "MACE CLASS - NORMAL ATTACK SPEED",
    "POLEARM CLASS - SLOW ATTACK SPEED",
    "WEAPONS: {} TO MAXIMUM DAMAGE",
    "ARMOR: +{}% ENHANCED DEFENSE",
    "'{}'",
};
constexpr std::array<const char*, 2> kPriceLines{"SELL VALUE: {}", "COST: {}"};

}  // namespace

TextVocabulary::TextVocabulary(const std::string& d2data_dir) {
  std::set<std::string> seen;
  for (const auto* table : {&item_data::item_armor(), &item_data::item_weapons()})
    for (const auto& [k, r] : *table) add_unique(bases_, seen, r.display_name);
  for (const auto& [k, r] : item_data::item_misc()) {
    const std::string u = text::to_upper(r.display_name);
    if (u.size() > 5 && u.compare(u.size() - 5, 5, " RUNE") == 0) add_unique(runes_, seen, u);
    else add_unique(misc_, seen, u);
  }
  for (const auto& [k, r] : item_data::item_unique_items()) add_unique(uniques_, seen, r.display_name);
  for (const auto& [k, r] : item_data::item_set_items()) add_unique(sets_, seen, r.display_name);
  for (const auto& p : item_data::gnip_alias_stat_patterns()) add_unique(patterns_, seen, p.pattern);
  for (const char* f : kFixedLines) fixed_.emplace_back(f);

  auto names = [&](const char* file, const char* field, std::vector<std::string>& out) {
    const nlohmann::json table = read_table(d2data_dir, file);
    for (const auto& [k, v] : table.items())
      if (v.is_object() && v.contains(field) && v[field].is_string()) add_unique(out, seen, v[field].get<std::string>());
  };
  names("magicprefix.json", "Name", prefixes_);
  names("magicsuffix.json", "Name", suffixes_);
  names("rareprefix.json", "name", rare_first_);
  names("raresuffix.json", "name", rare_second_);
  names("runes.json", "*Rune Name", runewords_);
  const std::array<std::pair<const char*, const std::vector<std::string>*>, 11> lists{{
      {"bases", &bases_}, {"uniques", &uniques_}, {"sets", &sets_}, {"magic prefixes", &prefixes_},
      {"magic suffixes", &suffixes_}, {"rare prefixes", &rare_first_}, {"rare suffixes", &rare_second_},
      {"runes", &runes_}, {"runewords", &runewords_}, {"miscellaneous items", &misc_}, {"stat patterns", &patterns_}}};
  for (const auto& [what, v] : lists)
    if (v->empty()) throw std::runtime_error(std::string("no ") + what + " in the game data (" + d2data_dir + ")");
}

std::size_t TextVocabulary::size() const {
  return bases_.size() + uniques_.size() + sets_.size() + prefixes_.size() + suffixes_.size() + rare_first_.size() +
         rare_second_.size() + runes_.size() + runewords_.size() + misc_.size() + patterns_.size() + fixed_.size();
}

std::string TextVocabulary::number(std::mt19937_64& rng) const { return digits_number(rng, uniform(rng, 1, 7)); }

std::string TextVocabulary::item_name(std::mt19937_64& rng) const {
  const int r = uniform(rng, 0, 99);
  if (r < 22) return pick(bases_, rng);
  if (r < 30) return std::string(kQualityPrefixes[static_cast<std::size_t>(uniform(rng, 0, 4))]) + " " + pick(bases_, rng);
  if (r < 48) {
    std::string s;
    if (chance(rng, 0.7)) s = pick(prefixes_, rng) + " ";
    s += pick(bases_, rng);
    if (chance(rng, 0.7)) s += " " + pick(suffixes_, rng);
    return s;
  }
  if (r < 60) return pick(uniques_, rng);
  if (r < 70) return pick(sets_, rng);
  if (r < 78) return pick(rare_first_, rng) + " " + pick(rare_second_, rng);
  if (r < 86) return pick(runes_, rng);
  if (r < 92) return pick(runewords_, rng);
  return pick(misc_, rng);
}

std::string TextVocabulary::stat_line(std::mt19937_64& rng) const {
  const int r = uniform(rng, 0, 99);
  if (r < 68) return fill(pick(patterns_, rng), rng);
  if (r < 94) return fill(pick(fixed_, rng), rng);
  return fill(kPriceLines[static_cast<std::size_t>(uniform(rng, 0, 1))], rng, true);
}

std::string TextVocabulary::label_text(std::mt19937_64& rng) const {
  const int r = uniform(rng, 0, 99);
  if (r < 12) return number(rng) + " GOLD";
  if (r < 86) return item_name(rng);
  if (r < 93) return confusable_line(rng);
  return fill(pick(patterns_, rng), rng);
}

std::string TextVocabulary::confusable_line(std::mt19937_64& rng) const {
  static const std::string kAlike = "DO0QCGHMNWIL1JT7S5B8Z2E3FPRKAVUY469X";
  std::string s;
  const int words = uniform(rng, 1, 4);
  for (int w = 0; w < words; ++w) {
    if (w) s += ' ';
    const int len = uniform(rng, 2, 8);
    // Half the words from the look-alike letters, the rest mixed with a real word's letters.
    const std::string from = chance(rng, 0.6) ? kAlike : pick(bases_, rng) + "0123456789";
    for (int i = 0; i < len; ++i) {
      char c = from[static_cast<std::size_t>(uniform(rng, 0, static_cast<int>(from.size()) - 1))];
      if (c == ' ') c = 'E';
      s += c;
    }
  }
  return s;
}

int pick_tooltip_height(std::mt19937_64& rng, const SampleOptions& o) {
  const int lo = o.min_text_height > 0 ? o.min_text_height : 13;
  const int hi = o.max_text_height > 0 ? o.max_text_height : 28;
  // Two of three draws from the lower third of the range.
  const int low_hi = std::max(lo, lo + (hi - lo) / 3);
  return chance(rng, 0.67) ? uniform(rng, lo, low_hi) : uniform(rng, lo, hi);
}

int pick_label_height(std::mt19937_64& rng, const SampleOptions& o) {
  const int lo = o.min_text_height > 0 ? o.min_text_height : 11;
  const int hi = o.max_text_height > 0 ? o.max_text_height : 24;
  const int low_hi = std::max(lo, lo + (hi - lo) / 3);
  return chance(rng, 0.67) ? uniform(rng, lo, low_hi) : uniform(rng, lo, hi);
}

cv::Rect ink_box(const cv::Mat& bgr, int level) {
  cv::Mat most;
  if (bgr.channels() == 3) {
    std::vector<cv::Mat> ch;
    cv::split(bgr, ch);
    most = cv::max(cv::max(ch[0], ch[1]), ch[2]);
  } else {
    most = bgr;
  }
  cv::Mat nz;
  cv::findNonZero(most > level, nz);
  return nz.empty() ? cv::Rect() : cv::boundingRect(nz);
}

namespace {

// A stretch of floor or wall: brown-grey texture of some brightness, mostly brighter than the
// label boxes, sometimes nearly black.
cv::Mat ground(cv::Size size, std::mt19937_64& rng) {
  const double v = chance(rng, 0.15) ? uniform(rng, 4, 16) : uniform(rng, 25, 130);
  const cv::Scalar base(v * 0.75, v * 0.9, v);
  cv::Mat small(std::max(1, size.height / 6), std::max(1, size.width / 6), CV_16SC3);
  cv::RNG cr(rng());
  cr.fill(small, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(v * 0.25));
  cv::Mat big;
  cv::resize(small, big, size, 0, 0, cv::INTER_LINEAR);
  cv::Mat out;
  big.convertTo(out, CV_16SC3);
  out += base;
  out.convertTo(out, CV_8UC3);
  return out;
}

ItemColour tooltip_name_colour(std::mt19937_64& rng) {
  static const std::array<ItemColour, 7> c{ItemColour::white, ItemColour::gray,  ItemColour::blue, ItemColour::yellow,
                                           ItemColour::gold,  ItemColour::green, ItemColour::orange};
  return c[static_cast<std::size_t>(uniform(rng, 0, 6))];
}

}  // namespace

TooltipSample make_tooltip_sample(const ItemTextPainter& painter, const TextVocabulary& vocabulary,
                                  std::mt19937_64& rng, const SampleOptions& options) {
  TooltipSample s;
  s.text_height = pick_tooltip_height(rng, options);
  const ItemColour name_colour = tooltip_name_colour(rng);
  std::vector<TextLine> lines;
  lines.push_back({vocabulary.item_name(rng), name_colour});
  if (chance(rng, 0.5)) lines.push_back({vocabulary.item_name(rng), name_colour});
  const int stats = uniform(rng, 1, 7);
  for (int i = 0; i < stats; ++i) {
    ItemColour c = chance(rng, 0.55) ? ItemColour::blue : ItemColour::white;
    if (chance(rng, 0.06)) c = ItemColour::red;
    if (chance(rng, 0.04)) c = ItemColour::green;
    const bool drill = !options.game_text_only && chance(rng, 0.08);
    lines.push_back({drill ? vocabulary.confusable_line(rng) : vocabulary.stat_line(rng), c});
  }
  TooltipStyle style;
  style.text_height = s.text_height;
  style.margin_x = uniform(rng, 8, 18);
  style.margin_y = uniform(rng, 6, 12);
  style.line_spacing = s.text_height * 5 / 4 + uniform(rng, -1, 2);
  style.min_width = chance(rng, 0.3) ? uniform(rng, 200, 420) : 0;
  const int shade = uniform(rng, 2, 9);
  style.box = cv::Scalar(shade, shade, shade + uniform(rng, 0, 2));
  cv::Mat box = painter.tooltip(lines, style);
  // The reader cuts the box by the outline of its dark pixels; noise moves that by a pixel.
  const int border = 3;
  cv::Mat canvas = ground(cv::Size(box.cols + 2 * border, box.rows + 2 * border), rng);
  box.copyTo(canvas(cv::Rect(border, border, box.cols, box.rows)));
  canvas = as_captured(canvas, options.realism, rng(), static_cast<std::uint64_t>(uniform(rng, 0, 1 << 20)));
  const int l = border + uniform(rng, -1, 1), t = border + uniform(rng, -1, 1);
  const int r = border + box.cols + uniform(rng, -1, 1), b = border + box.rows + uniform(rng, -1, 1);
  s.image = canvas(cv::Rect(l, t, r - l, b - t)).clone();
  // Each line's text, found within its row band.
  const int cap = painter.cap_height(s.text_height);
  int baseline = style.margin_y + cap;
  for (const auto& line : lines) {
    s.lines.push_back(line.text);
    const int top = std::max(0, baseline - cap - 3 + (border - t));
    const int bottom = std::min(s.image.rows, baseline + s.text_height / 4 + 1 + (border - t));
    const cv::Rect band(0, top, s.image.cols, std::max(1, bottom - top));
    cv::Rect ink = ink_box(s.image(band), 60);
    if (!ink.empty()) ink.y += top;
    s.line_ink.push_back(ink);
    baseline += style.line_spacing;
  }
  return s;
}

LabelSample make_label_sample(const ItemTextPainter& painter, const std::string& text, ItemColour colour,
                              int text_height, std::mt19937_64& rng, const SampleOptions& options) {
  LabelSample s;
  s.text = text;
  s.text_height = text_height;
  LabelStyle style;
  style.text_height = text_height;
  style.pad_x = uniform(rng, 4, 7);
  style.pad_y = uniform(rng, 2, 4);
  const int shade = uniform(rng, 1, 7);
  style.box = cv::Scalar(shade, shade, shade);
  const cv::Mat box = painter.label(text, colour, style);
  const int margin = 16;
  cv::Mat canvas = ground(cv::Size(box.cols + 2 * margin, box.rows + 2 * margin), rng);
  box.copyTo(canvas(cv::Rect(margin, margin, box.cols, box.rows)));
  canvas = as_captured(canvas, options.realism, rng(), static_cast<std::uint64_t>(uniform(rng, 0, 1 << 20)));
  // As the ground reader does: the frame cleaned by erode-to-black, the label's colour cluster
  // (the text's bright pixels, widened by the horizontal blur) with 5 rows above and below.
  const cv::Mat clean = misc::erode_to_black(canvas, 14);

  const cv::Rect inner(margin, margin, box.cols, box.rows);
  const cv::Scalar c = bgr(colour);
  const int level = static_cast<int>(std::max({c[0], c[1], c[2]}) * 0.55);
  cv::Rect ink = ink_box(clean(inner), level);
  if (ink.empty()) ink = cv::Rect(0, 0, box.cols, box.rows);
  ink.x += margin;
  ink.y += margin;
  const int left = uniform(rng, 6, 10), right = uniform(rng, 6, 10);
  cv::Rect cut(ink.x - left, ink.y - 5, ink.width + left + right, ink.height + 10);
  cut &= cv::Rect(0, 0, canvas.cols, canvas.rows);
  s.image = clean(cut).clone();
  s.ink = cv::Rect(ink.x - cut.x, ink.y - cut.y, ink.width, ink.height);
  return s;
}

LabelSample make_label_sample(const ItemTextPainter& painter, const TextVocabulary& vocabulary, std::mt19937_64& rng,
                              const SampleOptions& options) {
  static const std::array<ItemColour, 7> colours{ItemColour::white,  ItemColour::gray, ItemColour::blue,
                                                 ItemColour::green,  ItemColour::yellow, ItemColour::gold,
                                                 ItemColour::orange};
  std::string text = vocabulary.label_text(rng);
  if (options.game_text_only) text = chance(rng, 0.12) ? vocabulary.number(rng) + " GOLD" : vocabulary.item_name(rng);
  const ItemColour colour = colours[static_cast<std::size_t>(uniform(rng, 0, 6))];
  return make_label_sample(painter, text, colour, pick_label_height(rng, options), rng, options);
}

}  // namespace grindle::sim::render
