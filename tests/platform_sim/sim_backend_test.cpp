#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "platform/factory/factory.h"
#include "platform/sim/sim_backend.h"
#include "sim/core/game.h"
#include "sim/testing/session.h"

using namespace std::chrono_literals;
namespace platform = grindle::platform;
namespace sim = grindle::sim;
using sim::InputEvent;
using sim::testing::Session;

namespace {

TEST(SimBackend, FactoryGivesADesktopWithTheGameWindowAndProcess) {
  auto b = platform::create_backend("sim");
  EXPECT_STREQ(b->name(), "sim");
  EXPECT_EQ(b->display().virtual_desktop(), (platform::Rect{0, 0, 1920, 1080}));
  auto windows = b->windows().list();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].title, "Diablo II: Resurrected");
  EXPECT_EQ(windows[0].process_name, "D2R.exe");
  EXPECT_EQ(windows[0].client, (platform::Rect{320, 180, 1280, 720}));
  EXPECT_TRUE(b->processes().exists("d2r.EXE"));
  EXPECT_EQ(b->processes().terminate("D2R.exe"), 1);
  EXPECT_TRUE(b->windows().list().empty());
  EXPECT_TRUE(b->processes().start("C:/Games/Diablo II Resurrected/D2R.exe", {"-uid", "osi"}));
  EXPECT_EQ(b->windows().list().size(), 1u);
  EXPECT_FALSE(b->processes().start("C:/nothing/here.exe", {}));
  EXPECT_THROW(platform::create_backend("bogus"), std::runtime_error);
}

TEST(SimBackend, InputIsRecordedWithClockTimeAndReachesTheGame) {
  Session s;
  auto& kb = platform::get().keyboard();
  auto& mouse = platform::get().mouse();
  s.advance(1.5s);
  EXPECT_TRUE(kb.send("shift + f1"));
  mouse.move_to({960, 540});
  mouse.press(platform::Button::right);
  s.advance(0.25s);
  mouse.release(platform::Button::right);
  EXPECT_FALSE(kb.send("shift + nokey"));

  std::vector<std::string> got;
  for (const InputEvent& e : s.events()) got.push_back(sim::to_string(e));
  const std::vector<std::string> want = {
      "1.500 key_down shift (960, 540)",  "1.500 key_down f1 (960, 540)",  "1.500 key_up f1 (960, 540)",
      "1.500 key_up shift (960, 540)",    "1.500 mouse_move (960, 540)",   "1.500 button_down right (960, 540)",
      "1.750 button_up right (960, 540)"};
  EXPECT_EQ(got, want);
  s.game().with_state([](sim::State& st) {
    EXPECT_EQ(st.last_key, "f1");
    EXPECT_TRUE(st.keys_down.empty());
    EXPECT_EQ(st.cursor, (platform::Point{640, 360}));
    EXPECT_TRUE(st.cursor_inside);
  });
}

TEST(SimBackend, WriteTypesShiftedCharactersAndPassesOthersAsText) {
  Session s;
  ASSERT_TRUE(platform::get().keyboard().write("A?\xC3\xA9"));
  std::vector<std::string> keys;
  for (const InputEvent& e : s.events())
    keys.push_back(std::string(sim::kind_name(e.kind)) + ":" + (e.kind == InputEvent::Kind::text ? e.text : e.key));
  const std::vector<std::string> want = {"key_down:shift", "key_down:a", "key_up:a", "key_up:shift",
                                         "key_down:shift", "key_down:/", "key_up:/", "key_up:shift",
                                         "text:\xC3\xA9"};
  EXPECT_EQ(keys, want);
}

TEST(SimBackend, CursorStaysOnTheDesktopAndTheTestCardShowsIt) {
  sim::testing::SessionOptions o;
  o.realism = sim::Realism::none();
  Session s(o);
  auto& mouse = platform::get().mouse();
  mouse.move_to({-50, 5000});
  EXPECT_EQ(mouse.position(), (platform::Point{0, 1079}));
  mouse.move_to({320 + 700, 180 + 600});
  cv::Mat f = s.game().clean_frame();
  EXPECT_EQ(f.at<cv::Vec3b>(600, 700), cv::Vec3b(0, 0, 255)) << "red cross at the cursor";
}

TEST(SimBackend, HotkeysFireOnTheirOwnThreadAndDuplicatesAreRefused) {
  Session s;
  auto& kb = platform::get().keyboard();
  std::atomic<int> fired{0};
  std::thread::id where;
  auto id = kb.add_hotkey("F11", [&] {
    where = std::this_thread::get_id();
    ++fired;
  });
  ASSERT_TRUE(id.has_value());
  EXPECT_FALSE(kb.add_hotkey("f11", [] {}).has_value());
  EXPECT_FALSE(kb.add_hotkey("f99", [] {}).has_value());
  EXPECT_TRUE(s.fire_hotkey("f11"));
  EXPECT_EQ(fired.load(), 1);
  EXPECT_NE(where, std::this_thread::get_id());
  EXPECT_FALSE(s.fire_hotkey("f12"));
  kb.remove_hotkey(*id);
  EXPECT_FALSE(s.fire_hotkey("f11"));
}

TEST(SimBackend, TopmostReordersWindowsFrontToBack) {
  Session s;
  auto& d = s.desktop();
  sim::SimWindow other;
  other.title = "Editor";
  other.client = {0, 0, 800, 600};
  auto h = d.add_window(other);
  ASSERT_EQ(platform::get().windows().list().front().handle, h);
  ASSERT_TRUE(platform::get().windows().set_topmost(s.window(), true));
  EXPECT_EQ(platform::get().windows().list().front().handle, s.window());
  d.add_window(other);  // a new normal window stays behind the topmost one
  EXPECT_EQ(platform::get().windows().list().front().handle, s.window());
  ASSERT_TRUE(platform::get().windows().set_topmost(s.window(), false));
  EXPECT_FALSE(d.window(s.window())->topmost);
  auto newest = d.add_window(other);  // no longer topmost: a new window comes in front of it
  EXPECT_EQ(platform::get().windows().list().front().handle, newest);
}

TEST(SimBackend, RealismIsDeterministicForASeedAndKeepsFramesClose) {
  sim::GameOptions o;
  o.seed = 7;
  sim::Game a(o), b(o);
  cv::Mat fa = a.frame(), fb = b.frame();
  EXPECT_EQ(cv::norm(fa, fb, cv::NORM_INF), 0.0);
  cv::Mat clean = a.clean_frame();
  const double mean_diff = cv::norm(fa, clean, cv::NORM_L1) / double(clean.total() * 3);
  EXPECT_GT(mean_diff, 0.5);
  EXPECT_LT(mean_diff, 12.0);
  o.seed = 8;
  sim::Game c(o);
  EXPECT_GT(cv::norm(c.frame(), fa, cv::NORM_INF), 0.0);
  EXPECT_THROW(a.set_screen("no_such_screen"), std::invalid_argument);
}

}  // namespace

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "screen/screen.h"
#include "utils/clock.h"

namespace {
TEST(SimBackend, FrameRecorderKeepsTheLastCapturesAndSavesThemWithTheEvents) {
  sim::testing::SessionOptions o;
  o.record_frames = 2;
  Session s(o);
  for (int i = 0; i < 3; ++i) {
    platform::get().keyboard().send("f" + std::to_string(i + 1));
    grindle::screen::grab(true);
    s.advance(0.1s);
  }
  auto frames = s.desktop().recorded_frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_NEAR(frames[0].time, 0.1, 1e-9);
  EXPECT_NEAR(frames[1].time, 0.2, 1e-9);
  EXPECT_EQ(frames[1].bgra.size(), cv::Size(1280, 720));
  const auto dir = std::filesystem::temp_directory_path() / ("grindle-rec-" + std::to_string(::getpid()));
  auto files = s.save_recording(dir.string());
  EXPECT_EQ(files.size(), 3u);
  std::ifstream ev(dir / "events.txt");
  std::string first;
  std::getline(ev, first);
  EXPECT_EQ(first, "0.000 key_down f1 (960, 540)");
  std::filesystem::remove_all(dir);
}
}  // namespace

namespace {
TEST(SimBackend, SlowFramesAndDroppedInputOnDemand) {
  Session s;
  s.desktop().set_capture_delay(0.25);
  const auto t0 = grindle::clock::now();
  grindle::screen::grab(true);
  EXPECT_NEAR((grindle::clock::now() - t0).count(), 0.25, 1e-9);
  s.desktop().set_capture_delay(0);
  s.desktop().set_drop_input(true);
  platform::get().keyboard().send("esc");
  EXPECT_TRUE(s.saw_key_down("esc")) << "recorded";
  EXPECT_EQ(s.game().with_state([](sim::State& st) { return st.last_key; }), "") << "but not delivered";
}
}  // namespace
