// The menu operations played against the simulated game's out-of-game screens: remembering and
// re-selecting the hero, starting games at each difficulty, the server-issues dialog, and the
// loading and black screens.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/config.h"
#include "ocr/ocr.h"
#include "menu_workdir.h"
#include "screen/screen.h"
#include "screen/template_finder.h"
#include "screen/ui/character_select.h"
#include "screen/ui/error_screens.h"
#include "screen/ui/loading.h"
#include "screen/ui/main_menu.h"
#include "screen/ui_manager.h"
#include "sim/screens/hero_selection.h"
#include "sim/testing/session.h"
#include "utils/clock.h"

namespace grindle {
namespace {

namespace cs = ui::character_select;
using sim::HeroSelectionState;
using sim::InputEvent;
using sim::testing::Session;

class Menus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { menus_testing::prepare_workdir(); }
  void SetUp() override {
    menus_testing::set_general({});
    cs::reset();
  }

  template <class F>
  static auto hero(Session& s, F&& f) {
    return s.game().with_state([&](sim::State& st) { return f(st.get<HeroSelectionState>()); });
  }
  static std::vector<InputEvent> clicks(const Session& s) { return s.events_of(InputEvent::Kind::button_down); }
  static platform::Point client(const Session& s, platform::Point desktop) {
    const auto o = s.client_origin();
    return {desktop.x - o.x, desktop.y - o.y};
  }
};

TEST_F(Menus, ConfiguredNamePlateIsThePlateOfTheSimulatedEntries) {
  const auto r = config::ui_roi("character_name_sub_roi");
  EXPECT_EQ(cv::Rect(r.x, r.y, r.width, r.height), sim::hero_screen::kNamePlate);
}

TEST_F(Menus, FirstPassRemembersHeroAndTabAndFindsItHighlightedWithoutAClick) {
  Session s({.screen = sim::kHeroSelectionScreen});
  hero(s, [](HeroSelectionState& h) {
    h.online_tab = false;
    h.highlighted_offline = 2;
    return 0;
  });
  cs::save_char_online_status();
  cs::save_char_template();
  ASSERT_EQ(cs::online_character(), std::optional<bool>(false));
  ASSERT_TRUE(cs::has_char_template_saved());
  EXPECT_EQ(cs::get_saved_char_template().size(), sim::hero_screen::kNamePlate.size());
  s.clear_events();
  EXPECT_TRUE(cs::select_char());
  EXPECT_TRUE(clicks(s).empty());
  EXPECT_TRUE(s.events_of(InputEvent::Kind::wheel).empty());
}

TEST_F(Menus, LaterPassReselectsTheHeroAfterTabSwitchMovedHighlightAndScroll) {
  Session s({.screen = sim::kHeroSelectionScreen});
  const std::string saved = hero(s, [](HeroSelectionState& h) {
    h.online_tab = false;
    h.highlighted_offline = 1;
    return h.offline_heroes[1].name;
  });
  cs::save_char_online_status();
  cs::save_char_template();
  ASSERT_TRUE(cs::has_char_template_saved());

  // Between the passes: the online tab is active, the offline list gained heroes in front of the
  // saved one (it is now below the rows in view), another hero is highlighted and the list is at
  // its top.
  hero(s, [](HeroSelectionState& h) {
    h.online_tab = true;
    std::vector<sim::Hero> front = {{"NADIRA", "AMAZON", 60}, {"OSWIN", "DRUID", 61}, {"PERPETUA", "PALADIN", 62},
                                    {"QUILLON", "ASSASSIN", 63}, {"ROWENA", "SORCERESS", 64}, {"SIGURD", "BARBARIAN", 65},
                                    {"TAMSIN", "NECROMANCER", 66}, {"ULRIC", "PALADIN", 67}};
    h.offline_heroes.insert(h.offline_heroes.begin(), front.begin(), front.end());
    h.highlighted_offline = 0;
    h.highlighted_online = 2;
    h.scroll_offline = 0;
    return 0;
  });
  s.advance(1.0s);  // the next pass comes later than the capture cache's 40 ms
  s.clear_events();
  ASSERT_TRUE(cs::select_char());

  EXPECT_EQ(hero(s, [](HeroSelectionState& h) { return h.online_tab; }), false);
  EXPECT_EQ(hero(s, [](HeroSelectionState& h) { return h.offline_heroes[h.highlighted_offline].name; }), saved);
  // The tab pair's right half was clicked, the list scrolled down by 14 notches once.
  const auto tabs = sim::hero_screen::kListOrigin;  // the tab pair sits just above the list
  const auto c = clicks(s);
  ASSERT_GE(c.size(), 2u);
  const auto first = client(s, c.front().pos);
  EXPECT_GT(first.x, tabs.x + 120);
  EXPECT_LT(first.y, tabs.y);
  const auto wheels = s.events_of(InputEvent::Kind::wheel);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0].notches, -14);

  // And the game starts with that hero.
  ASSERT_TRUE(ui::main_menu::start_game());
  const auto started = hero(s, [](HeroSelectionState& h) { return h.started; });
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].hero, saved);
  EXPECT_FALSE(started[0].online);
}

// The saved hero comes into view after the scroll just where the highlighted entry was: the
// scroll counts as an attempt, so the hero is clicked all the same.
TEST_F(Menus, HeroScrolledIntoTheHighlightedPlaceIsStillClicked) {
  Session s({.screen = sim::kHeroSelectionScreen});
  // Ten offline heroes, seven in view: with the list at its end (three rows down) the eighth
  // hero sits in row 4.
  const std::string saved = hero(s, [](HeroSelectionState& h) {
    h.online_tab = false;
    h.scroll_offline = 3;
    h.highlighted_offline = 7;
    return h.offline_heroes[7].name;
  });
  s.advance(0.1s);
  cs::save_char_online_status();
  cs::save_char_template();
  ASSERT_TRUE(cs::has_char_template_saved());
  // Next pass: the list at its top, the hero of row 4 (the fifth) highlighted.
  hero(s, [](HeroSelectionState& h) {
    h.scroll_offline = 0;
    h.highlighted_offline = 4;
    return 0;
  });
  s.advance(1.0s);
  s.clear_events();
  ASSERT_TRUE(cs::select_char());
  EXPECT_EQ(s.events_of(InputEvent::Kind::wheel).size(), 1u);
  const auto c = clicks(s);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_TRUE(sim::hero_screen::entry_rect(4).contains(cv::Point(client(s, c[0].pos).x, client(s, c[0].pos).y)));
  EXPECT_EQ(hero(s, [](HeroSelectionState& h) { return h.offline_heroes[h.highlighted_offline].name; }), saved);
}

struct TabCase {
  int ignored_clicks;  // clicks on the tab pair the screen does not take
  bool selected;
  size_t tab_clicks;
};

class MenusTab : public Menus, public ::testing::WithParamInterface<TabCase> {};

// An online hero remembered while the offline tab shows: the left half of the tab pair is clicked
// until the online tab is active, 1.5 s apart, at most 5 times.
TEST_P(MenusTab, OnlineTabIsClickedUntilActive) {
  Session s({.screen = sim::kHeroSelectionScreen});
  hero(s, [](HeroSelectionState& h) {
    h.online_tab = true;
    h.highlighted_online = 1;
    return 0;
  });
  cs::save_char_online_status();
  cs::save_char_template();
  ASSERT_EQ(cs::online_character(), std::optional<bool>(true));
  hero(s, [&](HeroSelectionState& h) {
    h.online_tab = false;
    h.tab_clicks_ignored = GetParam().ignored_clicks;
    return 0;
  });
  s.advance(1.0s);
  s.clear_events();
  const auto t0 = clock::now();
  EXPECT_EQ(cs::select_char(), GetParam().selected);
  const auto tabs = sim::hero_screen::kListOrigin;
  size_t tab_clicks = 0;
  for (const auto& e : clicks(s)) {
    const auto p = client(s, e.pos);
    if (p.y < tabs.y) {
      ++tab_clicks;
      EXPECT_LT(p.x, tabs.x + 120);  // the online tab, the left half
    }
  }
  EXPECT_EQ(tab_clicks, GetParam().tab_clicks);
  EXPECT_GE(clock::now() - t0, clock::seconds(1.5 * static_cast<double>(GetParam().tab_clicks - 1)));
  EXPECT_EQ(hero(s, [](HeroSelectionState& h) { return h.online_tab; }), GetParam().selected);
  if (GetParam().selected) {
    EXPECT_EQ(hero(s, [](HeroSelectionState& h) { return h.highlighted_online; }), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Clicks, MenusTab,
                         ::testing::Values(TabCase{0, true, 1}, TabCase{2, true, 3}, TabCase{4, true, 5},
                                           TabCase{5, false, 5}),
                         [](const auto& param_info) { return "ignored_" + std::to_string(param_info.param.ignored_clicks); });

// Without a known tab (the tab pair was not found on the first pass) the tab is left as it is and
// the hero is looked for in the list that shows.
TEST_F(Menus, UnknownTabLeavesTheTabsAlone) {
  Session s({.screen = sim::kHeroSelectionScreen});
  hero(s, [](HeroSelectionState& h) {
    h.highlighted_offline = 2;
    return 0;
  });
  cs::save_char_template();
  ASSERT_FALSE(cs::online_character().has_value());
  hero(s, [](HeroSelectionState& h) {
    h.highlighted_offline = 0;
    return 0;
  });
  s.advance(1.0s);
  s.clear_events();
  ASSERT_TRUE(cs::select_char());
  EXPECT_EQ(hero(s, [](HeroSelectionState& h) { return h.highlighted_offline; }), 2);
  const auto c = clicks(s);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_GT(client(s, c[0].pos).y, sim::hero_screen::kListOrigin.y);  // the hero, not a tab
}

TEST_F(Menus, SelectCharWithoutSavedTemplateDoesNothing) {
  Session s({.screen = sim::kHeroSelectionScreen});
  EXPECT_FALSE(cs::select_char());
  EXPECT_TRUE(s.events().empty());
}

TEST_F(Menus, SavedHeroMissingFromTheListFailsAfterTwoScrolls) {
  Session s({.screen = sim::kHeroSelectionScreen});
  hero(s, [](HeroSelectionState& h) {
    h.highlighted_offline = 3;
    return 0;
  });
  cs::save_char_online_status();
  cs::save_char_template();
  hero(s, [](HeroSelectionState& h) {
    h.offline_heroes.erase(h.offline_heroes.begin() + 3);
    h.highlighted_offline = 0;
    return 0;
  });
  s.advance(1.0s);
  EXPECT_FALSE(cs::select_char());
  EXPECT_EQ(s.events_of(InputEvent::Kind::wheel).size(), 2u);
}

struct DifficultyCase {
  const char* configured;
  const char* started;
};

class MenusDifficulty : public Menus, public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(MenusDifficulty, GameStartsAtTheConfiguredDifficultyAndArrivesInTown) {
  menus_testing::set_general({{"difficulty", GetParam().configured}});
  Session s({.screen = sim::kHeroSelectionScreen});
  ASSERT_TRUE(ui::main_menu::start_game());
  const auto started = hero(s, [](HeroSelectionState& h) { return h.started; });
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].difficulty, GetParam().started);
  // The held key was let go once the game was being created.
  const std::string key = ui::main_menu::difficulty_key(GetParam().configured);
  const auto ups = s.events_of(InputEvent::Kind::key_up);
  EXPECT_TRUE(std::any_of(ups.begin(), ups.end(), [&](const InputEvent& e) { return e.key == key; }));
  // Creating game, then the black screen, the loading screen and the town with the HUD.
  EXPECT_TRUE(ui::loading::wait_for_loading_screen(5.0));
  EXPECT_TRUE(ui_manager::wait_until_visible(ui_manager::ScreenObjects::InGame, 10.0).valid);
  EXPECT_EQ(s.game().screen_name(), "in_game");
}

INSTANTIATE_TEST_SUITE_P(Each, MenusDifficulty,
                         ::testing::Values(DifficultyCase{"normal", "normal"}, DifficultyCase{"Nightmare", "nightmare"},
                                           DifficultyCase{"hell", "hell"}, DifficultyCase{"HELL", "hell"}),
                         [](const auto& param_info) { return std::string(param_info.param.configured); });

TEST_F(Menus, ServerIssuesDialogIsDismissedAndTheGameStartsOnTheNextAttempt) {
  Session s({.screen = sim::kHeroSelectionScreen});
  hero(s, [](HeroSelectionState& h) {
    h.server_issues = 1;
    return 0;
  });
  const auto t0 = clock::now();
  ASSERT_TRUE(ui::main_menu::start_game());
  EXPECT_GE(clock::now() - t0, 19.0s);  // the dialog's wait for the servers
  EXPECT_EQ(hero(s, [](HeroSelectionState& h) { return h.server_dialogs_shown; }), 1);
  EXPECT_EQ(hero(s, [](HeroSelectionState& h) { return h.started.size(); }), 1u);
  EXPECT_TRUE(s.saw_key_down("esc"));
}

TEST_F(Menus, NoLoadingScreenWithinFifteenSecondsStartsOver) {
  Session s({.screen = sim::kHeroSelectionScreen});
  hero(s, [](HeroSelectionState& h) {
    h.play_clicks_ignored = 1;  // the first Play click is lost: no difficulty choice opens
    return 0;
  });
  const auto t0 = clock::now();
  ASSERT_TRUE(ui::main_menu::start_game());
  EXPECT_GT(clock::now() - t0, 15.0s);
  EXPECT_EQ(hero(s, [](HeroSelectionState& h) { return h.started.size(); }), 1u);
  // Two presses of Play, the difficulty key held and let go after each.
  const auto downs = s.events_of(InputEvent::Kind::key_down);
  const auto ups = s.events_of(InputEvent::Kind::key_up);
  auto count = [](const std::vector<InputEvent>& ev) {
    return std::count_if(ev.begin(), ev.end(), [](const InputEvent& e) { return e.key == "h"; });
  };
  EXPECT_EQ(count(downs), 2);
  EXPECT_EQ(count(ups), 2);
}

TEST_F(Menus, EveryMenuPictureIsInTheTemplateStore) {
  const Services services;  // the store of the base folder
  for (const char* key : {"MAIN_MENU_TOP_LEFT", "MAIN_MENU_TOP_LEFT_DARK", "PLAY_BTN", "PLAY_BTN_GRAY", "LOADING",
                          "CREATING_GAME", "SERVER_ISSUES", "CHARACTER_STATE_ONLINE", "CHARACTER_STATE_OFFLINE",
                          "CHARACTER_ACTIVE"})
    EXPECT_TRUE(template_finder::stored_templates().count(key)) << key;
}

TEST_F(Menus, PlayGreyedTooLongGivesUpAfterNinetySeconds) {
  Session s({.screen = sim::kHeroSelectionScreen});
  hero(s, [](HeroSelectionState& h) {
    h.play_greyed_seconds = 95;
    return 0;
  });
  const auto t0 = clock::now();
  EXPECT_FALSE(ui::main_menu::start_game());
  const double waited = (clock::now() - t0).count();
  EXPECT_GT(waited, 90.0);
  EXPECT_LT(waited, 93.0);
  EXPECT_TRUE(clicks(s).empty());
}

TEST_F(Menus, NoPlayButtonOutsideTheHeroScreen) {
  Session s({.screen = "in_game"});
  EXPECT_FALSE(ui::main_menu::start_game());
}

TEST_F(Menus, BlackAndLoadingScreensAreRecognised) {
  Session s({.screen = "black"});
  EXPECT_TRUE(ui::loading::check_for_black_screen());
  // Each change of screen is looked at after the capture cache's 40 ms.
  s.game().set_screen("loading");
  s.advance(0.1s);
  EXPECT_TRUE(ui::loading::check_for_black_screen());
  EXPECT_TRUE(ui_manager::is_visible(ui_manager::ScreenObjects::Loading));
  s.game().set_screen("creating_game");
  s.advance(0.1s);
  EXPECT_TRUE(ui_manager::is_visible(ui_manager::ScreenObjects::Loading));
  s.game().set_screen(sim::kHeroSelectionScreen);
  s.advance(0.1s);
  EXPECT_FALSE(ui::loading::check_for_black_screen());
  EXPECT_FALSE(ui_manager::is_visible(ui_manager::ScreenObjects::Loading));
  EXPECT_TRUE(ui_manager::is_visible(ui_manager::ScreenObjects::MainMenu));
  const auto t0 = clock::now();
  EXPECT_FALSE(ui::loading::wait_for_loading_screen(0.5));
  EXPECT_GE(clock::now() - t0, 0.5s);
}

// A dialog over the hero screen dims it; the main-menu markers still find the screen.
TEST_F(Menus, HeroScreenDimmedByADialogIsStillTheMainMenu) {
  Session s({.screen = sim::kHeroSelectionScreen});
  for (bool server_dialog : {false, true}) {
    hero(s, [&](HeroSelectionState& h) {
      h.server_dialog = server_dialog;
      h.difficulty_open = !server_dialog;
      return 0;
    });
    s.advance(0.1s);
    const cv::Mat frame = screen::grab(true);
    EXPECT_TRUE(ui_manager::detect_screen_object(ui_manager::ScreenObjects::MainMenu, frame).valid) << server_dialog;
    EXPECT_EQ(ui_manager::detect_screen_object(ui_manager::ScreenObjects::ServerError, frame).valid, server_dialog);
  }
}

TEST_F(Menus, LoadingStripLimitIsLooserThanTheTemplateWaits) {
  // A strip averaging 1.2 is black here (below 1.5) but not for the template wait (below 1.0).
  cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(60, 60, 60));
  const int w = config::ui_roi("loading_left_black").width;
  frame(cv::Rect(0, 0, w, 720)).setTo(cv::Scalar::all(0));
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < w; ++x)
      if ((x + y) % 5 < 1) frame.at<cv::Vec3b>(y, x) = {6, 6, 6};  // a fifth of the pixels at 6: mean 1.2
  EXPECT_NEAR(cv::mean(frame(cv::Rect(0, 0, w, 720)))[0], 1.2, 0.01);
  EXPECT_TRUE(ui::loading::is_black_screen(frame));
  EXPECT_FALSE(template_finder::left_strip_is_black(frame, w, 1.0));
}

TEST_F(Menus, ServerErrorHandlingWithoutTheDialogReturnsAtOnce) {
  Session s({.screen = sim::kHeroSelectionScreen});
  const auto t0 = clock::now();
  ui::error_screens::handle_error();
  EXPECT_LT(clock::now() - t0, 1.0s);
  EXPECT_TRUE(s.events().empty());
}

// The hero names the simulated game draws on its name plates are read back through the OCR from
// a frame with the game's realism (noise, blur, brightness jitter), on both tabs. (With other
// seeds the stand-in model sometimes reads Inconsolata's D as O; the trained models must not.)
TEST_F(Menus, HeroNamesDrawnByTheGameAreReadBack) {
  Session s({.screen = sim::kHeroSelectionScreen});
  for (bool online : {false, true}) {
    hero(s, [&](HeroSelectionState& h) {
      h.online_tab = online;
      return 0;
    });
    s.advance(0.1s);
    const cv::Mat frame = screen::grab(true);
    const auto names = hero(s, [&](HeroSelectionState& h) {
      std::vector<std::string> n;
      for (const auto& x : h.heroes(online)) n.push_back(x.name);
      n.resize(std::min<size_t>(n.size(), sim::hero_screen::kVisibleRows));
      return n;
    });
    std::vector<cv::Mat> name_boxes;
    for (size_t row = 0; row < names.size(); ++row) {
      const cv::Rect e = sim::hero_screen::entry_rect(static_cast<int>(row));
      name_boxes.push_back(frame(cv::Rect(e.x + 53, e.y + 5, 220, 31)).clone());
    }
    // One line each, cut to the name with the tooltip reader's crop and pad; the entries' background
    // is brighter than a tooltip's, hence the threshold.
    const auto read = ocr::image_to_text(name_boxes, {.psm = 7, .threshold = 75,
                                                      .fix_regexps = false, .check_known_errors = false,
                                                      .correct_words = false});
    ASSERT_EQ(read.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(read[i].text, names[i]) << "online " << online;
  }
}

}  // namespace
}  // namespace grindle
