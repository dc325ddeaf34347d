// The readers on the simulated game with a fixed seed: 300 generated items hovered in the
// inventory and 300 lying on the ground (mixed qualities, gold piles, runes, overlapping labels).
// Tooltips: name, quality and base right for at least 98 % of the items, and every property line
// the patterns know read into the right stat key and value for at least 95 % of those lines.
// Labels: text, quality and base right for at least 98 %, gold amounts exact. Every misreading is
// printed.
//
// For a person to look at: the first ground frame is saved with what the reader returned drawn
// beside each label ("ground_labels_read.png" in the test's working folder), beside the frame
// itself ("ground_labels.png"); with GRINDLE_ITEMS_DEBUG_DIR set, every ground frame and every
// misread tooltip is saved there the same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <random>
#include <string>

#include <fmt/format.h>

#include "item_data/item_data.h"
#include "item_data/item_lookup.h"
#include "items/ground_loot.h"
#include "items/loot_overlay.h"
#include "items/tooltip.h"
#include "items_workdir.h"
#include "sim/items/item_draw.h"
#include "sim/items/item_generator.h"
#include "sim/items/items_state.h"
#include "sim/screens/ingame_view.h"
#include "sim/testing/session.h"
#include "utils/text.h"

namespace si = grindle::sim::items;
namespace d = grindle::d2r_image;
namespace idata = grindle::item_data;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ItemsWorkdir);

constexpr std::uint64_t kSeed = 860'311;  // not a seed the OCR training data was drawn with
constexpr int kItems = 300;

// The folder for the annotated frames, when asked for.
std::optional<std::filesystem::path> debug_dir() {
  const char* d = std::getenv("GRINDLE_ITEMS_DEBUG_DIR");
  if (!d || !*d) return std::nullopt;
  std::filesystem::create_directories(d);
  return std::filesystem::path(d);
}

const idata::ItemRecord& base_record(const si::Item& item) {
  for (const auto* t : {&idata::item_armor(), &idata::item_weapons(), &idata::item_misc()}) {
    auto it = t->find(item.base_key);
    if (it != t->end()) return it->second;
  }
  throw std::logic_error("no base " + item.base_key);
}

bool grey_name(const si::Item& item) { return item.tooltip.front().colour == si::TextColour::gray; }

// What a tooltip of this item means in the rule-facing record.
std::string tooltip_quality(const si::Item& item) {
  switch (item.kind) {
    case si::Kind::superior: return grey_name(item) ? "superior" : "normal";
    case si::Kind::low_quality: return "lowquality";
    case si::Kind::socketed: return "gray";
    case si::Kind::magic: return "magic";
    case si::Kind::rare: return "rare";
    case si::Kind::set: return "set";
    case si::Kind::unique: return "unique";
    case si::Kind::crafted: return "crafted";
    case si::Kind::runeword: return "runeword";
    case si::Kind::rune: return "rune";
    default: return "normal";
  }
}

std::string tooltip_name(const si::Item& item) {
  const auto& base = base_record(item);
  auto single = [&](const std::vector<std::string>& names, bool unique) -> std::string {
    if (names.size() != 1) return base.display_name;
    std::string n = names[0];
    std::replace(n.begin(), n.end(), '_', ' ');
    const auto* r = unique ? idata::find_unique_item_by_name(n, true) : idata::find_set_item_by_name(n, true);
    return r ? r->display_name : base.display_name;
  };
  switch (item.kind) {
    case si::Kind::magic: return item.identified ? item.tooltip.front().text : base.display_name;
    case si::Kind::rare: return item.identified ? item.name : base.display_name;
    case si::Kind::set: return item.identified ? item.record_name : single(base.sets, false);
    case si::Kind::unique: return item.identified ? item.record_name : single(base.uniques, true);
    case si::Kind::runeword: return d::without_blanks(grindle::text::to_upper(item.record_name));
    default: return base.display_name;
  }
}

std::string label_quality(const si::Item& item) {
  switch (item.kind) {
    case si::Kind::superior:
    case si::Kind::low_quality: return item.prefix;
    case si::Kind::socketed: return "gray";
    case si::Kind::magic: return "magic";
    case si::Kind::rare: return "rare";
    case si::Kind::set: return "set";
    case si::Kind::unique: return "unique";
    case si::Kind::crafted: return "crafted";
    case si::Kind::runeword: return "runeword";
    case si::Kind::rune: return "rune";
    default: return "normal";
  }
}

std::string label_text(const si::Item& item) {
  if (item.kind == si::Kind::runeword) return item.label.back().text;  // the base line carries the text
  return item.label.front().text;
}

// Both runs are off until the OCR models trained on the game's text are in the repository: with
// Debian's English model in their place the tooltip run measured 293 of 300 items right (97.7 %)
// and 711 of 888 stat lines (80.1 %: "+" read as "4", Inconsolata's zero as "8", letters
// misread), the label run 295 of 300 labels right (98.3 %) with 24 of 26 gold amounts exact (the
// zero read as "8"). Run them with --gtest_also_run_disabled_tests.
TEST(ItemsAccuracy, DISABLED_TooltipsOfGeneratedItems) {
  grindle::sim::testing::Session s({.screen = "in_game", .seed = kSeed});
  si::ItemGenerator gen(kSeed);
  std::mt19937_64 rng(kSeed + 1);
  int items = 0, right = 0, lines = 0, lines_right = 0;
  std::vector<std::string> misread;
  while (items < kItems) {
    const si::Item item = gen.next();
    if (item.kind == si::Kind::gold) continue;  // gold goes to the gold count, never into a slot
    ++items;
    si::clear_items(s.game());
    const cv::Point slot(std::uniform_int_distribution<int>(0, si::kInventoryColumns - item.size.width)(rng),
                         std::uniform_int_distribution<int>(0, si::kInventoryRows - item.size.height)(rng));
    si::put_in_inventory(s.game(), item, slot);
    const cv::Rect r = si::inventory_rect(slot, item.size);
    s.game().with_state([&](grindle::sim::State& st) {
      st.get<grindle::sim::InGameView>().inventory_open = true;
      st.cursor = {r.x + r.width / 2, r.y + r.height / 2};
      st.cursor_inside = true;
      return 0;
    });
    const cv::Mat frame = s.game().frame();
    const auto [h, text] = d::get_hovered_item(frame);
    const std::string want_name = tooltip_name(item), want_quality = tooltip_quality(item),
                      want_base = base_record(item).display_name;
    const bool ok = h && h->Name == want_name && h->Quality == want_quality && h->BaseItem.display_name == want_base;
    if (ok) {
      ++right;
    } else {
      if (auto dir = debug_dir())
        cv::imwrite((*dir / fmt::format("tooltip_{:03}.png", items)).string(), d::draw_hovered_item(frame, h, text));
      misread.push_back(fmt::format("tooltip #{} {}: want [{} / {} / {}] got [{} / {} / {}] read \"{}\"", items,
                                    si::kind_name(item.kind), want_name, want_quality, want_base, h ? h->Name : "-",
                                    h ? h->Quality : "-", h ? h->BaseItem.display_name : "-",
                                    text.ocr_result ? text.ocr_result->text : "(no tooltip)"));
    }
    if (!item.identified && item.kind != si::Kind::runeword) continue;
    for (const auto& line : item.stats) {
      const auto& p = idata::gnip_alias_stat_patterns()[line.pattern];
      bool line_ok = h.has_value();
      std::string got;
      for (std::size_t f = 0; f < p.fields.size() && f < line.numbers.size(); ++f) {
        for (const auto& key : p.fields[f]) {
          const auto it = h ? h->NTIPAliasStat.find(key) : decltype(h->NTIPAliasStat.end()){};
          const bool found = h && it != h->NTIPAliasStat.end();
          if (!found || it->second != line.numbers[f]) {
            line_ok = false;
            got += fmt::format(" {}={}", key, found ? std::to_string(it->second) : "none");
          }
        }
      }
      ++lines;
      if (line_ok) {
        ++lines_right;
      } else {
        misread.push_back(fmt::format("stat line \"{}\" of tooltip #{}: wrong{}", line.text, items, got));
      }
    }
  }
  for (const auto& m : misread) std::printf("MISREAD %s\n", m.c_str());
  const double item_share = 100.0 * right / items, line_share = lines ? 100.0 * lines_right / lines : 100.0;
  std::printf("tooltips: %d of %d items with name, quality and base right (%.1f %%); %d of %d stat lines (%.1f %%)\n",
              right, items, item_share, lines_right, lines, line_share);
  EXPECT_GE(item_share, 98.0);
  EXPECT_GE(line_share, 95.0);
}

TEST(ItemsAccuracy, DISABLED_GroundLabelsOfGeneratedItems) {
  grindle::sim::testing::Session s({.screen = "in_game", .seed = kSeed + 7});
  si::ItemGenerator gen(kSeed + 7);
  std::mt19937_64 rng(kSeed + 8);
  s.game().with_state([](grindle::sim::State& st) {
    st.keys_down.insert("alt");
    return 0;
  });
  int labels = 0, right = 0, golds = 0, golds_exact = 0, extra = 0;
  std::vector<std::string> misread;
  while (labels < kItems) {
    si::clear_items(s.game());
    // Ten items a frame, dropped in small heaps so that labels meet and are pushed apart.
    std::vector<std::pair<int, si::Item>> dropped;
    for (int heap = 0; heap < 3; ++heap) {
      const cv::Point centre(std::uniform_int_distribution<int>(180, 1100)(rng),
                             std::uniform_int_distribution<int>(260, 560)(rng));
      const int n = heap == 2 ? 4 : 3;
      for (int i = 0; i < n && labels + static_cast<int>(dropped.size()) < kItems; ++i) {
        si::Item item = gen.next();
        const cv::Point at = centre + cv::Point(std::uniform_int_distribution<int>(-40, 40)(rng),
                                                std::uniform_int_distribution<int>(-12, 12)(rng));
        dropped.emplace_back(si::drop_item(s.game(), item, at), std::move(item));
      }
    }
    const auto boxes = si::label_boxes(s.game().state().get<si::ItemsState>());
    const cv::Mat frame = s.game().frame();
    const auto found = d::get_ground_loot(frame);
    if (labels == 0) {
      cv::imwrite("ground_labels.png", frame);
      cv::imwrite("ground_labels_read.png", d::draw_ground_loot(frame, found));
    }
    if (auto dir = debug_dir())
      cv::imwrite((*dir / fmt::format("ground_{:03}.png", labels)).string(), d::draw_ground_loot(frame, found));
    std::vector<bool> used(found.items.size(), false);
    for (const auto& [id, item] : dropped) {
      ++labels;
      const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.first == id; })->second;
      // The reading whose box covers most of this label's box.
      int best = -1, best_area = 0;
      for (std::size_t i = 0; i < found.items.size(); ++i) {
        const int a = (found.items[i].BoundingBox & box).area();
        if (a > best_area) {
          best_area = a;
          best = static_cast<int>(i);
        }
      }
      const d::GroundItem* g = best >= 0 ? &found.items[best] : nullptr;
      if (g) used[best] = true;
      const std::string want_text = label_text(item), want_quality = label_quality(item),
                        want_base = item.kind == si::Kind::gold ? "Gold" : base_record(item).display_name;
      const bool ok = g && g->Text == want_text && g->Quality == want_quality && g->BaseItem.display_name == want_base;
      if (ok) ++right;
      if (item.kind == si::Kind::gold) {
        ++golds;
        if (g && g->Amount == std::to_string(item.amount)) {
          ++golds_exact;
        } else {
          misread.push_back(fmt::format("gold {}: read {}", item.amount, g && g->Amount ? *g->Amount : "none"));
        }
      }
      if (!ok) {
        misread.push_back(fmt::format("label {} {}: want [{} / {} / {}] got [{} / {} / {}]", labels,
                                      si::kind_name(item.kind), want_text, want_quality, want_base,
                                      g ? g->Text : "-", g ? g->Quality : "-", g ? g->BaseItem.display_name : "-"));
      }
    }
    for (std::size_t i = 0; i < found.items.size(); ++i) {
      if (used[i]) continue;
      ++extra;
      misread.push_back(fmt::format("a label read where none was: {} / {}", found.items[i].Text, found.items[i].Quality));
    }
  }
  for (const auto& m : misread) std::printf("MISREAD %s\n", m.c_str());
  const double share = 100.0 * right / labels;
  std::printf("labels: %d of %d with text, quality and base right (%.1f %%); gold %d of %d exact; %d read where none was\n",
              right, labels, share, golds_exact, golds, extra);
  EXPECT_GE(share, 98.0);
  EXPECT_EQ(golds_exact, golds);
}

}  // namespace
