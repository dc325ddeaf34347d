// The in-game view, the skill bar and the player bar played against the simulated game: leaving
// through the game menu, back to the play view, the no-pickup chat command, the corpse, the
// new-skill button, the experience bar's hover text, the skill slots and their charges. Outcomes
// are read back from the simulated game's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <opencv2/imgproc.hpp>

#include "core/config.h"
#include "core/stats/game_stats.h"
#include "menu_workdir.h"
#include "screen/screen.h"
#include "screen/ui/main_menu.h"
#include "screen/ui/player_bar.h"
#include "screen/ui_manager.h"
#include "sim/screens/hero_selection.h"
#include "screen/ui/skills.h"
#include "screen/ui/view.h"
#include "sim/forge/layout.h"
#include "sim/screens/ingame_view.h"
#include "sim/testing/session.h"
#include "test_folder.h"
#include "utils/clock.h"
#include "utils/paths.h"

namespace grindle {
namespace {

using sim::InGameView;
using sim::InputEvent;
using sim::LeftPanelKind;
using sim::testing::Session;

class InGameViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { menus_testing::prepare_workdir(); }
  void SetUp() override {
    menus_testing::set_general({});
    log_start_ = test::read_log().size();
  }

  template <class F>
  static auto view(Session& s, F&& f) {
    return s.game().with_state([&](sim::State& st) { return f(st.get<InGameView>()); });
  }
  static void setup(Session& s, const std::function<void(InGameView&)>& f) {
    view(s, [&](InGameView& v) {
      f(v);
      return 0;
    });
  }
  static int key_downs(const Session& s, const std::string& key) {
    int n = 0;
    for (const auto& e : s.events_of(InputEvent::Kind::key_down)) n += e.key == key;
    return n;
  }
  static int clicks(const Session& s) { return static_cast<int>(s.events_of(InputEvent::Kind::button_down).size()); }
  int log_count(const std::string& text) const {
    const std::string log = test::read_log().substr(log_start_);
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  std::size_t log_start_ = 0;
};

// ---- leaving the game, back to the play view ----

TEST_F(InGameViewTest, SaveAndExitFromThePlayViewReachesTheHeroScreen) {
  Session s({.screen = "in_game"});
  ASSERT_TRUE(ui::view::save_and_exit());
  EXPECT_EQ(key_downs(s, "esc"), 1);
  EXPECT_EQ(clicks(s), 2);
  s.advance(clock::seconds(2.0));
  s.game().update();
  EXPECT_EQ(s.game().screen_name(), "hero_selection");
}

TEST_F(InGameViewTest, SaveAndExitFromAnOpenPanelReachesTheHeroScreen) {
  Session s({.screen = "in_game"});
  setup(s, [](InGameView& v) {
    v.left = LeftPanelKind::stash;
    v.inventory_open = true;
  });
  // The first esc closes the panels; the second try opens the game menu.
  ASSERT_TRUE(ui::view::save_and_exit());
  EXPECT_EQ(key_downs(s, "esc"), 2);
  s.advance(clock::seconds(2.0));
  s.game().update();
  EXPECT_EQ(s.game().screen_name(), "hero_selection");
}

TEST_F(InGameViewTest, SaveAndExitWithTheMenuOpenClicksAtOnce) {
  Session s({.screen = "in_game"});
  setup(s, [](InGameView& v) { v.game_menu = true; });
  const auto start = clock::now();
  ASSERT_TRUE(ui::view::save_and_exit());
  EXPECT_EQ(key_downs(s, "esc"), 0);
  EXPECT_EQ(clicks(s), 2);
  EXPECT_LT((clock::now() - start).count(), 3.0);
}

TEST_F(InGameViewTest, SaveAndExitOutsideAGameFailsAfterTwoTries) {
  Session s({.screen = "hero_selection"});
  EXPECT_FALSE(ui::view::save_and_exit());
  EXPECT_EQ(key_downs(s, "esc"), 2);
  EXPECT_EQ(clicks(s), 0);
  EXPECT_EQ(log_count("Failed to find or click save/exit button"), 1);
}

TEST_F(InGameViewTest, ReturnToPlayClosesMenusAndPanels) {
  struct Case {
    const char* name;
    std::function<void(InGameView&)> setup;
    int escs;
  };
  const std::vector<Case> cases{
      {"plain view", [](InGameView&) {}, 0},
      {"inventory and stash", [](InGameView& v) { v.left = LeftPanelKind::stash; v.inventory_open = true; }, 1},
      {"waypoint panel", [](InGameView& v) { v.left = LeftPanelKind::waypoint; }, 1},
      {"game menu", [](InGameView& v) { v.game_menu = true; }, 1},
      {"skill tree", [](InGameView& v) { v.skill_tree_open = true; }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s({.screen = "in_game"});
    setup(s, c.setup);
    const auto start = clock::now();
    EXPECT_TRUE(ui::view::return_to_play());
    EXPECT_EQ(key_downs(s, "esc"), c.escs);
    EXPECT_NEAR((clock::now() - start).count(), c.escs * 1.0, 0.5);
    view(s, [](InGameView& v) {
      EXPECT_FALSE(v.game_menu);
      EXPECT_FALSE(v.inventory_open);
      EXPECT_FALSE(v.skill_tree_open);
      EXPECT_EQ(v.left, LeftPanelKind::none);
      return 0;
    });
  }
}

TEST_F(InGameViewTest, ReturnToPlayGivesUpAfterFiveSecondsOnAMenuThatStays) {
  Session s({.screen = "in_game"});
  setup(s, [](InGameView& v) { v.extras = {"TALK", "CANCEL"}; });  // an NPC menu that esc does not close
  const auto start = clock::now();
  EXPECT_FALSE(ui::view::return_to_play());
  EXPECT_GE((clock::now() - start).count(), 5.0);
  EXPECT_LT((clock::now() - start).count(), 7.0);
  EXPECT_EQ(key_downs(s, "esc"), 5);
  EXPECT_EQ(log_count("return_to_play(): failed to return to neutral play screen"), 1);
}

// ---- chat, corpse, new-skill button ----

TEST_F(InGameViewTest, NoPickupCommandIsTypedAndTheAnswerConfirmsIt) {
  for (const bool pickup_on : {true, false}) {
    SCOPED_TRACE(pickup_on);
    Session s({.screen = "in_game"});
    setup(s, [&](InGameView& v) { v.item_pickup = pickup_on; });
    EXPECT_TRUE(ui::view::enable_no_pickup());
    view(s, [&](InGameView& v) {
      EXPECT_FALSE(v.item_pickup);
      EXPECT_FALSE(v.chat_open);
      // When pickup was off, the first command turned it on and the recalled one off again.
      const std::vector<std::string> once{"/nopickup"}, twice{"/nopickup", "/nopickup"};
      EXPECT_EQ(v.chat_sent, pickup_on ? once : twice);
      return 0;
    });
    EXPECT_EQ(key_downs(s, "up"), pickup_on ? 0 : 1);
  }
}

TEST_F(InGameViewTest, NoPickupWithoutAnAnswerIsFalse) {
  Session s({.screen = "in_game"});
  s.desktop().set_drop_input(true);  // the game never sees the keys
  const auto start = clock::now();
  EXPECT_FALSE(ui::view::enable_no_pickup());
  EXPECT_LT((clock::now() - start).count(), 4.5);
  EXPECT_TRUE(view(s, [](InGameView& v) { return v.chat_sent.empty() && v.item_pickup; }));
}

TEST_F(InGameViewTest, CorpseIsPickedUpByAClickWhereItLies) {
  Session s({.screen = "in_game"});
  setup(s, [](InGameView& v) { v.corpse = true; });
  ui::view::pickup_corpse();
  EXPECT_EQ(view(s, [](InGameView& v) { return v.corpses_picked_up; }), 1);
  EXPECT_FALSE(view(s, [](InGameView& v) { return v.corpse; }));
  EXPECT_EQ(log_count("Pickup corpse"), 1);
}

TEST_F(InGameViewTest, ConfiguredPositionsAreWhereTheSimulatedGameDrawsThem) {
  namespace L = forge::layout;
  const cv::Rect corpse = L::spot("CORPSE_SORC").rect;
  EXPECT_EQ(cv::Point(config::ui_pos("corpse_x"), config::ui_pos("corpse_y")), (corpse.tl() + corpse.br()) / 2);
  EXPECT_TRUE(L::kXpBar.contains({config::ui_pos("xp_bar_x"), config::ui_pos("xp_bar_y")}));
  const int w = config::ui_pos("skill_width"), h = config::ui_pos("skill_height");
  EXPECT_EQ(cv::Rect(config::ui_pos("skill_right_x") - w / 2, config::ui_pos("skill_y") - h / 2, w, h),
            L::spot("TP_ACTIVE").rect);
}

TEST_F(InGameViewTest, NewSkillButtonIsClickedAwayAndItsPanelClosed) {
  Session s({.screen = "in_game"});
  setup(s, [](InGameView& v) { v.quest_skill_button = true; });
  EXPECT_TRUE(ui::view::dismiss_skills_icon());
  view(s, [](InGameView& v) {
    EXPECT_FALSE(v.quest_skill_button);
    EXPECT_FALSE(v.skill_tree_open);
    return 0;
  });
  EXPECT_EQ(clicks(s), 1);
  EXPECT_EQ(key_downs(s, "esc"), 1);
  EXPECT_TRUE(ui::view::dismiss_skills_icon());  // nothing to do now
  EXPECT_EQ(clicks(s), 1);
}

// ---- experience ----

TEST(ExperienceText, HoverTextWordsGiveTheTwoNumbers) {
  struct Case {
    std::string text;
    ui::player_bar::Experience expected;
  };
  const std::vector<Case> cases{
      {"EXPERIENCE: 1,234,567 / 2,000.000", {1234567, 2000000}},
      {"EXPERIENCE: 0 / 500\n", {0, 500}},
      {"Experience: 3,229,426,756 / 3,520,485,254", {3229426756LL, 3520485254LL}},
      {"NEXT EXPERIENCE: 12 / 500", {12, 500}},
      {"EXPERIENCE: 1,234,567 /", {0, 0}},
      {"EXPERIENCE:  1,234 / 500", {0, 0}},  // a double blank makes an empty word
      {"EXPERIENCE: 12a / 500", {0, 0}},
      {"EXPERIENCE: 3,229, 756 / S0O", {3229756, 500}},  // a blank read after a group, letters for digits
      {"EXPERIENCE: SOS / 500", {505, 500}},
      {"EXPERIENCE: SEVEN / 500", {0, 0}},
      {"", {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::player_bar::parse_experience(c.text), c.expected) << c.text;
}

TEST_F(InGameViewTest, ExperienceIsReadFromTheBarsHoverText) {
  const std::vector<std::pair<std::int64_t, std::int64_t>> values{
      {0, 500}, {1234567, 1663415}, {3229426756LL, 3520485254LL}};
  Session s({.screen = "in_game", .record_frames = 8});
  for (const auto& [exp, next] : values) {
    setup(s, [&](InGameView& v) {
      v.experience = exp;
      v.experience_next = next;
    });
    s.advance(clock::seconds(0.1));
    EXPECT_EQ(ui::player_bar::get_experience(), (ui::player_bar::Experience{exp, next})) << exp;
  }
  // The cursor ends 50 pixels above the bar: the hover text is gone again.
  EXPECT_EQ(ui::player_bar::parse_experience(ui::player_bar::read_experience_text(screen::grab(true))),
            (ui::player_bar::Experience{0, 0}));
  if (HasFailure()) s.save_recording("failure_frames/experience");
}

TEST_F(InGameViewTest, StatisticsTakeTheLevelFromTheBar) {
  Session s({.screen = "in_game"});
  game_stats::Settings settings;
  settings.stats_dir = "stats_out";
  game_stats::GameStats stats(settings, nullptr, ui::player_bar::get_experience);
  struct Case {
    std::int64_t exp, next;
    int level;
  };
  for (const Case& c : {Case{600, 1500, 2}, Case{4700000, 5493363, 30}, Case{3300000000LL, 3520485254LL, 98}}) {
    setup(s, [&](InGameView& v) {
      v.experience = c.exp;
      v.experience_next = c.next;
    });
    s.advance(clock::seconds(0.1));
    stats.log_exp();
    EXPECT_EQ(stats.snapshot().current_lvl, c.level);
    EXPECT_EQ(stats.snapshot().current_exp, c.exp);
  }
  EXPECT_EQ(stats.snapshot().starting_exp, 600);
}

TEST_F(InGameViewTest, UnreadableExperienceGivesZeroes) {
  Session s({.screen = "hero_selection"});  // no bar to hover
  EXPECT_EQ(ui::player_bar::get_experience(), (ui::player_bar::Experience{0, 0}));
  EXPECT_EQ(log_count("EXP OCR Error: "), 1);
}

// ---- skills ----

TEST_F(InGameViewTest, ChargesAreReadFromTheRightIcon) {
  Session s({.screen = "in_game", .record_frames = 8});
  for (const int charges : {0, 7, 99, 12}) {
    setup(s, [&](InGameView& v) {
      v.right_skill = "TELE_ACTIVE";
      v.right_skill_charges = charges;
    });
    s.advance(clock::seconds(0.1));
    EXPECT_EQ(ui::skills::get_skill_charges(), std::optional<int>(charges));
  }
  setup(s, [](InGameView& v) { v.right_skill_charges.reset(); });
  s.advance(clock::seconds(0.1));
  EXPECT_EQ(ui::skills::get_skill_charges(screen::grab(true)), std::nullopt);
  if (HasFailure()) s.save_recording("failure_frames/charges");
}

TEST(ChargesRegion, LowerHalfOfTheIconWithHalvesRoundedToEven) {
  EXPECT_EQ(ui::skills::charges_region({100, 200, 40, 37}), cv::Rect(99, 218, 40, 24));
  EXPECT_EQ(ui::skills::charges_region({100, 200, 40, 38}), cv::Rect(99, 219, 40, 24));
  EXPECT_EQ(ui::skills::charges_region({1086, 656, 60, 60}), cv::Rect(1085, 686, 60, 35));
}

TEST_F(InGameViewTest, RightSkillIsActiveOnlyAboveTheLimit) {
  const int w = config::ui_pos("skill_width"), h = config::ui_pos("skill_height");
  const cv::Rect icon(config::ui_pos("skill_right_x") - w / 2, config::ui_pos("skill_y") - h / 2, w, h);
  for (const auto& [value, active] : std::vector<std::pair<int, bool>>{{75, false}, {76, true}, {20, false}}) {
    cv::Mat img(720, 1280, CV_8UC3, cv::Scalar::all(200));
    img(icon).setTo(cv::Scalar::all(value));
    EXPECT_EQ(ui::skills::is_right_skill_active(img), active) << value;
  }
  // Exactly 75.0 on average from different channels.
  cv::Mat img(720, 1280, CV_8UC3, cv::Scalar::all(0));
  img(icon).setTo(cv::Scalar(25, 75, 125));
  EXPECT_FALSE(ui::skills::is_right_skill_active(img));

  Session s({.screen = "in_game"});
  for (const auto& [key, active] : std::vector<std::pair<std::string, bool>>{{"TELE_ACTIVE", true}, {"TELE_INACTIVE", false}}) {
    setup(s, [&](InGameView& v) { v.right_skill = key; });
    s.advance(clock::seconds(0.1));
    const cv::Mat frame = screen::grab(true);
    EXPECT_TRUE(ui::skills::is_right_skill_selected({key}, frame)) << key;
    EXPECT_EQ(ui::skills::is_right_skill_active(frame), active) << key;
  }
}

TEST_F(InGameViewTest, TeleportIsPutOnTheRightSlotWithItsKey) {
  Session s({.screen = "in_game"});
  EXPECT_FALSE(ui::skills::select_tp(""));  // no key: the town portal stays
  EXPECT_TRUE(ui::skills::select_tp("f3"));
  EXPECT_EQ(view(s, [](InGameView& v) { return v.right_skill; }), "TELE_ACTIVE");
  EXPECT_EQ(key_downs(s, "f3"), 1);
  s.advance(clock::seconds(0.1));
  EXPECT_TRUE(ui::skills::select_tp("f3"));  // already there: no key
  EXPECT_EQ(key_downs(s, "f3"), 1);
  setup(s, [](InGameView& v) { v.right_skill = "TELE_INACTIVE"; });
  s.advance(clock::seconds(0.1));
  EXPECT_TRUE(ui::skills::select_tp("f3"));
  EXPECT_EQ(key_downs(s, "f3"), 1);
}

TEST_F(InGameViewTest, LeftSlotShowsTheGivenSkills) {
  Session s({.screen = "in_game"});
  setup(s, [](InGameView& v) { v.left_skill = "VIGOR"; });
  s.advance(clock::seconds(0.1));
  EXPECT_TRUE(ui::skills::is_left_skill_selected({"BO", "VIGOR"}));
  EXPECT_FALSE(ui::skills::is_left_skill_selected({"LEAP", "BC"}, screen::grab(true)));
  EXPECT_FALSE(ui::skills::is_right_skill_selected({"VIGOR"}, screen::grab(true)));
}

TEST_F(InGameViewTest, TownPortalsAreAvailableWhenTheirSkillShows) {
  Session s({.screen = "in_game"});
  setup(s, [](InGameView& v) { v.right_skill = "TELE_ACTIVE"; });
  EXPECT_TRUE(ui::skills::has_tps());
  EXPECT_EQ(view(s, [](InGameView& v) { return v.right_skill; }), "TP_ACTIVE");

  // Out of portals: the key selects nothing.
  setup(s, [](InGameView& v) {
    v.right_skill = "TELE_ACTIVE";
    v.skill_keys.erase("t");
  });
  s.advance(clock::seconds(0.1));
  std::filesystem::remove_all(paths::resolve("log/screenshots/info"));
  const auto start = clock::now();
  EXPECT_FALSE(ui::skills::has_tps());
  EXPECT_GE((clock::now() - start).count(), 4.0);
  EXPECT_EQ(log_count("You are out of tps"), 1);
  int shots = 0;
  for (const auto& e : std::filesystem::directory_iterator(paths::resolve("log/screenshots/info")))
    shots += e.path().filename().string().starts_with("debug_out_of_tps_");
  EXPECT_EQ(shots, 1);

  menus_testing::set_general({{"info_screenshots", "0"}});
  EXPECT_FALSE(ui::skills::has_tps());
  EXPECT_EQ(log_count("You are out of tps"), 2);
}

TEST_F(InGameViewTest, WithoutATownPortalKeyThereAreNoPortals) {
  std::ofstream("config/custom.ini", std::ios::trunc) << "[char]\ntown_portal =\n";
  config::Config::get().reload_data();
  Session s({.screen = "in_game"});
  EXPECT_FALSE(ui::skills::has_tps());
  EXPECT_TRUE(s.events_of(InputEvent::Kind::key_down).empty());
}

}  // namespace
}  // namespace grindle

namespace grindle {
namespace {

// The whole way: three games entered from the hero screen, their experience read from the bar and
// left through the game menu, with the statistics kept as the game loop keeps them.
TEST_F(InGameViewTest, ScriptedGamesAreEnteredReadLeftAndWrittenToTheStatisticsFile) {
  Session s({.screen = sim::kHeroSelectionScreen});
  game_stats::Settings settings;
  settings.stats_dir = "stats_e2e";
  std::filesystem::remove_all(settings.stats_dir);
  game_stats::GameStats stats(settings, nullptr, ui::player_bar::get_experience);
  namespace so = ui_manager::ScreenObjects;
  const std::vector<std::int64_t> experience{4700000, 4800000, 4900000};
  for (std::size_t game = 0; game < experience.size(); ++game) {
    SCOPED_TRACE(game);
    stats.log_start_game();
    ASSERT_TRUE(ui::main_menu::start_game());
    ASSERT_TRUE(ui_manager::wait_until_visible(so::InGame, 30.0).valid);
    stats.update_location(game == 1 ? "Eld" : "Pin");
    setup(s, [&](InGameView& v) {
      v.experience = experience[game];
      v.experience_next = 5493363;  // level 31 begins there
    });
    s.advance(clock::seconds(0.1));
    stats.log_exp();
    if (game == 1) stats.log_item_keep("SHAKO", false, cv::Mat());
    ASSERT_TRUE(ui::view::save_and_exit());
    stats.log_end_game(game == 1);
    ASSERT_TRUE(ui_manager::wait_until_visible(so::PlayBtn, 10.0).valid);
    EXPECT_EQ(s.game().screen_name(), sim::kHeroSelectionScreen);
  }
  stats.log_start_game();  // the file of the three games
  EXPECT_EQ(s.game().with_state([](sim::State& st) { return st.get<sim::HeroSelectionState>().started.size(); }), 3u);

  std::ifstream in(stats.stats_path());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* part : {"\nGames: 3\n", "\nCurrent Level: 30\n", "\nXP Gained: 200,000\n",
                           "│ Pin │ 0  │ 0  │ 0  │ 0  │ 0  │\n", "│ Eld │ 1  │ 0  │ 0  │ 0  │ 1  │\n",
                           "│ T   │ 1  │ 0  │ 0  │ 0  │ 1  │\n", "\nItems:\n  Pin:\n  Eld:\n    SHAKO"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

}  // namespace
}  // namespace grindle
