#include "items/ground_loot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "core/config.h"
#include "utils/logger.h"
#include "item_data/item_lookup.h"
#include "ocr/ocr.h"
#include "items/stat_lines.h"
#include "screen/screen.h"
#include "screen/ui_manager.h"
#include "utils/misc.h"
#include "utils/text.h"

namespace grindle::d2r_image {

namespace idata = grindle::item_data;

const std::vector<std::string>& item_colors() {
  static const std::vector<std::string> c{"white", "gray", "blue", "green", "yellow", "gold", "orange"};
  return c;
}

ItemQuality quality_of_color(const std::string& key) {
  if (key == "gray") return ItemQuality::Gray;
  if (key == "blue") return ItemQuality::Magic;
  if (key == "green") return ItemQuality::Set;
  if (key == "yellow") return ItemQuality::Rare;
  if (key == "gold") return ItemQuality::Unique;
  if (key == "orange") return ItemQuality::Orange;
  return ItemQuality::Normal;
}

namespace {

// The working record of one label.
struct Entry {
  std::string color;
  std::string quality;
  int x = 0, y = 0, w = 0, h = 0;
  std::string text;
  const idata::ItemRecord* base = nullptr;
  std::optional<nlohmann::ordered_json> item;  // a record, or {} for a runeword
  std::string name;
  bool identified = false;
  std::optional<std::string> amount;
  bool marked = false;
};

std::size_t list_of(ItemQuality q) {
  return static_cast<std::size_t>(std::find(kItemQualities.begin(), kItemQualities.end(), q) - kItemQualities.begin());
}

// "1234 GOLD": digits, one whitespace character, GOLD.
std::optional<std::string> gold_amount(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == 0 || i >= text.size() || !std::isspace(static_cast<unsigned char>(text[i]))) return std::nullopt;
  if (text.compare(i + 1, 4, "GOLD") != 0) return std::nullopt;
  return text.substr(0, i);
}

bool has_digit(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

struct Split {
  std::optional<std::string> prefix;
  std::string rest;
};

Split split_prefix(std::string& text) {
  if (text.rfind("OW QUALITY", 0) == 0) text = "L" + text;
  Split s;
  for (ItemQualityKeyword k : kItemQualityKeywords) {
    const std::string p = to_text(k);
    if (text.find(p) != std::string::npos) {
      s.prefix = p;
      break;
    }
  }
  if (!s.prefix) {
    s.rest = text;
    return s;
  }
  std::string rest = text;
  const std::string drop = *s.prefix + " ";
  for (std::size_t pos; (pos = rest.find(drop)) != std::string::npos;) rest.erase(pos, drop.size());
  s.rest = text::trim(rest);
  return s;
}

std::string joined(const Split& s, const std::string& rest) {
  return text::trim((s.prefix ? *s.prefix + " " : std::string()) + rest);
}

std::string listed_name(std::string n) {
  std::replace(n.begin(), n.end(), '_', ' ');
  return text::to_upper(n);
}

std::string value_text(const nlohmann::ordered_json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

}  // namespace

namespace {

// The mask of an HSV range on a frame already in HSV (a hue below 0 or above 180 wraps around red).
void range_mask(const cv::Mat& hsv, const config::ColorRange& r, cv::Mat& mask) {
  const auto& lo = r.lower;
  const auto& hi = r.upper;
  if (lo[0] < 0 || hi[0] > 180) {
    cv::Mat a, b;
    if (lo[0] < 0) {
      cv::inRange(hsv, cv::Scalar(0, lo[1], lo[2]), cv::Scalar(hi[0], hi[1], hi[2]), a);
      cv::inRange(hsv, cv::Scalar(180 + lo[0], lo[1], lo[2]), cv::Scalar(180, hi[1], hi[2]), b);
    } else {
      cv::inRange(hsv, cv::Scalar(lo[0], lo[1], lo[2]), cv::Scalar(180, hi[1], hi[2]), a);
      cv::inRange(hsv, cv::Scalar(0, lo[1], lo[2]), cv::Scalar(hi[0] - 180, hi[1], hi[2]), b);
    }
    cv::bitwise_or(a, b, mask);
    return;
  }
  cv::inRange(hsv, cv::Scalar(lo[0], lo[1], lo[2]), cv::Scalar(hi[0], hi[1], hi[2]), mask);
}

}  // namespace

std::vector<ItemText> crop_text_clusters(const cv::Mat& image, int margin) {
  // Cleaning: the HUD, the highlighted label and every bright region touching the border go black.
  cv::Mat clean = image.clone();
  const cv::Mat& hud = ui_manager::get_hud_mask();
  if (hud.size() == clean.size()) clean.setTo(cv::Scalar::all(0), hud == 0);
  const auto [highlight, unused] = misc::color_filter(clean, config::color("item_highlight"));
  clean.setTo(cv::Scalar::all(0), highlight);
  clean = misc::erode_to_black(clean, 14);

  // The cleaned frame in HSV and in grey, and every colour's mask, once per frame.
  cv::Mat hsv, clean_grey;
  cv::cvtColor(clean, hsv, cv::COLOR_BGR2HSV);
  cv::cvtColor(clean, clean_grey, cv::COLOR_BGR2GRAY);
  const std::size_t n = item_colors().size();
  std::vector<cv::Mat> masks(n);
  for (std::size_t k = 0; k < n; ++k) range_mask(hsv, config::color(item_colors()[k]), masks[k]);
  const std::size_t white = 0, gray = 1;

  std::vector<ItemText> out;
  cv::Mat mask, grey, blurred;
  for (std::size_t ci = 0; ci < n; ++ci) {
    const std::string& key = item_colors()[ci];
    mask = masks[ci].clone();
    // White text at the game's size is thin: most of its pixels are the grey of its
    // anti-aliased edges. Its extent is the white and grey pixels together; which of the two
    // it is, the dominance test below tells.
    if (ci == white) mask |= masks[gray];
    grey = cv::Mat::zeros(clean.size(), CV_8UC1);
    clean_grey.copyTo(grey, mask);
    if (ci == gray) cv::erode(grey, grey, cv::getStructuringElement(cv::MORPH_RECT, {1, 2}));
    cv::GaussianBlur(grey, blurred, {ci == gray ? 25 : 21, 1}, 4);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(blurred > 0, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    for (const auto& c : contours) {
      cv::Rect r = cv::boundingRect(c);
      if (!(r.height > 9 && r.height < 27 && r.width > 40 && r.width < 853)) continue;
      r.y = r.y > margin ? r.y - margin : 0;
      r.height += 2 * margin;
      r &= cv::Rect(0, 0, image.cols, image.rows);
      // The filtered cut is black wherever the colour is absent; its smallest channel is only
      // high when the colour fills the whole cut.
      const cv::Mat mask_cut = mask(r);
      double lo = 0;
      if (cv::countNonZero(mask_cut) == r.area()) cv::minMaxLoc(clean(r).reshape(1), &lo);
      const double mean = cv::mean(grey(r))[0];
      if (!(lo < 14) || !(static_cast<int>(mean) < 35)) {
        logger::debug(fmt::format("crop_text_clusters: {} box at {},{} not on a dark box (min {}, mean {:.1f})", key,
                                  r.x, r.y, lo, mean));
        continue;
      }
      // The label's own colour must be the one that dominates the cut of the cleaned frame.
      const cv::Mat grey_cut = clean_grey(r);
      std::size_t best = 0;
      double best_mean = -1;
      std::vector<int> counts(n, 0);
      for (std::size_t k = 0; k < n; ++k) {
        const cv::Mat m = masks[k](r);
        counts[k] = cv::countNonZero(m);
        const double mk = counts[k] ? cv::sum(grey_cut & m)[0] / r.area() : 0.0;
        if (mk > best_mean) {
          best_mean = mk;
          best = k;
        }
      }
      // White text is grey at its anti-aliased edges, and thin glyphs are mostly edge: a cut with
      // white pixels beside its grey ones is a white label (grey labels never reach white).
      if (best == gray && counts[white] * 10 >= counts[gray]) best = white;
      if (best != ci) {
        logger::debug(fmt::format("crop_text_clusters: {} box at {},{} is mostly {}", key, r.x, r.y, item_colors()[best]));
        continue;
      }
      ItemText t;
      t.color = key;
      t.quality = quality_of_color(key);
      t.roi = r;
      t.img = image(r).clone();
      t.clean_img = clean(r).clone();
      out.push_back(std::move(t));
    }
  }
  return out;
}

GroundItemList get_ground_loot(const cv::Mat& image) {
  std::vector<ItemText> labels = crop_text_clusters(image);
  std::vector<cv::Mat> cuts;
  cuts.reserve(labels.size());
  for (const auto& l : labels) cuts.push_back(l.clean_img);
  auto results = ocr::image_to_text(cuts, {.model = ocr::kGroundModel, .psm = 7, .erode = true});
  for (std::size_t i = 0; i < labels.size() && i < results.size(); ++i) labels[i].ocr_result = std::move(results[i]);
  return resolve_labels(labels);
}

GroundItemList resolve_labels(const std::vector<ItemText>& labels) {
  std::array<std::vector<Entry>, 12> lists;
  for (const auto& l : labels) {
    Entry e;
    e.color = l.color;
    e.x = l.roi.x;
    e.y = l.roi.y;
    e.w = l.roi.width;
    e.h = l.roi.height;
    e.text = l.ocr_result ? text::trim(l.ocr_result->text) : std::string();
    // OCR gives typographic apostrophes now and then; the game's names use ASCII ones.
    for (const std::string_view q : {"\u2019", "\u2018"})
      for (std::size_t pos; (pos = e.text.find(q)) != std::string::npos;) e.text.replace(pos, q.size(), 1, '\'');
    ItemQuality q = l.quality.value_or(quality_of_color(l.color));
    if (q == ItemQuality::Orange) {
      q = e.text.find(" RUNE") != std::string::npos ? ItemQuality::Rune : ItemQuality::Crafted;
    } else if (q == ItemQuality::Unique && is_runeword(without_blanks(e.text))) {
      q = ItemQuality::Runeword;
    }
    e.quality = to_text(q);
    lists[list_of(q)].push_back(std::move(e));
  }

  // Step A: grey and white labels, then magic labels.
  for (ItemQuality q : {ItemQuality::Gray, ItemQuality::Normal}) {
    auto& list = lists[list_of(q)];
    for (auto it = list.begin(); it != list.end();) {
      Entry& e = *it;
      Split s = split_prefix(e.text);
      const idata::ItemRecord* base = idata::get_base(s.rest);
      if (!base) {
        if (auto amount = gold_amount(e.text)) {
          e.base = idata::get_consumable("GOLD");
          e.amount = *amount;
          ++it;
          continue;
        }
        e.text = joined(s, idata::fuzzy_base_item_match(s.rest));
        s = split_prefix(e.text);
        base = idata::get_base(s.rest);
      }
      if (base) {
        e.base = base;
        e.item = base->to_json();
        e.identified = true;
        e.name = base->display_name;
        if (s.prefix) e.quality = *s.prefix;
      } else if (const auto* c = idata::get_consumable(s.rest)) {
        e.base = c;
        e.name = c->display_name;
      } else if (const auto* g = idata::get_gem(s.rest)) {
        e.base = g;
        e.name = g->display_name;
      } else {
        it = list.erase(it);
        continue;
      }
      ++it;
    }
  }
  {
    auto& list = lists[list_of(ItemQuality::Magic)];
    for (auto it = list.begin(); it != list.end();) {
      Entry& e = *it;
      e.identified = idata::magic_item_is_identified(e.text);
      const idata::ItemRecord* base = idata::find_base_item_from_magic_item_text(e.text, e.identified);
      if (!base) {
        it = list.erase(it);
        continue;
      }
      e.base = base;
      std::string rest = text::to_lower(e.text);
      const std::string bn = text::to_lower(base->display_name);
      for (std::size_t pos; (pos = rest.find(bn)) != std::string::npos;) rest.erase(pos, bn.size());
      if (!without_blanks(rest).empty()) {
        e.item = base->to_json();
        e.identified = true;
      } else {
        e.name = base->display_name;
      }
      ++it;
    }
  }

  // Step B: corrections and the bases still missing.
  const auto& words = idata::base_items();
  for (auto& list : lists) {
    for (Entry& e : list) {
      Split s = split_prefix(e.text);
      // A magic name already resolved keeps its affixes: turning it into the nearest base name
      // would lose them.
      const bool resolved_magic = e.quality == "magic" && e.base;
      if (!resolved_magic && !words.count(s.rest) && !has_digit(e.text) && !gold_amount(e.text)) {
        e.text = joined(s, idata::fuzzy_base_item_match(s.rest));
      }
      if (e.base) continue;
      if (e.quality == "magic") {
        if (const auto* b = idata::get_base(e.text)) e.base = b;
      } else if (e.quality == "rune") {
        if (const auto* r = idata::get_rune(e.text)) {
          e.base = r;
          e.item = r->to_json();
          e.identified = true;
        }
      } else if (const auto* b = idata::get_base(e.text)) {
        e.base = b;
        e.name = b->display_name;
      } else {
        e.marked = true;
      }
    }
  }

  // Step C: names on their own line join the label below them.
  std::vector<Entry> new_runewords;
  auto& uniques = lists[list_of(ItemQuality::Unique)];
  for (const Entry& m : std::vector<Entry>(uniques)) {
    if (!m.marked) continue;
    const std::string marked_norm = idata::normalize_name(m.text);
    for (Entry& u : uniques) {
      if (u.marked || u.item || !u.base || u.base->uniques.empty()) continue;
      for (const auto& listed : u.base->uniques) {
        const std::string n = idata::normalize_name(listed_name(listed));
        if (marked_norm.find(n) == std::string::npos) continue;
        const int right = std::max(u.x + u.w, m.x + m.w);
        u.x = std::min(u.x, m.x);
        u.w = right - u.x;
        u.y = std::min(u.y, m.y);
        u.h += m.h;
        const auto* rec = idata::find_unique_item_by_name(listed_name(listed));
        if (rec) {
          u.item = rec->to_json();
          u.name = rec->display_name;
        }
        u.text = m.text;
        u.identified = true;
        break;
      }
      if (u.identified && u.item) break;
    }
  }
  auto& grays = lists[list_of(ItemQuality::Gray)];
  for (const Entry& m : lists[list_of(ItemQuality::Runeword)]) {
    if (!m.marked || m.item) continue;
    auto nearest = grays.end();
    double best = 0;
    // The game writes the runeword's name right above its base, both centred on the item: the
    // grey label whose top centre is nearest the name's bottom centre is its base (measuring
    // from the top-left corners pairs a short name with a neighbour's label).
    for (auto g = grays.begin(); g != grays.end(); ++g) {
      const double d = std::hypot((g->x + g->w / 2.0) - (m.x + m.w / 2.0), g->y - (m.y + m.h));
      if (nearest == grays.end() || d < best) {
        best = d;
        nearest = g;
      }
    }
    if (nearest == grays.end()) continue;
    Entry rw = *nearest;
    grays.erase(nearest);
    rw.quality = "runeword";
    rw.name = m.text;
    rw.x = std::min(rw.x, m.x);
    rw.y = m.y;
    rw.w = std::max(rw.w, m.w);
    rw.h = rw.h + m.h;
    rw.item = nlohmann::ordered_json::object();
    rw.identified = true;
    new_runewords.push_back(std::move(rw));
  }
  for (auto& list : lists) std::erase_if(list, [](const Entry& e) { return e.marked; });
  for (auto& rw : new_runewords) lists[list_of(ItemQuality::Runeword)].push_back(std::move(rw));

  // Step D: unidentified items whose base names exactly one unique or set item.
  for (auto& list : lists) {
    for (Entry& e : list) {
      if (e.item) continue;
      e.identified = false;
      if (!e.base) continue;
      const std::vector<std::string>* names = e.quality == "unique" ? &e.base->uniques
                                             : e.quality == "set"   ? &e.base->sets
                                                                    : nullptr;
      if (!names || names->size() != 1) continue;
      const auto* rec = e.quality == "unique" ? idata::find_unique_item_by_name(listed_name(names->front()), true)
                                              : idata::find_set_item_by_name(listed_name(names->front()), true);
      if (rec) {
        e.item = rec->to_json();
        e.name = rec->display_name;
      }
    }
  }

  // Building.
  GroundItemList out;
  const int sw = config::ui_pos("screen_width"), sh = config::ui_pos("screen_height");
  for (auto& list : lists) {
    for (Entry& e : list) {
      if (!e.base) {
        logger::error(fmt::format("failed on item: {} ({}, {}) with error no base item", e.text, e.color, e.quality));
        continue;
      }
      GroundItem g;
      g.BoundingBox = {e.x, e.y, e.w, e.h};
      const cv::Point corner = screen::convert_screen_to_monitor(cv::Point(e.x, e.y));
      g.BoundingBoxMonitor = {corner.x, corner.y, e.w, e.h};
      g.Center = misc::roi_center(g.BoundingBox);
      g.CenterMonitor = screen::convert_screen_to_monitor(g.Center);
      g.Distance = static_cast<int>(std::lround(std::hypot(e.x - sw / 2.0, e.y - sh / 2.0)));
      g.Name = e.name.empty() ? e.text : e.name;
      g.Color = e.color;
      g.Quality = e.quality;
      g.Text = e.text;
      g.Amount = e.amount;
      g.BaseItem = *e.base;
      const nlohmann::ordered_json base_json = e.base->to_json();
      if (e.item && *e.item != base_json) g.Item = e.item;
      g.NTIPAliasType = basename_to_types(e.base->display_name);
      g.NTIPAliasClassID = e.base->ntip_alias_class_id;
      g.NTIPAliasClass = e.base->ntip_alias_class;
      const auto q = ntip_alias_quality(e.quality);
      if (!q) {
        logger::error(fmt::format("failed on item: {} with error no quality number for {}", e.text, e.quality));
        continue;
      }
      g.NTIPAliasQuality = *q;
      g.NTIPAliasFlag = {{"0x10", e.identified}, {"0x4000000", e.quality == "runeword"}, {"0x400000", e.quality == "gray"}};
      std::string id = misc::slugify(g.Name);
      const auto dict = g.as_dict();
      for (const auto& [k, v] : dict.items()) id += "_" + value_text(v);
      g.ID = id;
      g.UID = fmt::format("{}_{}_{}", id, g.Center.x, g.Center.y);
      out.items.push_back(std::move(g));
    }
  }
  return out;
}

nlohmann::ordered_json GroundItem::as_dict() const {
  nlohmann::ordered_json j;
  j["Name"] = Name;
  j["Color"] = Color;
  j["Quality"] = Quality;
  j["Text"] = Text;
  j["Amount"] = Amount ? nlohmann::ordered_json(*Amount) : nlohmann::ordered_json(nullptr);
  j["BaseItem"] = BaseItem.to_json();
  j["Item"] = Item ? *Item : nlohmann::ordered_json(nullptr);
  j["NTIPAliasType"] = NTIPAliasType;
  j["NTIPAliasClassID"] = NTIPAliasClassID;
  j["NTIPAliasClass"] = NTIPAliasClass ? nlohmann::ordered_json(*NTIPAliasClass) : nlohmann::ordered_json(nullptr);
  j["NTIPAliasQuality"] = NTIPAliasQuality;
  j["NTIPAliasFlag"] = NTIPAliasFlag;
  return j;
}

gnip::ItemRecord GroundItem::to_rule_record() const {
  gnip::ItemRecord r;
  r.name = Name;
  r.quality = Quality;
  r.text = Text;
  r.color = Color;
  r.base_name = BaseItem.display_name;
  long long amount = 0;
  if (Amount && std::from_chars(Amount->data(), Amount->data() + Amount->size(), amount).ec == std::errc()) r.amount = amount;
  r.NTIPAliasType = NTIPAliasType;
  r.NTIPAliasClassID = NTIPAliasClassID;
  r.NTIPAliasClass = NTIPAliasClass;
  r.NTIPAliasQuality = NTIPAliasQuality;
  r.NTIPAliasFlag = NTIPAliasFlag;
  return r;
}

}  // namespace grindle::d2r_image
