#include "input/custom_mouse.h"

#include <gtest/gtest.h>

#include <cmath>

#include "utils/logger.h"
#include "input/keyboard.h"
#include "platform/keys.h"
#include "screen/screen.h"
#include "sim/testing/session.h"
#include "test_folder.h"
#include "utils/clock.h"
#include "utils/random.h"
#include "utils/threads.h"

using namespace std::chrono_literals;

namespace cm = grindle::custom_mouse;
namespace platform = grindle::platform;
namespace sim = grindle::sim;
namespace clk = grindle::clock;
using sim::InputEvent;
using sim::testing::Session;
using sim::testing::SessionOptions;

namespace {

SessionOptions big_desktop() {
  SessionOptions o;
  o.desktop = {0, 0, 3000, 2000};
  return o;
}


std::vector<platform::Point> placements(const Session& s) {
  std::vector<platform::Point> out;
  for (const InputEvent& e : s.events_of(InputEvent::Kind::mouse_move)) out.push_back(e.pos);
  return out;
}

// ---- curves ----

TEST(Bezier, BinomialAndCurveEnds) {
  EXPECT_DOUBLE_EQ(cm::BezierCurve::binomial(4, 2), 6.0);
  EXPECT_DOUBLE_EQ(cm::BezierCurve::binomial(3, 0), 1.0);
  auto pts = cm::BezierCurve::curve_points(5, {{0, 0}, {10, 20}, {30, 40}});
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_EQ(pts.front(), cv::Point2d(0, 0));
  EXPECT_EQ(pts.back(), cv::Point2d(30, 40));
  EXPECT_NEAR(pts[2].x, 12.5, 1e-9);  // 0.25*0 + 0.5*10 + 0.25*30
  EXPECT_THROW(cm::BezierCurve::curve_points(3, {}), std::invalid_argument);
}

TEST(HumanCurve, StartsAndEndsExactlyAndCrowdsTowardTheEnd) {
  grindle::random::set_seed(3);
  cm::HumanCurveOptions o;
  o.target_points = 6;
  cm::HumanCurve c({100, 100}, {600, 300}, o);
  ASSERT_EQ(c.points().size(), 6u);
  ASSERT_EQ(c.samples().size(), 500u);
  EXPECT_EQ(c.points().front(), cv::Point2d(100, 100));
  EXPECT_EQ(c.points().back(), cv::Point2d(600, 300));
  ASSERT_EQ(c.knots().size(), 2u);
  for (const auto& k : c.knots()) {
    EXPECT_GE(k.x, 0);
    EXPECT_LT(k.x, 700);
    EXPECT_GE(k.y, 0);
    EXPECT_LT(k.y, 400);
  }
  // ease-out quadratic indices for 6 points over 500 samples: 0, 179, 319, 419, 479, 499
  EXPECT_EQ(c.points()[1], c.samples()[179]);
  EXPECT_EQ(c.points()[4], c.samples()[479]);
}

TEST(HumanCurve, RejectsBadOptionsWithTheirMessages) {
  struct Case {
    std::function<void(cm::HumanCurveOptions&)> set;
    const char* message;
  };
  const std::vector<Case> cases = {
      {[](auto& o) { o.knots_count = -1; }, "knotsCount must be non-negative integer"},
      {[](auto& o) { o.target_points = 1; }, "targetPoints must be an integer greater or equal to 2"},
      {[](auto& o) { o.distortion_frequency = 1.5; }, "distortionFrequency must be in range [0,1]"},
      {[](auto& o) { o.distortion_mean = NAN; }, "Distortions must be numeric"},
      {[](auto& o) {
         o.offset_boundary_x = 0;
         o.left_boundary = 50;
         o.right_boundary = 40;
       },
       "leftBoundary must be less than or equal to rightBoundary"},
      {[](auto& o) {
         o.offset_boundary_y = 0;
         o.down_boundary = 50;
         o.up_boundary = 40;
       },
       "downBoundary must be less than or equal to upBoundary"},
  };
  for (const Case& c : cases) {
    cm::HumanCurveOptions o;
    c.set(o);
    try {
      cm::HumanCurve({0, 0}, {10, 10}, o);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// ---- plans ----

struct PlanCase {
  cv::Point from;
  cv::Point to;
  double factor_lo, factor_hi;
  int points;
  int offset;
  double dur_lo, dur_hi;
};

class Plans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plans, PointsOffsetsAndDurationFollowTheDistance) {
  Session s(big_desktop());
  const PlanCase& c = GetParam();
  for (int i = 0; i < 20; ++i) {
    platform::get().mouse().move_to({c.from.x, c.from.y});
    cm::MovePlan p = cm::plan_move(c.to.x, c.to.y, cm::Move::absolute, 5, {c.factor_lo, c.factor_hi});
    EXPECT_EQ(static_cast<int>(p.points.size()), c.points);
    EXPECT_EQ(p.offset_boundary, c.offset);
    EXPECT_GE(p.duration, c.dur_lo);
    EXPECT_LE(p.duration, c.dur_hi);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Plans,
                         ::testing::Values(PlanCase{{100, 100}, {600, 100}, 0.4, 0.6, 3, 40, 0.08, 0.12},
                                           PlanCase{{100, 100}, {2100, 100}, 1.0, 1.2, 6, 160, 0.5, 0.5},
                                           PlanCase{{100, 100}, {1100, 100}, 0.4, 0.6, 4, 80, 0.16, 0.24},
                                           PlanCase{{100, 100}, {1350, 100}, 0.4, 0.6, 5, 100, 0.2, 0.3},
                                           PlanCase{{100, 100}, {130, 100}, 0.4, 0.6, 3, 10, 0.02, 0.03},
                                           PlanCase{{100, 100}, {100, 100}, 3.0, 8.0, 3, 10, 0.15, 0.4}));

TEST(Plans, JitterBoundsAreInclusiveBelowAndExclusiveAbove) {
  Session s;
  platform::get().mouse().move_to({500, 500});
  int min_dx = 99, max_dx = -99, min_dy = 99, max_dy = -99;
  for (int i = 0; i < 600; ++i) {
    cm::MovePlan p = cm::plan_move(800, 600, cm::Move::absolute, cm::Randomize(8, 1));
    min_dx = std::min(min_dx, p.target.x - 800);
    max_dx = std::max(max_dx, p.target.x - 800);
    min_dy = std::min(min_dy, p.target.y - 600);
    max_dy = std::max(max_dy, p.target.y - 600);
  }
  EXPECT_EQ(min_dx, -8);
  EXPECT_EQ(max_dx, 7);
  EXPECT_EQ(min_dy, -1);
  EXPECT_EQ(max_dy, 0);
  EXPECT_EQ(cm::plan_move(800.9, 600.2, cm::Move::absolute, 0).target, cv::Point(800, 600));
  EXPECT_EQ(cm::plan_move(800, 600, cm::Move::absolute, cm::Randomize(8, 0)).target, cv::Point(800, 600));
}

// ---- moves ----

TEST(Move, EndsOnTheTargetAndTakesBetweenOneAndTwoDurations) {
  Session s;
  for (int i = 0; i < 10; ++i) {
    platform::get().mouse().move_to({400, 400});
    s.clear_events();
    const auto t0 = clk::now();
    cm::mouse::move(900, 400);
    const double took = (clk::now() - t0).count();
    const cv::Point end = cm::mouse::get_position();
    EXPECT_GE(end.x, 895);
    EXPECT_LE(end.x, 904);
    EXPECT_GE(end.y, 395);
    EXPECT_LE(end.y, 404);
    // 500 px: duration 0.08..0.12; the move lasts between one and two durations.
    EXPECT_GE(took, 0.08 - 1e-9);
    EXPECT_LE(took, 0.24 + 1e-9);
    auto pts = placements(s);
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.back(), (platform::Point{end.x, end.y}));
    // The path stays within the curve's box (start/end box widened by the 40 px offsets and
    // a little distortion).
    for (const auto& p : pts) {
      EXPECT_GE(p.x, 400 - 40);
      EXPECT_LE(p.x, 904 + 40);
      EXPECT_GE(p.y, 395 - 40 - 10);
      EXPECT_LE(p.y, 404 + 40 + 10);
    }
  }
}

// A move lasts between its planned duration and twice that (every segment after the first has
// one placement more than it has steps), whatever the distance and the delay factor.
struct FollowCase {
  int dx, dy;
  double lo, hi;
};
class FollowTimes : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowTimes, LastBetweenOneAndTwoPlannedDurations) {
  Session s(big_desktop());
  const FollowCase& c = GetParam();
  for (int i = 0; i < 10; ++i) {
    platform::get().mouse().move_to({400, 400});
    const cm::MovePlan plan = cm::plan_move(400 + c.dx, 400 + c.dy, cm::Move::absolute, 5, {c.lo, c.hi});
    const auto t0 = clk::now();
    cm::mouse::follow(plan);
    const double took = (clk::now() - t0).count();
    EXPECT_GE(took, plan.duration - 1e-9) << c.dx << "," << c.dy;
    EXPECT_LE(took, 2 * plan.duration + 1e-9) << c.dx << "," << c.dy;
    EXPECT_EQ(cm::mouse::get_position(), plan.target);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FollowTimes,
                         ::testing::Values(FollowCase{30, 0, 0.4, 0.6}, FollowCase{500, 0, 0.4, 0.6},
                                           FollowCase{-300, 400, 0.9, 1.1}, FollowCase{1200, 700, 0.5, 0.7},
                                           FollowCase{2000, 0, 1.0, 1.2}, FollowCase{150, 150, 3.0, 8.0},
                                           FollowCase{40, -20, 0.02, 0.05}));

// Targets converted from anywhere on (or off) the screen, jittered by the default radius, end
// inside the game's client area.
TEST(Move, ClampedTargetsWithDefaultJitterEndInsideTheClientArea) {
  Session s;
  const cv::Rect client(320, 180, 1280, 720);
  const cv::Point corners[] = {{0, 0}, {1280, 0}, {0, 720}, {1280, 720}, {-400, 360}, {640, 5000}};
  for (int round = 0; round < 5; ++round) {
    for (const cv::Point& c : corners) {
      cm::mouse::move(grindle::screen::convert_screen_to_monitor(c));
      const cv::Point end = cm::mouse::get_position();
      EXPECT_TRUE(client.contains(end)) << c << " ended at " << end;
      EXPECT_TRUE(cv::Rect(client.x + 5, client.y + 5, client.width - 10, client.height - 10).contains(end))
          << c << " ended at " << end << ", nearer the edge than the margin less the jitter";
    }
  }
}

TEST(Move, ToTheCurrentPositionWithoutJitterOnlyPauses) {
  Session s;
  platform::get().mouse().move_to({700, 500});
  s.clear_events();
  const auto t0 = clk::now();
  cm::mouse::move(700, 500, cm::Move::absolute, 0);
  const double took = (clk::now() - t0).count();
  EXPECT_TRUE(placements(s).empty());
  EXPECT_GE(took, 0.02 - 1e-9);  // 0.05 * 0.4
  EXPECT_LE(took, 0.03 + 1e-9);
}

TEST(Move, RelativeMoveEndsSixtyPixelsLeft) {
  Session s;
  platform::get().mouse().move_to({1000, 500});
  const auto t0 = clk::now();
  cm::mouse::move(-60, 0, cm::Move::relative, 15);
  const double took = (clk::now() - t0).count();
  const cv::Point end = cm::mouse::get_position();
  EXPECT_GE(end.x, 940 - 15);
  EXPECT_LE(end.x, 940 + 14);
  EXPECT_LE(took, 2 * 0.03 + 1e-9);
  EXPECT_GE(took, 0.02 - 1e-9);
}

TEST(Move, BetweenClampedScreenPointsStaysOnTheDesktopAndEndsInTheWindow) {
  Session s;
  const cv::Point a = grindle::screen::convert_screen_to_monitor(cv::Point(0, 0));
  const cv::Point b = grindle::screen::convert_screen_to_monitor(cv::Point(1280, 720));
  EXPECT_EQ(a, cv::Point(330, 190));
  EXPECT_EQ(b, cv::Point(1590, 890));
  platform::get().mouse().move_to({a.x, a.y});
  cm::mouse::move(b, cm::Move::absolute, 0);
  EXPECT_EQ(cm::mouse::get_position(), b);
}

TEST(Move, AKilledMoveStopsWhereItWas) {
  Session s;
  platform::get().mouse().move_to({200, 200});
  grindle::threads::CancellableThread t([] { cm::mouse::move(1700, 900, cm::Move::absolute, 0, {3, 3}); }, "mover");
  s.advance(0.05s);
  grindle::threads::kill_thread(t);
  t.join();
  const cv::Point end = cm::mouse::get_position();
  EXPECT_NE(end, cv::Point(1700, 900));
  s.advance(1.0s);
  EXPECT_EQ(cm::mouse::get_position(), end);
}

// ---- clicks and the guard ----

TEST(Click, GuardRefusesLeftClicksInRestrictedAreasWhileTheInventoryIsOpen) {
  Session s;
  bool inventory_open = true;
  cm::set_click_guard(cm::ClickGuard{[&] { return inventory_open; }, {cv::Rect(860, 60, 400, 300)}});
  const platform::Point over_gear{320 + 1000, 180 + 200};
  platform::get().mouse().move_to(over_gear);
  s.clear_events();
  const int refusals_before = grindle::test::count_log_lines("Mouse wants to click in equipped area. Cancel action.");
  cm::mouse::click(platform::Button::left);
  cm::mouse::press(platform::Button::left);
  EXPECT_TRUE(s.events().empty());
  EXPECT_EQ(grindle::test::count_log_lines("Mouse wants to click in equipped area. Cancel action."), refusals_before + 2);
  cm::mouse::click(platform::Button::right);
  cm::mouse::release(platform::Button::left);
  auto ev = s.events();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, InputEvent::Kind::button_down);
  EXPECT_EQ(ev[0].button, platform::Button::right);
  EXPECT_EQ(ev[2].kind, InputEvent::Kind::button_up);
  EXPECT_EQ(ev[2].button, platform::Button::left);
  // On the region's edge (not strictly inside) and with the inventory closed: allowed.
  platform::get().mouse().move_to({320 + 860, 180 + 200});
  s.clear_events();
  cm::mouse::click(platform::Button::left);
  EXPECT_EQ(s.events().size(), 2u);
  inventory_open = false;
  platform::get().mouse().move_to(over_gear);
  s.clear_events();
  cm::mouse::click(platform::Button::left);
  EXPECT_EQ(s.events().size(), 2u);
  cm::set_click_guard(std::nullopt);
}

TEST(Click, WheelAndButtonsReachTheGame) {
  Session s;
  platform::get().mouse().move_to({960, 540});
  cm::mouse::press(platform::Button::left);
  EXPECT_TRUE(s.game().with_state([](sim::State& st) { return st.buttons_down.count(platform::Button::left) == 1; }));
  cm::mouse::release(platform::Button::left);
  cm::mouse::wheel(-3);
  auto w = s.events_of(InputEvent::Kind::wheel);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].notches, -3);
}

// ---- keyboard ----

TEST(Keyboard, SendsValidKeysAndRefusesUnknownOnes) {
  Session s;
  EXPECT_TRUE(grindle::keyboard::send("esc"));
  EXPECT_FALSE(grindle::keyboard::send("escc"));
  EXPECT_FALSE(grindle::keyboard::send(""));
  EXPECT_TRUE(grindle::keyboard::press("shift"));
  EXPECT_EQ(s.desktop().keys_down(), std::set<std::string>{"shift"});
  EXPECT_TRUE(grindle::keyboard::release("shift"));
  EXPECT_TRUE(s.desktop().keys_down().empty());
  EXPECT_TRUE(grindle::keyboard::write("/nopickup"));
  EXPECT_TRUE(s.saw_key_down("esc"));
  EXPECT_TRUE(s.saw_key_down("/"));
  EXPECT_EQ(s.game().with_state([](sim::State& st) { return st.last_key; }), "p");
}

// The exit paths let go of what is held: keys last pressed first, and the mouse buttons.
TEST(Keyboard, ReleaseHeldLetsGoOfHeldKeysAndButtons) {
  Session s;
  EXPECT_TRUE(grindle::keyboard::press("shift"));
  EXPECT_TRUE(grindle::keyboard::press("ctrl + a"));
  EXPECT_TRUE(grindle::keyboard::press("e"));
  EXPECT_TRUE(grindle::keyboard::release("e"));  // let go already: not released again
  cm::mouse::press(platform::Button::right);
  ASSERT_EQ(s.desktop().keys_down(), (std::set<std::string>{"shift", "ctrl", "a"}));
  ASSERT_EQ(s.desktop().buttons_down(), std::set<platform::Button>{platform::Button::right});
  grindle::keyboard::release_held();
  cm::mouse::release_held();
  EXPECT_TRUE(s.desktop().keys_down().empty());
  EXPECT_TRUE(s.desktop().buttons_down().empty());
  grindle::keyboard::release_held();  // nothing held: nothing sent
  EXPECT_EQ(s.events_of(InputEvent::Kind::key_up).size(), 4u);  // e, then a, ctrl, shift
}

TEST(Keyboard, HotkeyRegistrationChecksTheNotation) {
  Session s;
  int fired = 0;
  auto id = grindle::keyboard::add_hotkey("Shift+F1", [&] { ++fired; });
  EXPECT_THROW(grindle::keyboard::add_hotkey("shift + f99", [] {}), platform::keys::KeyError);
  EXPECT_THROW(grindle::keyboard::add_hotkey("f1 + shift", [] {}), std::runtime_error);  // same keys: taken
  EXPECT_TRUE(s.fire_hotkey("shift + f1"));
  EXPECT_EQ(fired, 1);
  grindle::keyboard::remove_hotkey(id);
}

TEST(Cancellation, EveryInputAndCaptureThrowsForAStoppedThread) {
  Session s;
  std::stop_source stop;
  stop.request_stop();
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"send", [] { grindle::keyboard::send("a"); }},
      {"press", [] { grindle::keyboard::press("a"); }},
      {"release", [] { grindle::keyboard::release("a"); }},
      {"write", [] { grindle::keyboard::write("abc"); }},
      {"move", [] { cm::mouse::move(10, 10); }},
      {"click", [] { cm::mouse::click(platform::Button::right); }},
      {"mouse press", [] { cm::mouse::press(platform::Button::left); }},
      {"wheel", [] { cm::mouse::wheel(1); }},
      {"grab", [] { grindle::screen::grab(true); }},
  };
  for (const auto& [name, call] : calls) {
    grindle::threads::set_current_stop_token(stop.get_token());
    bool cancelled = false;
    try {
      call();
    } catch (const grindle::threads::ThreadCancelled&) {
      cancelled = true;
    }
    grindle::threads::set_current_stop_token({});
    EXPECT_TRUE(cancelled) << name;
  }
  EXPECT_TRUE(s.events().empty());
}

}  // namespace
