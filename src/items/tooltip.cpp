#include "items/tooltip.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/config.h"
#include "utils/logger.h"
#include "item_data/item_lookup.h"
#include "items/stat_lines.h"
#include "screen/template_finder.h"
#include "utils/clock.h"
#include "utils/misc.h"
#include "utils/text.h"

namespace grindle::d2r_image {

namespace idata = grindle::item_data;

namespace {

constexpr const char* kInfoFolder = "log/screenshots/info";
constexpr double kBrightText = 238;

// OCR gives typographic apostrophes and quotes now and then; the game's names use ASCII ones.
std::string plain_quotes(std::string s) {
  for (const auto& [from, to] : {std::pair<std::string_view, char>{"\u2019", '\''}, {"\u2018", '\''},
                                 {"\u201C", '"'}, {"\u201D", '"'}})
    for (std::size_t pos; (pos = s.find(from)) != std::string::npos;) s.replace(pos, from.size(), 1, to);
  return s;
}

std::vector<std::string> kept_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(plain_quotes(text));
  std::string line;
  while (std::getline(in, line)) {
    line = text::trim(line);
    if (line.empty()) continue;
    const std::string u = text::to_upper(line);
    if (u.find("SELL VALUE") != std::string::npos || u.find("COST") != std::string::npos) continue;
    out.push_back(line);
  }
  return out;
}

std::string without(std::string_view s, std::string_view drop) {
  std::string out;
  for (char c : s)
    if (drop.find(c) == std::string_view::npos) out += c;
  return out;
}

bool one_of(const std::string& q, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (q == x) return true;
  return false;
}

// The low-quality prefixes of a first line written without blanks.
const char* low_quality_prefix(const std::string& name_without_blanks) {
  for (const char* p : {"LOWQUALITY", "CRACKED", "CRUDE", "DAMAGED"})
    if (name_without_blanks.rfind(p, 0) == 0) return p;
  return nullptr;
}

item_data::ItemRecord runeword_record(const std::string& name) {
  item_data::ItemRecord r;
  r.display_name = name;
  return r;
}

bool is_runeword_record(const item_data::ItemRecord& r) { return r.key.empty() && r.ntip_alias_class_id == -1; }

}  // namespace

nlohmann::ordered_json HoveredItem::as_dict() const {
  nlohmann::ordered_json j;
  j["Name"] = Name;
  j["Quality"] = Quality;
  j["Text"] = Text;
  j["BaseItem"] = BaseItem.to_json();
  if (!Item) {
    j["Item"] = nullptr;
  } else if (is_runeword_record(*Item)) {
    j["Item"] = {{"DisplayName", Item->display_name}};
  } else {
    j["Item"] = Item->to_json();
  }
  j["NTIPAliasIdName"] = NTIPAliasIdName;
  j["NTIPAliasType"] = NTIPAliasType;
  j["NTIPAliasClassID"] = NTIPAliasClassID;
  j["NTIPAliasClass"] = NTIPAliasClass;
  j["NTIPAliasQuality"] = NTIPAliasQuality;
  j["NTIPAliasStat"] = NTIPAliasStat;
  j["NTIPAliasFlag"] = NTIPAliasFlag;
  return j;
}

gnip::ItemRecord HoveredItem::to_rule_record() const {
  gnip::ItemRecord r;
  r.name = Name;
  r.quality = Quality;
  r.text = Text;
  r.base_name = BaseItem.display_name;
  r.NTIPAliasIdName = NTIPAliasIdName;
  r.NTIPAliasType = NTIPAliasType;
  r.NTIPAliasClassID = NTIPAliasClassID;
  r.NTIPAliasClass = NTIPAliasClass;
  r.NTIPAliasQuality = NTIPAliasQuality;
  std::map<std::string, double> stats;
  for (const auto& [k, v] : NTIPAliasStat) stats[k] = v;
  r.NTIPAliasStat = std::move(stats);
  r.NTIPAliasFlag = NTIPAliasFlag;
  return r;
}

ParseResult parse_item(const std::string& quality_in, const std::string& text) {
  ParseResult out;
  std::string quality = quality_in;
  const std::vector<std::string> lines = kept_lines(text);
  if (lines.empty()) {
    out.error = "no text to parse";
    return out;
  }
  const std::string& line1 = lines[0];
  bool identified = true, ethereal = false, seen_unid = false;
  for (const auto& l : lines) {
    const std::string u = text::to_upper(l);
    if (idata::levenshtein(u, "UNIDENTIFIED") < 3) {
      identified = false;
      seen_unid = true;
    }
    if (u.find("ETHEREAL") != std::string::npos) ethereal = true;
    if (seen_unid && ethereal) break;
  }
  const std::string line1_nb = without_blanks(line1);
  // Items named above their base (rares, sets, uniques, runewords and identified crafted items)
  // give the base on line 2; a crafted item whose first line is a rune is the rune itself.
  bool base_on_line2 = identified && !one_of(quality, {"superior", "gray", "normal", "magic", "crafted"});
  if (quality == "crafted" && identified && !idata::is_rune(text::to_upper(line1_nb)) && lines.size() > 1) base_on_line2 = true;
  if (base_on_line2 && lines.size() < 2) {
    out.error = fmt::format("0x3 No base line for: {}", line1_nb);
    return out;
  }
  std::string base_name = text::to_upper(without_blanks(base_on_line2 ? lines[1] : line1));

  const idata::ItemRecord* base = nullptr;
  if (quality == "magic") {
    base = idata::find_base_item_from_magic_item_text(line1, identified);
    if (!base) {
      out.error = fmt::format("0x4 Unable to find base item for: {}", line1);
      return out;
    }
  } else if (quality == "crafted" && idata::is_rune(base_name)) {
    base = idata::get_rune(base_name);
    quality = "rune";
  } else {
    if (base_name.rfind("SUPERIOR", 0) == 0) base_name = base_name.substr(8);
    if (const char* low = low_quality_prefix(base_name)) {
      base_name = base_name.substr(std::string_view(low).size());
      if (quality == "normal") quality = "lowquality";
    }
    base = idata::get_by_name(base_name);
  }
  if (!base) {
    out.error = fmt::format("0x5 Unable to find base item for: {}", base_name);
    return out;
  }

  std::optional<item_data::ItemRecord> item;
  std::map<std::string, int> stats;
  if (identified) {
    const idata::ItemRecord* rec = nullptr;
    if (quality == "unique") {
      rec = idata::find_unique_item_by_name(line1_nb);
      // A few runewords share their name with a unique item ("Crescent Moon"): a unique of
      // another base than the one read is the runeword.
      if (rec && rec->ntip_alias_class_id != base->ntip_alias_class_id && is_runeword(text::to_upper(line1_nb))) rec = nullptr;
    } else if (quality == "set") {
      rec = idata::find_set_item_by_name(line1_nb);
    } else if (one_of(quality, {"superior", "gray", "normal", "rune", "crafted", "lowquality"})) {
      rec = base;
    }
    if (rec) item = *rec;
    if (!item && !one_of(quality, {"magic", "rare"})) {
      if (quality == "unique" && is_runeword(text::to_upper(line1_nb))) {
        quality = "runeword";
        item = runeword_record(text::to_upper(line1_nb));
      } else {
        out.error = fmt::format("{} Unable to find item for: {}", quality == "unique" ? "0x1" : "0x2", line1_nb);
        return out;
      }
    }
    stats = find_gnip_pattern_match(lines);
  } else {
    auto only = [](const std::vector<std::string>& names) -> std::optional<std::string> {
      if (names.size() != 1) return std::nullopt;
      std::string n = names[0];
      std::replace(n.begin(), n.end(), '_', ' ');
      return text::to_upper(n);
    };
    if (quality == "set") {
      if (auto n = only(base->sets))
        if (auto* r = idata::find_set_item_by_name(*n, true)) item = *r;
    } else if (quality == "unique") {
      if (auto n = only(base->uniques))
        if (auto* r = idata::find_unique_item_by_name(*n, true)) item = *r;
    }
  }

  HoveredItem h;
  if (item) {
    h.Name = item->display_name;
  } else {
    h.Name = base->display_name;
  }
  if (one_of(quality, {"magic", "rare"})) h.Name = identified ? line1 : base->display_name;
  h.Quality = quality;
  for (std::size_t i = 0; i < lines.size(); ++i) h.Text += (i ? "|" : "") + lines[i];
  h.BaseItem = *base;
  h.Item = std::move(item);
  h.NTIPAliasIdName = without(line1, " \t\"'");
  h.NTIPAliasType = basename_to_types(base->display_name);
  h.NTIPAliasClassID = base->ntip_alias_class_id;
  h.NTIPAliasClass = base->ntip_alias_class.value_or(0);
  h.NTIPAliasQuality = ntip_alias_quality(quality).value_or(0);
  h.NTIPAliasStat = identified ? std::move(stats) : std::map<std::string, int>{};
  h.NTIPAliasFlag = {{"0x10", identified}, {"0x400000", ethereal}, {"0x4000000", quality == "runeword"}};
  out.item = std::move(h);
  return out;
}

std::string tooltip_quality(const cv::Mat& box, const std::string& ocr_text) {
  const cv::Mat top = misc::cut_roi(box, cv::Rect(0, 0, box.cols, std::min(26, box.rows)));
  struct Choice {
    const char* key;
    const char* quality;
  };
  static const Choice order[] = {{"green", "set"},     {"gold", "unique"},    {"yellow", "rare"}, {"blue", "magic"},
                                 {"orange", "crafted"}, {"white", "normal"}, {"gray", "gray"}};
  int counts[7] = {};
  int most = 0;
  for (int i = 0; i < 7; ++i) {
    const auto [mask, filtered] = misc::color_filter(top, config::color(order[i].key));
    counts[i] = cv::countNonZero(mask);
    most = std::max(most, counts[i]);
  }
  // Stray pixels of a neighbouring colour (anti-aliased edges, a capture's noise) do not count:
  // a colour must cover a fair share of what the most common colour covers.
  const int floor = std::max(1, most * 15 / 100);
  for (int i = 0; i < 7; ++i) {
    if (counts[i] < floor) continue;
    if (std::string(order[i].key) == "gray")
      return text::to_upper(ocr_text.substr(0, 10)).find("SUPERIOR") != std::string::npos ? "superior" : "gray";
    return order[i].quality;
  }
  return "normal";
}

std::pair<ItemText, std::optional<std::string>> crop_item_tooltip(const cv::Mat& image, const std::string& model) {
  const auto [black_mask, black_img] = misc::color_filter(image, config::color("black"));
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(black_mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  const cv::Rect right = misc::to_rect(config::ui_roi("right_inventory"));
  const cv::Rect left = misc::to_rect(config::ui_roi("left_inventory"));
  auto overlaps = [](const cv::Rect& a, const cv::Rect& b) {
    return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
  };
  const auto orange = config::color("orange");
  for (const auto& c : contours) {
    const cv::Rect r = cv::boundingRect(c);
    if (!(r.height > 24 && r.height < 710 && r.width > 200 && r.width < 900)) continue;
    const cv::Mat box = image(r);
    cv::Mat grey;
    cv::cvtColor(box, grey, cv::COLOR_BGR2GRAY);
    const double mean = cv::mean(grey)[0];
    if (!(mean > 0 && mean < 35)) continue;
    double lo = 0, hi = 0;
    cv::minMaxLoc(box.reshape(1), &lo, &hi);
    if (!(lo < 14)) continue;
    // Bright text: a channel near full brightness (a capture's brightness varies by a few
    // percent, so full white may read as 245), or orange text.
    if (!(hi > kBrightText) && cv::countNonZero(misc::color_filter(box, orange).first) == 0) {
      logger::debug(fmt::format("crop_item_tooltip: box {}x{} at {},{} has no bright text", r.width, r.height, r.x, r.y));
      continue;
    }
    const bool by_right = overlaps(cv::Rect(r.x, r.y, r.width, r.height + 80), right);
    const bool by_left = overlaps(cv::Rect(r.x, r.y, r.width, r.height + 60), left);
    if (!by_right && !by_left) {
      logger::debug(fmt::format("crop_item_tooltip: box {}x{} at {},{} is beside no inventory", r.width, r.height, r.x, r.y));
      continue;
    }
    const int footer_top = std::min(r.y + r.height, 700);
    const cv::Rect footer(r.x, footer_top, r.width, image.rows - footer_top);
    const auto match = template_finder::search("TO_TOOLTIP", image, {.threshold = 0.8, .roi = footer});
    if (!match.valid) {
      logger::debug(fmt::format("crop_item_tooltip: box {}x{} at {},{} has no slot mark below it", r.width, r.height, r.x, r.y));
      continue;
    }
    ItemText t;
    t.roi = r;
    t.img = box.clone();
    auto results = ocr::image_to_text(t.img, {.model = model, .psm = 6});
    t.ocr_result = results.empty() ? ocr::OcrResult{} : results.front();
    const std::string quality = tooltip_quality(t.img, t.ocr_result->text);
    return {std::move(t), quality};
  }
  return {ItemText{}, std::nullopt};
}

std::pair<std::optional<HoveredItem>, ItemText> get_hovered_item(const cv::Mat& image, const std::string& model) {
  auto [text, quality] = crop_item_tooltip(image, model);
  if (!text.ocr_result || !quality) return {std::nullopt, std::move(text)};
  ParseResult parsed = parse_item(*quality, text.ocr_result->text);
  if (parsed.item) return {std::move(parsed.item), std::move(text)};
  const std::string trace = fmt::format("parse_item(\"{}\", text) failed: {}", *quality, parsed.error);
  logger::warning(fmt::format("parsed_item ERROR {}\n{}", parsed.error, trace));
  std::error_code ec;
  std::filesystem::create_directories(kInfoFolder, ec);
  const std::string t = fmt::format("{:.6f}", std::chrono::duration<double>(clock::wall_now().time_since_epoch()).count());
  cv::imwrite(fmt::format("{}/02_{}.png", kInfoFolder, t), text.img);
  std::ofstream log(fmt::format("{}/02_error_log.txt", kInfoFolder), std::ios::app);
  const std::string rule(80, '-');
  log << rule << "\n[" << t << "]\n" << text.ocr_result->text << "\n\n" << trace << "\n" << rule;
  return {std::nullopt, std::move(text)};
}

}  // namespace grindle::d2r_image
