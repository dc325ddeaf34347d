// The belt read from captures of the simulated game: the kinds in its slots with 1 to 4 rows, the
// potion needs worked out from it, drinking and giving a potion of a kind. Outcomes are read back
// from the simulated game.
#include <gtest/gtest.h>

#include "health_env.h"
#include "items/consumables/belt.h"
#include "items/consumables/needs.h"
#include "screen/screen.h"
#include "sim/screens/vitals.h"
#include "sim/testing/session.h"

namespace sim = grindle::sim;
namespace items = grindle::items;
namespace belt = grindle::items::belt;
using namespace std::chrono_literals;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ForgedWorkdir);

const std::string H = "GREATER_HEALING_POTION", SH = "SUPER_HEALING_POTION", M = "GREATER_MANA_POTION",
                  SM = "SUPER_MANA_POTION", R = "REJUV_POTION", FR = "FULL_REJUV_POTION";

TEST(Belt, SlotsMatchTheSimulatedGame) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(belt::slot_rect(c, r), sim::belt_slot(c, r)) << c << " " << r;
}

TEST(Belt, KindsByPictureWithOneToFourRows) {
  for (int rows = 1; rows <= 4; ++rows) {
    grindle::testing::EditedConfig cfg({{"params.ini:belt_rows", std::to_string(rows)}});
    sim::testing::Session s({.screen = "in_game"});
    // An unknown picture (a stamina potion) is no potion.
    sim::set_belt(s.game(), rows, {{{R, FR, R, ""}, {H, SH, "", H}, {SH, "STAMINA_POTION", H, H}, {"STAMINA_POTION", M, SM, M}}});
    const auto shown = belt::open();
    ASSERT_TRUE(shown) << rows;
    const belt::Contents got = belt::read(*shown, rows);
    const std::vector<std::vector<std::string>> want{{"rejuv", "rejuv", "rejuv", "empty"},
                                                     {"health", "health", "empty", "health"},
                                                     {"health", "empty", "health", "health"},
                                                     {"empty", "mana", "mana", "mana"}};
    for (int c = 0; c < 4; ++c) {
      ASSERT_EQ(got[c].size(), static_cast<std::size_t>(rows));
      for (int r = 0; r < rows; ++r) EXPECT_EQ(got[c][r], want[c][r]) << "rows " << rows << " column " << c << " row " << r;
    }
    EXPECT_EQ(s.saw_key_down("`"), rows > 1);  // a one-row belt is never opened
    const auto closed = belt::close();
    EXPECT_TRUE(closed);
  }
}

TEST(Belt, NeedsFromTheContents) {
  // 2 health and 2 mana columns, 4 rows: health, health, mana, empty at the bottom and two empty
  // slots above the first column: the empty column goes to mana.
  const belt::Contents c{{{"health", "empty", "empty", "health"},
                          {"health", "health", "health", "health"},
                          {"mana", "mana", "mana", "mana"},
                          {"empty", "empty", "empty", "empty"}}};
  EXPECT_EQ(belt::pot_needs(c, 4, 0, 2, 2), (belt::PotNeeds{0, 2, 4}));
  // No column left for the empty one: it is ignored.
  EXPECT_EQ(belt::pot_needs(c, 4, 0, 2, 1), (belt::PotNeeds{0, 2, 0}));
  // One row: the bottom row alone.
  const belt::Contents one{{{"rejuv"}, {"empty"}, {"health"}, {"empty"}}};
  EXPECT_EQ(belt::pot_needs(one, 1, 1, 2, 1), (belt::PotNeeds{0, 1, 1}));
}

TEST(Belt, UpdateNeedsDrinksASurplusColumnEmpty) {
  // The example configuration: 1 rejuvenation, 2 health, 1 mana column, 4 rows. Three health
  // columns: the third is drunk empty (its key five times) and then counts as the missing
  // rejuvenation column.
  sim::testing::Session s({.screen = "in_game"});
  sim::set_belt(s.game(), 4, {{{H, H, "", ""}, {H, H, H, H}, {H, H, H}, {M, M, M, M}}});
  belt::update_pot_needs();
  EXPECT_EQ(sim::potions_left(s.game()), 10);  // the third column is empty now
  EXPECT_EQ(sim::potions_left(s.game(), M), 4);
  int presses = 0;
  for (const auto& e : s.events())
    presses += e.kind == sim::InputEvent::Kind::key_down && e.key == "3";
  EXPECT_EQ(presses, 5);
  EXPECT_EQ(items::get_needs("health"), 2);
  EXPECT_EQ(items::get_needs("rejuv"), 4);
  EXPECT_EQ(items::get_needs("mana"), 0);
}

TEST(Belt, DrinkingTakesTheFirstColumnOfTheKindAndRaisesItsNeed) {
  sim::testing::Session s({.screen = "in_game"});
  sim::set_belt(s.game(), 4, {{{R, R}, {"STAMINA_POTION"}, {H, SH}, {M}}});
  sim::set_life(s.game(), 0.5, 0.5, 0.4);
  items::set_needs("health", 0);
  items::set_needs("rejuv", 0);
  ASSERT_TRUE(belt::drink_potion("health", false, 0.5, 0.5));
  EXPECT_EQ(items::get_needs("health"), 1);
  s.advance(200ms);
  // The super healing potion dropped into the bottom slot and is found next.
  ASSERT_TRUE(belt::drink_potion("health", false, 0.5, 0.5));
  s.advance(200ms);
  EXPECT_FALSE(belt::drink_potion("health"));  // none left in a bottom slot
  EXPECT_EQ(items::get_needs("health"), 2);
  ASSERT_TRUE(belt::drink_potion("rejuv", true, 0.4));  // to the mercenary: shift + key
  s.advance(4s);
  EXPECT_EQ(sim::potions_drunk(s.game()), (std::vector<std::string>{H, SH}));
  EXPECT_EQ(sim::potions_given(s.game()), (std::vector<std::string>{R}));
  EXPECT_EQ(sim::potions_left(s.game(), R), 1);
  EXPECT_NEAR(sim::life(s.game()), 1.0, 1e-6);  // both potions healed over their time (0.35 + 0.5)
  EXPECT_NEAR(sim::merc_life(s.game()), 0.75, 1e-6);
}

}  // namespace
