// The waits against the simulated game: screens change while the bot polls, in virtual time.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "forged_workdir.h"
#include "screen/screen.h"
#include "screen/template_finder.h"
#include "input/custom_mouse.h"
#include "input/ui_actions.h"
#include "screen/ui_manager.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/screen_states.h"
#include "sim/testing/session.h"
#include "utils/clock.h"
#include "utils/threads.h"

using namespace std::chrono_literals;

namespace ui = grindle::ui_manager;
namespace so = grindle::ui_manager::ScreenObjects;
namespace tf = grindle::template_finder;
namespace sim = grindle::sim;
namespace clk = grindle::clock;
using grindle::screen::Coordinates;
using grindle::threads::CancellableThread;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ForgedWorkdir);

// Changes the simulated game after `delay` clock seconds, on its own participating thread.
CancellableThread later(clk::Duration delay, std::function<void(sim::Game&)> change, sim::Game& game) {
  return CancellableThread([delay, change = std::move(change), &game] {
    clk::sleep(delay);
    std::lock_guard lk(game.mutex());
    change(game);
  });
}

void set_view(sim::Game& g, const std::function<void(sim::InGameView&)>& f) {
  std::lock_guard lk(g.mutex());
  f(g.state().get<sim::InGameView>());
}

}  // namespace

TEST(Waits, VisibleAppearsWhenTheGameMenuOpens) {
  sim::testing::Session s({.screen = "in_game"});
  EXPECT_FALSE(ui::is_visible(so::SaveAndExit));
  CancellableThread t = later(1.2s, [](sim::Game& g) { g.state().get<sim::InGameView>().game_menu = true; }, s.game());
  const auto start = clk::now();
  const tf::TemplateMatch m = ui::wait_until_visible(so::SaveAndExit, 5.0);
  t.join();
  ASSERT_TRUE(m.valid);
  EXPECT_EQ(m.name, "SAVE_AND_EXIT_NO_HIGHLIGHT");
  EXPECT_GE(clk::now() - start, 1.2s);
  EXPECT_LT(clk::now() - start, 1.3s);  // found at the first poll after the change (polls 0.05 s apart)
  // The match's monitor position is the client-area position plus the window origin.
  const auto origin = s.client_origin();
  EXPECT_EQ(m.center_monitor->x, m.center->x + origin.x);
  EXPECT_EQ(m.center_monitor->y, m.center->y + origin.y);
}

TEST(Waits, VisibleTimesOutWithTheLastInvalidMatch) {
  sim::testing::Session s({.screen = "in_game"});
  const auto frames_before = s.game().with_state([](sim::State& st) { return st.frames_drawn; });
  const auto start = clk::now();
  const tf::TemplateMatch m = ui::wait_until_visible(so::YouHaveDied, 1.0);
  const auto polls = s.game().with_state([](sim::State& st) { return st.frames_drawn; }) - frames_before;
  EXPECT_EQ(polls, 20u);  // one capture per poll, 0.05 s apart
  EXPECT_FALSE(m.valid);
  // Not found, but the match tells how close the best place came.
  EXPECT_LT(m.score, so::YouHaveDied.threshold);
  EXPECT_TRUE(m.region.has_value());
  EXPECT_GE(clk::now() - start, 1.0s);
  EXPECT_LT(clk::now() - start, 1.1s);
}

TEST(Waits, HiddenAtOnceWhenNotShownAndAfterTheDeathMessageGoes) {
  sim::testing::Session s({.screen = "in_game"});
  auto start = clk::now();
  EXPECT_TRUE(ui::wait_until_hidden(so::YouHaveDied, 3.0));
  EXPECT_LT(clk::now() - start, 0.06s);  // the first poll

  set_view(s.game(), [](sim::InGameView& v) { v.dead = true; });
  ASSERT_TRUE(ui::is_visible(so::YouHaveDied, grindle::screen::grab(true)));
  EXPECT_FALSE(ui::wait_until_hidden(so::YouHaveDied, 0.5));  // still shown
  CancellableThread t = later(0.7s, [](sim::Game& g) { g.state().get<sim::InGameView>().dead = false; }, s.game());
  start = clk::now();
  EXPECT_TRUE(ui::wait_until_hidden(so::YouHaveDied, 3.0));
  t.join();
  EXPECT_GE(clk::now() - start, 0.7s);
  EXPECT_LT(clk::now() - start, 0.8s);
}

TEST(Waits, EscLeavesTheDeathScreenAndTheCorpseLiesInTown) {
  sim::testing::Session s({.screen = "in_game"});
  set_view(s.game(), [](sim::InGameView& v) { v.dead = true; });
  ASSERT_TRUE(ui::wait_until_visible(so::YouHaveDied, 1.0).valid);
  grindle::platform::get().keyboard().send("esc");
  EXPECT_TRUE(ui::wait_until_hidden(so::YouHaveDied, 1.0));
  EXPECT_TRUE(ui::wait_until_visible(so::Corpse, 1.0).valid);
  EXPECT_TRUE(ui::is_visible(so::InGame));
}

TEST(SearchAndWait, NothingIsSearchedOnALoadingScreenUnlessItIsAskedFor) {
  sim::testing::Session s({.screen = "loading"});
  {
    std::lock_guard lk(s.game().mutex());
    auto& t = s.game().state().get<sim::TransitionState>();
    t.remaining = 2.0;
    t.next = "in_game";
  }
  // The frame's left strip is black: the game bar is not looked for until the loading ends.
  const auto start = clk::now();
  const tf::TemplateMatch bar = tf::search_and_wait("GAMEBAR_ANCHOR", {.roi = cv::Rect(600, 640, 80, 60)}, 5.0);
  ASSERT_TRUE(bar.valid);
  EXPECT_GE(clk::now() - start, 2.0s);
  EXPECT_EQ(s.game().screen_name(), "in_game");

  s.game().set_screen("loading");
  {
    std::lock_guard lk(s.game().mutex());
    s.game().state().get<sim::TransitionState>() = {3.0, "in_game"};
  }
  // A reference that names the loading screen is searched on it...
  const tf::TemplateMatch loading = tf::search_and_wait({"CREATING_GAME", "LOADING"}, {.threshold = 0.9}, 1.0);
  ASSERT_TRUE(loading.valid);
  EXPECT_EQ(loading.name, "LOADING");
  // ...while anything else times out without a search, even a picture that is on the frame (cut
  // out of it) and a list whose entries only contain the word.
  const cv::Mat on_frame = grindle::screen::grab(true)(cv::Rect(550, 335, 180, 40)).clone();
  ASSERT_TRUE(tf::search(on_frame, grindle::screen::grab(), {.threshold = 0.9}).valid);
  EXPECT_FALSE(tf::search_and_wait(on_frame, {.threshold = 0.9}, 0.5).valid);
  EXPECT_FALSE(tf::search_and_wait({"CREATING_GAME", "A_LOADING_TEXT"}, {}, 0.5).valid);  // never looked up
}

TEST(WaitForUpdate, AnyChangedPixelCountsAndAnUnchangedScreenTimesOut) {
  sim::testing::Session s({.screen = "in_game", .realism = sim::Realism::none()});
  const cv::Mat before = grindle::screen::grab(true).clone();
  auto start = clk::now();
  EXPECT_FALSE(ui::wait_for_update(before, std::nullopt, 3.0));
  EXPECT_GE(clk::now() - start, 3.0s);
  // One pixel of the whole image that differs by one step is a change, at the first poll.
  cv::Mat one_pixel = before.clone();
  one_pixel.at<cv::Vec3b>(719, 1279)[1] ^= 1;
  start = clk::now();
  EXPECT_TRUE(ui::wait_for_update(one_pixel, std::nullopt, 3.0));
  EXPECT_LT(clk::now() - start, 0.06s);
  // The repair warning appears: a change inside its region, none in the death region.
  set_view(s.game(), [](sim::InGameView& v) { v.repair_warning = true; });
  EXPECT_TRUE(ui::wait_for_update(before, cv::Rect(1214, 70, 52, 52), 1.0));
  start = clk::now();
  EXPECT_FALSE(ui::wait_for_update(before, cv::Rect(460, 200, 360, 90), 0.5));
  EXPECT_GE(clk::now() - start, 0.5s);
}

TEST(ScreenObjects, AMissingRegionIsAConfigurationFault) {
  const ui::ScreenObject broken{"Broken", {"GAMEBAR_ANCHOR"}, "no_such_region"};
  const cv::Mat img(720, 1280, CV_8UC3, cv::Scalar(0, 0, 0));
  EXPECT_THROW(ui::detect_screen_object(broken, img), std::out_of_range);
  const ui::ScreenObject unknown_key{"Unknown", {"NO_SUCH_TEMPLATE"}, std::nullopt};
  EXPECT_THROW(ui::detect_screen_object(unknown_key, img), tf::TemplateNotFound);
}

TEST(HudMask, CoversExactlyWhatTheHudDraws) {
  const cv::Mat& mask = ui::get_hud_mask();
  ASSERT_EQ(mask.size(), cv::Size(1280, 720));
  EXPECT_EQ(&mask, &ui::get_hud_mask());  // loaded once
  // Two frames that differ only in the world behind the HUD: they differ where the mask shows the
  // world and are equal where the HUD covers it.
  cv::Mat a(720, 1280, CV_8UC3), b(720, 1280, CV_8UC3);
  sim::InGameView va, vb;
  vb.area = "a1_town";
  sim::draw_in_game(a, va, 1, {-1, -1});
  sim::draw_in_game(b, vb, 1, {-1, -1});
  cv::Mat diff;
  cv::absdiff(a, b, diff);
  cv::cvtColor(diff, diff, cv::COLOR_BGR2GRAY);
  cv::Mat changed = diff > 0;
  cv::Mat covered = mask == 0;
  EXPECT_EQ(cv::countNonZero(changed & covered), 0);
  // Nearly every world pixel changes (a few can match by chance).
  EXPECT_GT(cv::countNonZero(changed & mask), 0.95 * cv::countNonZero(mask));
  EXPECT_THROW(ui::load_hud_mask("no/such/file.png"), std::runtime_error);
  const cv::Mat all_black(10, 10, CV_8UC1, cv::Scalar(1));  // 1 is not brighter than 1
  cv::imwrite("black_mask.png", all_black);
  EXPECT_THROW(ui::load_hud_mask("black_mask.png"), std::runtime_error);
}

TEST(ClosestNonHudPixel, MatchesABruteForceScanOnSmallMasks) {
  cv::RNG rng(11);
  for (int round = 0; round < 30; ++round) {
    cv::Mat mask(17, 23, CV_8UC1);
    rng.fill(mask, cv::RNG::UNIFORM, 0, 100);
    mask = mask > 93;  // a few world pixels, many ties
    if (cv::countNonZero(mask) == 0) mask.at<uchar>(3, 4) = 255;
    for (int y = -2; y < mask.rows + 2; y += 3) {
      for (int x = -2; x < mask.cols + 2; x += 2) {
        const cv::Point c(std::clamp(x, 0, mask.cols - 1), std::clamp(y, 0, mask.rows - 1));
        cv::Point expected = c;
        if (!mask.at<uchar>(c)) {
          double best = 1e18;
          for (int yy = 0; yy < mask.rows; ++yy)
            for (int xx = 0; xx < mask.cols; ++xx) {
              const double d = std::hypot(xx - c.x, yy - c.y);
              if (mask.at<uchar>(yy, xx) && d < best) {
                best = d;
                expected = {xx, yy};
              }
            }
        }
        ASSERT_EQ(ui::nearest_world_pixel(mask, {x, y}), expected) << "round " << round << " at " << x << "," << y;
      }
    }
  }
}

TEST(ClosestNonHudPixel, FramesRoundingAndTheGameBar) {
  sim::testing::Session s({.screen = "in_game"});
  // A world point comes back as it is (after rounding halves to even).
  EXPECT_EQ(ui::get_closest_non_hud_pixel(cv::Point2d(0.5, 2.5), Coordinates::abs), cv::Point(0, 2));
  EXPECT_EQ(ui::get_closest_non_hud_pixel(cv::Point2d(100, 100), Coordinates::screen), cv::Point(100, 100));
  // Under the middle of the game bar: the world pixel straight above it.
  EXPECT_EQ(ui::get_closest_non_hud_pixel(cv::Point2d(640, 700), Coordinates::screen), cv::Point(640, 639));
  EXPECT_EQ(ui::get_closest_non_hud_pixel(cv::Point2d(0, 340), Coordinates::abs), cv::Point(0, 279));
  // Beyond the edge: pulled onto it first.
  EXPECT_EQ(ui::get_closest_non_hud_pixel(cv::Point2d(5000, 5000), Coordinates::screen), cv::Point(1279, 639));
  // The monitor frame goes through the window position.
  const auto o = s.client_origin();
  EXPECT_EQ(ui::get_closest_non_hud_pixel(cv::Point2d(o.x + 640, o.y + 700), Coordinates::monitor), cv::Point(o.x + 640, o.y + 639));
  // Faults of the caller.
  EXPECT_EQ(ui::get_closest_non_hud_pixel(std::nullopt), cv::Point(0, 0));
  EXPECT_EQ(ui::get_closest_non_hud_pixel(cv::Point2d(3.5, 4.5), static_cast<Coordinates>(7)), cv::Point(4, 4));  // not a frame
}

TEST(ScreenObjectActions, SaveAndExitThroughTheGameMenu) {
  sim::testing::Session s({.screen = "in_game"});
  grindle::platform::get().keyboard().send("esc");
  const tf::TemplateMatch entry = ui::wait_until_visible(so::SaveAndExit, 2.0);
  ASSERT_TRUE(entry.valid);
  // Hovering lights the entry.
  ui::hover_over_screen_object_match(entry);
  const tf::TemplateMatch lit = ui::detect_screen_object(
      {"SaveAndExitLit", {"SAVE_AND_EXIT_HIGHLIGHT", "SAVE_AND_EXIT_NO_HIGHLIGHT"}, "save_and_exit", 0.85, true, false},
      grindle::screen::grab(true));
  EXPECT_EQ(lit.name, "SAVE_AND_EXIT_HIGHLIGHT");
  ui::select_screen_object_match(entry);
  EXPECT_EQ(s.game().screen_name(), "black");
  EXPECT_TRUE(ui::wait_until_hidden(so::InGame, 1.0));
  EXPECT_THROW(ui::select_screen_object_match(tf::TemplateMatch{}), std::invalid_argument);
}

TEST(ScreenObjectActions, CenterMouseLandsNearTheCharacter) {
  sim::testing::Session s({.screen = "in_game"});
  ui::center_mouse();
  const auto o = s.client_origin();
  const cv::Point at = grindle::custom_mouse::mouse::get_position();
  EXPECT_LE(std::abs(at.x - (o.x + 640)), 20);
  EXPECT_LE(std::abs(at.y - (o.y + 360)), 20);
}
