// End to end with the rules: items lie on the simulated ground and sit in the inventory; the
// frames come through the platform's capture, the show-items key and the mouse through its input,
// and the three questions of the rules (pick up, keep, identify) are answered from what the
// readers made of the pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gnip/rules.h"
#include "items/ground_loot.h"
#include "items/tooltip.h"
#include "items_workdir.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "sim/items/item_generator.h"
#include "sim/items/items_state.h"
#include "sim/screens/ingame_view.h"
#include "sim/testing/session.h"

namespace si = grindle::sim::items;
namespace d = grindle::d2r_image;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ItemsWorkdir);

class ItemsWithRules : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream("e2e_rules.nip") << "// the player's rules\n"
                                      "[name] == shako && [quality] == unique\n"
                                      "[name] == elrune\n"
                                      "[type] == ring && [quality] == rare # [fcr] >= 10\n";
    const auto loaded = rules_.load_files({"e2e_rules.nip"});
    ASSERT_TRUE(loaded.errors.empty());
  }

  // What the bot sees: a capture through the platform.
  cv::Mat capture() { return grindle::screen::grab(true); }

  // Hovers an inventory slot with the mouse, as the bot does.
  void hover(cv::Point slot, cv::Size size) {
    const cv::Rect r = si::inventory_rect(slot, size);
    grindle::platform::get().mouse().move_to(
        {session_.client_origin().x + r.x + r.width / 2, session_.client_origin().y + r.y + r.height / 2});
    session_.advance(grindle::clock::Duration(0.05));
  }

  grindle::sim::testing::Session session_{{.screen = "in_game"}};
  grindle::gnip::RuleSet rules_;
  si::ItemGenerator gen_{77};
};

TEST_F(ItemsWithRules, PickupFromGroundLabels) {
  gen_.set_identified_chance(0.0);
  auto& g = session_.game();
  si::drop_item(g, gen_.make(si::Kind::unique, "shako"), {300, 300});
  si::drop_item(g, gen_.make(si::Kind::normal, "cap"), {600, 320});
  si::drop_item(g, gen_.make(si::Kind::rune, "elrune"), {900, 300});
  si::drop_item(g, gen_.make(si::Kind::magic, "ring"), {500, 450});
  ASSERT_TRUE(grindle::platform::get().keyboard().press("alt"));
  session_.advance(grindle::clock::Duration(0.05));
  const auto loot = d::get_ground_loot(capture());
  grindle::platform::get().keyboard().release("alt");
  std::map<std::string, bool> pickup;
  for (const auto& item : loot.items) pickup[item.Name] = rules_.should_pickup(item.to_rule_record()).first;
  EXPECT_EQ(pickup, (std::map<std::string, bool>{
                        {"Harlequin Crest", true}, {"Cap", false}, {"EL RUNE", true}, {"Ring", false}}));

  // Clicking the labels the rules want picks those items up in the simulated game.
  ASSERT_TRUE(grindle::platform::get().keyboard().press("alt"));
  for (const auto& item : loot.items) {
    if (!rules_.should_pickup(item.to_rule_record()).first) continue;
    grindle::platform::get().mouse().move_to({item.CenterMonitor.x, item.CenterMonitor.y});
    grindle::platform::get().mouse().press(grindle::platform::Button::left);
    grindle::platform::get().mouse().release(grindle::platform::Button::left);
    session_.advance(grindle::clock::Duration(0.05));
  }
  grindle::platform::get().keyboard().release("alt");
  std::vector<std::string> picked;
  for (const auto& p : si::picked_up(g)) picked.push_back(p.base_key);
  EXPECT_EQ(picked, (std::vector<std::string>{"shako", "elrune"}));
}

TEST_F(ItemsWithRules, KeepAndIdentifyFromTooltips) {
  auto& g = session_.game();
  // A rare ring whose first property line is `line` (the game's other lines stay).
  auto rare_ring = [&](const std::string& line, bool identified) {
    gen_.set_identified_chance(identified ? 1.0 : 0.0);
    si::Item ring = gen_.make(si::Kind::rare, "ring");
    for (auto& l : ring.tooltip)
      if (l.colour == si::TextColour::blue) {
        l.text = line;
        break;
      }
    // The rule asks for faster cast rate: no other line of the ring may give it.
    for (auto& l : ring.tooltip)
      if (l.colour == si::TextColour::blue && l.text != line && l.text.find("CAST RATE") != std::string::npos)
        l.text = "+1 TO LIGHT RADIUS";
    return ring;
  };
  struct Case {
    si::Item item;
    bool keep;
    std::optional<bool> identify;  // asked of unidentified items only
  };
  const si::Item ring10 = rare_ring("+20% FASTER CAST RATE", true), ring_life = rare_ring("+10 TO LIFE", true),
                 ring_unid = rare_ring("+20% FASTER CAST RATE", false);
  gen_.set_identified_chance(0.0);
  const si::Item shako_unid = gen_.make(si::Kind::unique, "shako");
  gen_.set_identified_chance(1.0);
  std::vector<Case> cases{{ring10, true, std::nullopt},
                          {ring_life, false, std::nullopt},
                          {ring_unid, false, true},
                          {gen_.make(si::Kind::unique, "shako"), true, std::nullopt},
                          {shako_unid, true, false},
                          {gen_.make(si::Kind::normal, "cap"), false, std::nullopt}};
  g.with_state([](grindle::sim::State& st) {
    st.get<grindle::sim::InGameView>().inventory_open = true;
    return 0;
  });
  for (const auto& c : cases) {
    si::clear_items(g);
    ASSERT_TRUE(si::put_in_inventory(g, c.item, cv::Point(2, 1)));
    hover({2, 1}, c.item.size);
    const auto [h, text] = d::get_hovered_item(capture());
    ASSERT_TRUE(h) << c.item.name << ": " << (text.ocr_result ? text.ocr_result->text : "no tooltip");
    const auto record = h->to_rule_record();
    EXPECT_EQ(rules_.should_keep(record).first, c.keep) << h->as_dict().dump();
    EXPECT_EQ(h->NTIPAliasFlag.at("0x10"), !c.identify.has_value()) << h->as_dict().dump();
    if (c.identify) {
      EXPECT_EQ(rules_.should_id(record), *c.identify) << h->as_dict().dump();
    }
  }
}

}  // namespace
