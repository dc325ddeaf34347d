// What a capture gives: a read-only frame with its grey picture, a lost window told apart from a
// failed capture, and just the regions a quick check asks for.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/platform.h"
#include "screen/screen.h"
#include "sim/testing/session.h"
#include "utils/in_use.h"

namespace screen = grindle::screen;
using grindle::sim::testing::Session;
using grindle::sim::testing::SessionOptions;

namespace {

SessionOptions clean_at(int x, int y) {
  SessionOptions o;
  o.window_origin = {x, y};
  o.realism = grindle::sim::Realism::none();
  return o;
}

TEST(Capture, GivesAFrameWhoseGreyPictureIsMadeOncePerPart) {
  Session s(clean_at(100, 50));
  const screen::Capture c = screen::capture(true);
  ASSERT_TRUE(c);
  ASSERT_EQ(c.status, screen::CaptureStatus::ok);
  ASSERT_TRUE(c.frame);
  const cv::Mat expected = s.game().clean_frame();
  EXPECT_EQ(cv::norm(c.frame->bgr(), expected, cv::NORM_INF), 0.0);
  const cv::Rect part(300, 200, 150, 90);
  cv::Mat grey;
  cv::cvtColor(expected(part), grey, cv::COLOR_BGR2GRAY);
  const cv::Mat first = c.frame->grey(part);
  EXPECT_EQ(cv::norm(first, grey, cv::NORM_INF), 0.0);
  EXPECT_EQ(c.frame->grey(part).data, first.data) << "the same pixels, not a new conversion";
  EXPECT_EQ(c.frame->grey(cv::Rect(1200, 700, 200, 200)).size(), cv::Size(80, 20)) << "cut off at the edges";
  // grab() shares the cached frame's pixels within 40 ms.
  EXPECT_EQ(screen::grab().data, c.frame->bgr().data);
}

TEST(Capture, AFrameStillHeldIsNeverWrittenAndAReleasedOneIsReused) {
  Session s({.window_origin = {100, 50}});  // realism: every frame has new noise
  const screen::FramePtr held = screen::capture(true).frame;
  ASSERT_TRUE(held);
  const cv::Mat copy = held->bgr().clone();
  const unsigned char* released = nullptr;
  for (int i = 0; i < 4; ++i) {
    s.advance(std::chrono::milliseconds(50));
    const screen::Capture c = screen::capture(true);
    ASSERT_TRUE(c);
    EXPECT_NE(c.frame->bgr().data, held->bgr().data);
    if (i == 2) released = c.frame->bgr().data;
  }
  EXPECT_EQ(cv::norm(held->bgr(), copy, cv::NORM_INF), 0.0) << "a published frame keeps its pixels";
  // Nobody holds the earlier ones any more: their buffers come back.
  bool reused = false;
  for (int i = 0; i < 4 && !reused; ++i) {
    s.advance(std::chrono::milliseconds(50));
    reused = screen::capture(true).frame->bgr().data == released;
  }
  EXPECT_TRUE(reused);
}

TEST(Capture, ALostWindowIsToldApartFromAFailure) {
  Session s(clean_at(100, 50));
  ASSERT_TRUE(screen::capture(true));
  s.desktop().terminate("D2R.exe");
  EXPECT_FALSE(screen::detect_window_once());
  EXPECT_TRUE(screen::geometry().window_lost);
  const screen::Capture lost = screen::capture(true);
  EXPECT_EQ(lost.status, screen::CaptureStatus::window_lost);
  EXPECT_FALSE(lost);
  EXPECT_FALSE(lost.frame);
  std::vector<cv::Mat> parts;
  EXPECT_EQ(screen::capture_regions({cv::Rect(0, 0, 10, 10)}, parts), screen::CaptureStatus::window_lost);
  // grab() keeps capturing the last rectangle.
  EXPECT_EQ(screen::grab(true).size(), cv::Size(1280, 720));
  // The game comes back: the next detection step ends the loss.
  s.start_game();
  EXPECT_TRUE(screen::detect_window_once());
  EXPECT_FALSE(screen::geometry().window_lost);
  EXPECT_TRUE(screen::capture(true));
}

// A back end whose capture always fails (a lost display, say).
struct FailingDisplay : grindle::platform::Display {
  grindle::platform::Rect virtual_desktop() override { return {0, 0, 800, 600}; }
  std::vector<grindle::platform::Monitor> monitors() override { return {}; }
  bool capture(const grindle::platform::Rect&, grindle::platform::ImageBGRA&) override { return false; }
};
struct FailingBackend : grindle::platform::Backend {
  explicit FailingBackend(grindle::platform::Backend& inner) : inner_(inner) {}
  const char* name() const override { return "failing"; }
  grindle::platform::Display& display() override { return display_; }
  grindle::platform::Keyboard& keyboard() override { return inner_.keyboard(); }
  grindle::platform::Mouse& mouse() override { return inner_.mouse(); }
  grindle::platform::Windows& windows() override { return inner_.windows(); }
  grindle::platform::Processes& processes() override { return inner_.processes(); }
  grindle::platform::Backend& inner_;
  FailingDisplay display_;
};

TEST(Capture, AFailedCaptureIsAnErrorResult) {
  Session s;
  FailingBackend failing(s.backend());
  screen::Screen on_failing(failing, screen::Settings{});
  {
    const grindle::InUse<screen::Screen> in_use(on_failing);
    const screen::Capture c = screen::capture(true);
    EXPECT_EQ(c.status, screen::CaptureStatus::failed);
    EXPECT_FALSE(c.frame);
    std::vector<cv::Mat> parts;
    EXPECT_EQ(screen::capture_regions({cv::Rect(0, 0, 10, 10)}, parts), screen::CaptureStatus::failed);
  }
  EXPECT_TRUE(screen::capture(true));  // the session's screen is in use again
}

TEST(CaptureRegions, GiveTheFramesPixelsOfJustThoseRegions) {
  // The window runs off the desktop's right and bottom edges (1920 x 1080): that part is black.
  Session s(clean_at(1000, 700));
  const cv::Mat expected = screen::capture(true).frame->bgr().clone();
  const std::vector<cv::Rect> regions{{40, 600, 100, 70}, {900, 350, 100, 70}, {1200, 700, 200, 50}, {5000, 0, 5, 5}};
  std::vector<cv::Mat> parts;
  ASSERT_EQ(screen::capture_regions(regions, parts), screen::CaptureStatus::ok);
  ASSERT_EQ(parts.size(), regions.size());
  for (std::size_t i = 0; i < 3; ++i) {
    const cv::Rect inside = regions[i] & cv::Rect(0, 0, 1280, 720);
    ASSERT_EQ(parts[i].size(), inside.size()) << i;
    EXPECT_EQ(cv::norm(parts[i], expected(inside), cv::NORM_INF), 0.0) << i;
  }
  EXPECT_TRUE(parts[3].empty());
  EXPECT_EQ(parts[1].at<cv::Vec3b>(60, 90), cv::Vec3b(0, 0, 0)) << "beyond the desktop";
  // The buffers stay for the next pass.
  const unsigned char* before = parts[0].data;
  ASSERT_EQ(screen::capture_regions(regions, parts), screen::CaptureStatus::ok);
  EXPECT_EQ(parts[0].data, before);
}

TEST(Conversions, AnOddSizeKeepsTheHalfInFractionsAndRoundsDownInIntegers) {
  Session s(clean_at(100, 50));
  screen::configure(screen::Settings{.screen_width = 1281, .screen_height = 721});
  screen::set_window_position(200, 100);
  EXPECT_EQ(screen::convert_screen_to_abs(cv::Point2d(640.5, 360.5)), cv::Point2d(0, 0));
  EXPECT_EQ(screen::convert_abs_to_screen(cv::Point2d(0, 0)), cv::Point2d(640.5, 360.5));
  EXPECT_EQ(screen::convert_abs_to_monitor(cv::Point2d(0.25, 0)), cv::Point2d(840.75, 460.5));
  EXPECT_EQ(screen::convert_screen_to_abs(cv::Point(640, 360)), cv::Point(0, 0));
  EXPECT_EQ(screen::convert_abs_to_screen(cv::Point(0, 0)), cv::Point(640, 360));
}

}  // namespace
