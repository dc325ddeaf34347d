#include "screen/screen.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "sim/testing/session.h"
#include "test_folder.h"
#include "utils/clock.h"

using namespace std::chrono_literals;
namespace screen = grindle::screen;
using grindle::sim::testing::Session;
using grindle::sim::testing::SessionOptions;

namespace {

SessionOptions at(int x, int y, bool detect = true) {
  SessionOptions o;
  o.window_origin = {x, y};
  o.detect_window = detect;
  return o;
}

// ---- conversions ----

struct ConversionCase {
  const char* op;
  cv::Point in;
  cv::Point out;
};

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

cv::Point apply(const std::string& op, cv::Point p) {
  if (op == "screen_to_monitor") return screen::convert_screen_to_monitor(p);
  if (op == "monitor_to_screen") return screen::convert_monitor_to_screen(p);
  if (op == "abs_to_screen") return screen::convert_abs_to_screen(p);
  if (op == "screen_to_abs") return screen::convert_screen_to_abs(p);
  if (op == "abs_to_monitor") return screen::convert_abs_to_monitor(p);
  throw std::invalid_argument(op);
}

TEST_P(Conversions, MatchTheWorkedValuesForAWindowAt100And50) {
  Session s(at(100, 50));
  ASSERT_TRUE(screen::get_offset_state());
  const auto& c = GetParam();
  EXPECT_EQ(apply(c.op, c.in), c.out) << c.op << " " << c.in;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    ::testing::Values(ConversionCase{"screen_to_monitor", {0, 0}, {110, 60}},
                      ConversionCase{"screen_to_monitor", {640, 360}, {740, 410}},
                      ConversionCase{"screen_to_monitor", {1279, 719}, {1370, 760}},
                      ConversionCase{"screen_to_monitor", {1280, 720}, {1370, 760}},
                      ConversionCase{"screen_to_monitor", {-500, 5000}, {110, 760}},
                      ConversionCase{"monitor_to_screen", {740, 410}, {640, 360}},
                      ConversionCase{"monitor_to_screen", {0, 0}, {-100, -50}},
                      ConversionCase{"abs_to_screen", {0, 0}, {640, 360}},
                      ConversionCase{"abs_to_screen", {-700, 0}, {-60, 360}},
                      ConversionCase{"screen_to_abs", {700, 300}, {60, -60}},
                      ConversionCase{"abs_to_monitor", {0, 0}, {740, 410}},
                      ConversionCase{"abs_to_monitor", {-700, 400}, {110, 760}}));

TEST(Conversions, FractionsSurviveAndEmptyPointsGiveEmptyResults) {
  Session s(at(100, 50));
  EXPECT_EQ(screen::convert_screen_to_abs(cv::Point2d(640.5, 360.25)), cv::Point2d(0.5, 0.25));
  EXPECT_EQ(screen::convert_screen_to_monitor(cv::Point2d(640.5, 360.25)), cv::Point2d(740.5, 410.25));
  EXPECT_EQ(screen::convert_screen_to_monitor(cv::Point2d(9.5, 0)), cv::Point2d(110, 60));
  EXPECT_FALSE(screen::convert_screen_to_abs(std::optional<cv::Point>{}).has_value());
  EXPECT_FALSE(screen::convert_abs_to_monitor(std::optional<cv::Point2d>{}).has_value());
  EXPECT_EQ(screen::convert_abs_to_screen(std::optional<cv::Point>(cv::Point(1, 2))), cv::Point(641, 362));
}

TEST(Conversions, BeforeTheWindowIsFoundMonitorConversionIsAFaultAndAbsUsesTheDesktop) {
  Session s(at(100, 50, /*detect=*/false));
  EXPECT_FALSE(screen::get_offset_state());
  EXPECT_EQ(screen::monitor_roi(), cv::Rect(0, 0, 1920, 1080));
  EXPECT_EQ(screen::convert_abs_to_screen(cv::Point(0, 0)), cv::Point(960, 540));
  EXPECT_THROW(screen::convert_screen_to_monitor(cv::Point(0, 0)), std::logic_error);
}

// ---- window position ----

TEST(WindowPosition, SetPositionPublishesRectangleAndRangesTogether) {
  Session s(at(100, 50, false));
  screen::set_window_position(7, 9);
  screen::Geometry g = screen::geometry();
  EXPECT_TRUE(g.found_offsets);
  EXPECT_EQ(g.monitor_roi, cv::Rect(7, 9, 1280, 720));
  EXPECT_EQ(g.x_lo, 17);
  EXPECT_EQ(g.x_hi, 1277);
  EXPECT_EQ(g.y_lo, 19);
  EXPECT_EQ(g.y_hi, 719);
}

TEST(WindowPosition, DetectionFollowsAMovedWindowWithinASecond) {
  Session s(at(100, 50, false));
  screen::start_detecting_window();
  s.advance(0.5s);
  ASSERT_TRUE(screen::get_offset_state());
  EXPECT_EQ(screen::monitor_roi().tl(), cv::Point(100, 50));
  s.move_window({101, 50});
  s.advance(1.05s);
  EXPECT_EQ(screen::monitor_roi().tl(), cv::Point(101, 50));
  EXPECT_EQ(screen::convert_screen_to_monitor(cv::Point(640, 360)), cv::Point(741, 410));
  // A lost window leaves the last rectangle in force.
  s.desktop().terminate("D2R.exe");
  s.advance(2.0s);
  EXPECT_EQ(screen::monitor_roi().tl(), cv::Point(101, 50));
  EXPECT_TRUE(screen::get_offset_state());
  screen::stop_detecting_window();
  EXPECT_FALSE(screen::is_detecting_window());
}

TEST(WindowPosition, StartTwiceRunsOneThreadAndStopThenStartRunsAFreshOne) {
  Session s(at(100, 50, false));
  screen::stop_detecting_window();  // never started: returns at once
  screen::start_detecting_window();
  screen::start_detecting_window();
  EXPECT_TRUE(screen::is_detecting_window());
  screen::stop_detecting_window();
  EXPECT_FALSE(screen::is_detecting_window());
  s.move_window({200, 100});
  screen::start_detecting_window();
  s.advance(0.1s);
  EXPECT_EQ(screen::monitor_roi().tl(), cv::Point(200, 100));
  screen::stop_detecting_window();
}

TEST(WindowPosition, ProcessPatternAloneFindsTheGameWhateverItsTitle) {
  Session s(at(100, 50, false));
  screen::Settings st;
  st.title_regex.reset();
  st.process_name_regex = "D2R\\.exe";
  st.client_area_offset = {3, -2};
  screen::configure(st);
  EXPECT_TRUE(screen::detect_window_once());
  EXPECT_EQ(screen::monitor_roi().tl(), cv::Point(103, 48));
}

// ---- grab ----

double mean_abs_diff(const cv::Mat& a, const cv::Mat& b) { return cv::norm(a, b, cv::NORM_L1) / double(a.total() * 3); }

TEST(Grab, ReturnsTheClientAreaAsBgr1280x720) {
  SessionOptions o = at(100, 50);
  o.realism = grindle::sim::Realism::none();
  Session s(o);
  cv::Mat img = screen::grab();
  ASSERT_EQ(img.type(), CV_8UC3);
  ASSERT_EQ(img.size(), cv::Size(1280, 720));
  cv::Mat expected = s.game().clean_frame();
  EXPECT_EQ(cv::norm(img, expected, cv::NORM_INF), 0.0);
}

TEST(Grab, CachesFor40MillisecondsAndForceNewAlwaysCaptures) {
  Session s(at(100, 50));
  cv::Mat a = screen::grab();
  s.advance(0.039s);
  cv::Mat b = screen::grab();
  EXPECT_EQ(a.data, b.data) << "within 40 ms the cached image is shared";
  s.advance(0.002s);
  cv::Mat c = screen::grab();
  EXPECT_NE(c.data, a.data);
  EXPECT_GT(mean_abs_diff(a, c), 0.0) << "a new frame has new noise";
  cv::Mat d = screen::grab(true);
  EXPECT_NE(d.data, c.data);
  cv::Mat e = screen::grab();
  EXPECT_EQ(e.data, d.data) << "force_new refreshes the cache";
}

TEST(Grab, WindowPartlyOffTheDesktopIsClippedToBlack) {
  SessionOptions o = at(1000, 700);
  o.realism = grindle::sim::Realism::none();
  Session s(o);
  cv::Mat img = screen::grab();
  ASSERT_EQ(img.size(), cv::Size(1280, 720));
  // The desktop ends at x 1920, y 1080: beyond that the capture is black.
  EXPECT_EQ(img.at<cv::Vec3b>(719, 1279), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(img.at<cv::Vec3b>(379, 919), s.game().clean_frame().at<cv::Vec3b>(379, 919));
}

}  // namespace

#include "core/config.h"
#include "utils/logger.h"

namespace {
TEST(ScreenSettings, ComeFromTheConfiguration) {
  grindle::config::Config::set_config_dir(std::string(GRINDLE_SOURCE_DIR) + "/config");
  Session session;
  screen::Screen fresh(session.backend());  // no settings given: the configuration's
  const screen::Settings s = fresh.settings();
  EXPECT_EQ(s.screen_width, 1280);
  EXPECT_EQ(s.screen_height, 720);
  EXPECT_EQ(s.title_regex, std::optional<std::string>("Diablo II: Resurrected"));
  EXPECT_EQ(s.process_name_regex, std::optional<std::string>("D2R.exe"));
  EXPECT_EQ(s.client_area_offset, cv::Point(0, 0));
}
}  // namespace

namespace {

TEST(WindowPosition, TheSameCornerAgainLogsNothingAndChangesNothing) {
  Session s(at(100, 50, false));
  screen::set_window_position(100, 50);
  const int before = grindle::test::count_log_lines("Set offsets: left 100px, top 50px");
  ASSERT_GE(before, 1);
  screen::set_window_position(100, 50);
  screen::detect_window_once();
  EXPECT_EQ(grindle::test::count_log_lines("Set offsets: left 100px, top 50px"), before);
  const int moved_before = grindle::test::count_log_lines("Set offsets: left 101px, top 50px");
  s.move_window({101, 50});
  screen::detect_window_once();
  EXPECT_EQ(grindle::test::count_log_lines("Set offsets: left 101px, top 50px"), moved_before + 1);
  EXPECT_EQ(screen::convert_screen_to_monitor(cv::Point(0, 0)), cv::Point(111, 60));
}

TEST(WindowPosition, DetectionAndEmptyConversionsLogTheirLines) {
  Session s(at(100, 50, false));
  const std::string using_line =
      "Using WinAPI to search for window: WindowSpec(title_regex='Diablo II: Resurrected', process_name_regex=None)";
  const int using_before = grindle::test::count_log_lines(using_line), stopped_before = grindle::test::count_log_lines("Detect window thread stopped");
  screen::start_detecting_window();
  s.advance(0.1s);
  screen::stop_detecting_window();
  EXPECT_EQ(grindle::test::count_log_lines(using_line), using_before + 1);
  EXPECT_EQ(grindle::test::count_log_lines("Detect window thread stopped"), stopped_before + 1);

  const char* ops[] = {"convert_monitor_to_screen", "convert_screen_to_monitor", "convert_abs_to_screen",
                       "convert_screen_to_abs", "convert_abs_to_monitor"};
  std::vector<int> before;
  for (const char* op : ops) before.push_back(grindle::test::count_log_lines(std::string(op) + ": empty coordinates passed"));
  const std::optional<cv::Point> none;
  EXPECT_FALSE(screen::convert_monitor_to_screen(none));
  EXPECT_FALSE(screen::convert_screen_to_monitor(none));
  EXPECT_FALSE(screen::convert_abs_to_screen(none));
  EXPECT_FALSE(screen::convert_screen_to_abs(none));
  EXPECT_FALSE(screen::convert_abs_to_monitor(none));
  for (std::size_t i = 0; i < std::size(ops); ++i)
    EXPECT_EQ(grindle::test::count_log_lines(std::string(ops[i]) + ": empty coordinates passed"), before[i] + 1) << ops[i];
}
}  // namespace

#include "platform/platform.h"

namespace {
// A back end whose capture always fails (a lost display, say).
struct FailingDisplay : grindle::platform::Display {
  grindle::platform::Rect virtual_desktop() override { return {0, 0, 800, 600}; }
  std::vector<grindle::platform::Monitor> monitors() override { return {}; }
  bool capture(const grindle::platform::Rect&, grindle::platform::ImageBGRA&) override { return false; }
};

TEST(Grab, ACaptureFailureReachesTheCaller) {
  Session s;
  struct Backend : grindle::platform::Backend {
    explicit Backend(grindle::platform::Backend& inner) : inner_(inner) {}
    const char* name() const override { return "failing"; }
    grindle::platform::Display& display() override { return display_; }
    grindle::platform::Keyboard& keyboard() override { return inner_.keyboard(); }
    grindle::platform::Mouse& mouse() override { return inner_.mouse(); }
    grindle::platform::Windows& windows() override { return inner_.windows(); }
    grindle::platform::Processes& processes() override { return inner_.processes(); }
    grindle::platform::Backend& inner_;
    FailingDisplay display_;
  };
  Backend failing(s.backend());
  screen::Screen on_failing(failing, screen::Settings{});
  EXPECT_THROW(static_cast<void>(on_failing.grab(true)), std::runtime_error);
  EXPECT_EQ(screen::grab(true).size(), cv::Size(1280, 720));
}
}  // namespace
