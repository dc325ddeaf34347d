#include <gtest/gtest.h>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include "items/ground_loot.h"
#include "items/tooltip.h"
#include "items_workdir.h"
#include "sim/items/item_generator.h"
#include "sim/items/items_state.h"
#include "sim/screens/ingame_view.h"
#include "sim/testing/session.h"
namespace si = grindle::sim::items;
namespace d = grindle::d2r_image;
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ItemsWorkdir);
TEST(Scratch, Ground) {
  grindle::sim::testing::Session s({.screen = "in_game"});
  si::ItemGenerator gen(7);
  for (int i = 0; i < 12; ++i) {
    auto it = gen.next();
    std::cout << "DROP " << it.label[0].text << (it.label.size() > 1 ? " / " + it.label[1].text : "") << "\n";
    si::drop_item(s.game(), it, {150 + (i % 6) * 95, 150 + (i / 6) * 150 + (i % 3) * 8});
  }
  s.game().with_state([](grindle::sim::State& st) { st.keys_down.insert("alt"); return 0; });
  cv::Mat f = s.game().frame();
  cv::imwrite("/tmp/items_ground.png", f);
  auto cl = d::crop_text_clusters(f);
  std::vector<cv::Mat> cuts; for (auto& c : cl) cuts.push_back(c.clean_img);
  auto res = grindle::ocr::image_to_text(cuts, {.model = grindle::ocr::kGroundModel, .psm = 7, .erode = true});
  for (size_t i = 0; i < cl.size(); ++i) std::cout << "CLUSTER " << cl[i].color << " " << cl[i].roi << " '" << res[i].text << "' orig '" << res[i].original_text << "'\n";
  auto r = d::get_ground_loot(f);
  for (auto& g : r.items) std::cout << "READ " << g.Text << " | " << g.Name << " | " << g.Quality << " | " << g.BaseItem.DisplayName << " @" << g.BoundingBox << "\n";
}
TEST(Scratch, Tooltip) {
  grindle::sim::testing::Session s({.screen = "in_game"});
  si::ItemGenerator gen(9);
  for (int i = 0; i < 6; ++i) {
    si::clear_items(s.game());
    auto it = gen.next();
    if (it.kind == si::Kind::gold) continue;
    si::put_in_inventory(s.game(), it, cv::Point(3, 1));
    s.game().with_state([](grindle::sim::State& st) { st.get<grindle::sim::InGameView>().inventory_open = true; st.cursor = {5+866+3*35, 5+411+35}; st.cursor_inside = true; return 0; });
    cv::Mat f = s.game().frame();
    cv::imwrite("/tmp/items_tt" + std::to_string(i) + ".png", f);
    auto [h, t] = d::get_hovered_item(f);
    std::cout << "TRUE " << si::kind_name(it.kind) << ": "; for (auto& l : it.tooltip) std::cout << l.text << "|"; std::cout << "\n";
    std::cout << "OCR  " << (t.ocr_result ? t.ocr_result->text : "<none>") << "\n";
    if (h) std::cout << "READ " << h->as_dict().dump() << "\n";
  }
}
#include "items/item_lookup.h"
TEST(Scratch, Magic) {
  namespace id = grindle::item_data;
  std::cout << id::magic_item_is_identified("OGRE AXE") << " " << id::base_items().count("OGRE AXE") << "\n";
  auto* b = id::find_base_item_from_magic_item_text("OGRE AXE", false);
  std::cout << (b ? b->DisplayName : "null") << "\n";
  std::cout << id::base_items().size() << " " << id::fuzzy_base_item_match("CHANCE GUARDS") << "\n";
}
