#include "core/window.h"

#include <gtest/gtest.h>

#include "sim/testing/session.h"

namespace platform = grindle::platform;
using grindle::window::WindowSpec;

namespace {

struct SpecCase {
  std::optional<std::string> title, process;
  std::string window_title, window_process;
  std::uint32_t pid;
  bool match;
};

class SpecMatch : public ::testing::TestWithParam<SpecCase> {};

TEST_P(SpecMatch, MatchesWholeTitleAndProcessName) {
  const SpecCase& c = GetParam();
  platform::WindowInfo w;
  w.title = c.window_title;
  w.process_name = c.window_process;
  w.pid = c.pid;
  EXPECT_EQ((WindowSpec{c.title, c.process}.match(w)), c.match)
      << c.window_title << " / " << c.window_process;
}

const std::string kTitle = "Diablo II: Resurrected";

INSTANTIATE_TEST_SUITE_P(
    Table, SpecMatch,
    ::testing::Values(SpecCase{kTitle, std::nullopt, kTitle, "D2R.exe", 10, true},
                      SpecCase{kTitle, std::nullopt, "  " + kTitle + " ", "", 0, true},
                      SpecCase{kTitle, std::nullopt, kTitle + " - Editor", "", 0, false},
                      SpecCase{std::nullopt, "D2R.exe", "anything at all", "D2R.exe", 10, true},
                      SpecCase{std::nullopt, "D2R.exe", "anything", "notepad.exe", 10, false},
                      SpecCase{std::nullopt, "D2R.exe", "anything", "", 0, true},  // pid 0: unchanged
                      SpecCase{std::nullopt, "D2R", "x", "D2R.exe", 10, false},    // whole name
                      SpecCase{"Diablo.*", "(?i)d2r\\.exe", kTitle, "D2R.exe", 10, true},
                      SpecCase{std::nullopt, std::nullopt, kTitle, "D2R.exe", 10, false},
                      SpecCase{"(unclosed", std::nullopt, kTitle, "D2R.exe", 10, false}));

TEST(Window, SpecText) {
  EXPECT_EQ((WindowSpec{kTitle, std::nullopt}.to_string()),
            "WindowSpec(title_regex='Diablo II: Resurrected', process_name_regex=None)");
}

TEST(Window, FindsTheFirstMatchFrontToBackAndAddsTheOffset) {
  grindle::sim::testing::Session s;
  grindle::sim::SimWindow other;
  other.title = kTitle;
  other.client = {5, 6, 1280, 720};
  other.pid = s.desktop().add_process("notepad.exe");
  // The game's window is behind the newer one: the newer one is found first.
  s.desktop().add_window(other);
  auto p = grindle::window::find_d2r_window(WindowSpec{kTitle, std::nullopt}, {2, 3});
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, (platform::Point{7, 9}));
  // By process: only the game's window has a D2R.exe process.
  p = grindle::window::find_d2r_window(WindowSpec{std::nullopt, "D2R\\.exe"});
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, (platform::Point{320, 180}));
  EXPECT_FALSE(grindle::window::find_d2r_window(WindowSpec{"Nothing", std::nullopt}).has_value());
}

TEST(Window, AlwaysOnTopAndRestoreChangeEveryGameWindow) {
  grindle::sim::testing::Session s;
  testing::internal::CaptureStdout();
  grindle::window::set_d2r_always_on_top();
  EXPECT_TRUE(s.desktop().window(s.window())->topmost);
  grindle::window::restore_d2r_window_visibility();
  EXPECT_FALSE(s.desktop().window(s.window())->topmost);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Set D2R to be always on top\nRestored D2R window visibility\n");
}

}  // namespace
