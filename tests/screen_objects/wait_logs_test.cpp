// What the waits write to the log, against the simulated game: their lines verbatim at debug
// level, and the "Waiting ..." and "... not found / still found / unchanged" lines left out when
// the caller asks for quiet (the outcome lines of search_and_wait are written all the same).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "utils/logger.h"
#include "forged_workdir.h"
#include "screen/screen.h"
#include "screen/template_finder.h"
#include "screen/ui_manager.h"
#include "sim/testing/session.h"
#include "test_folder.h"

namespace ui = grindle::ui_manager;
namespace so = grindle::ui_manager::ScreenObjects;
namespace tf = grindle::template_finder;
namespace sim = grindle::sim;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ForgedWorkdir);

// The lines logged while `run` ran.
std::vector<std::string> lines_of(const std::function<void()>& run) {
  grindle::logger::debug("-- start of the lines under test --");  // sets the logger up before the offset is taken
  const std::size_t start = grindle::test::read_log().size();
  run();
  std::istringstream in(grindle::test::read_log().substr(start));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// True when one of the lines is `message` at debug level (the level name padded to 10).
bool has_debug(const std::vector<std::string>& lines, const std::string& message) {
  const std::string formatted = grindle::logger::format_line(grindle::logger::Level::debug, message, 0);
  const std::string tail = formatted.substr(formatted.find("] "));
  for (const auto& l : lines)
    if (l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0) return true;
  return false;
}

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(WaitLogs, SearchAndWaitSaysWhatItWaitedForAndWhatItFound) {
  sim::testing::Session s({.screen = "in_game"});
  tf::TemplateMatch found;
  auto lines = lines_of([&] { found = tf::search_and_wait("GAMEBAR_ANCHOR", {.roi = cv::Rect(600, 640, 80, 60)}, 2.0); });
  ASSERT_TRUE(found.valid);
  EXPECT_TRUE(has_debug(lines, "Waiting for templates: GAMEBAR_ANCHOR"));
  // One decimal of the score in per cent, e.g. "Found match: PLAY_BTN (85.3% confidence)".
  EXPECT_TRUE(has_debug(lines, fmt::format("Found match: GAMEBAR_ANCHOR ({:.1f}% confidence)", found.score * 100)));
  EXPECT_FALSE(mentions(lines, "Could not find desired templates"));

  lines = lines_of([] { EXPECT_FALSE(tf::search_and_wait({"YOU_HAVE_DIED", "LOADING"}, {}, 0.3).valid); });
  EXPECT_TRUE(has_debug(lines, "Waiting for templates: ['YOU_HAVE_DIED', 'LOADING']"));
  EXPECT_TRUE(has_debug(lines, "Could not find desired templates"));
  EXPECT_FALSE(mentions(lines, "Found match"));

  // Quiet: no "Waiting ..." line, but the outcome is logged even so.
  lines = lines_of([] { (void)tf::search_and_wait("YOU_HAVE_DIED", {}, 0.3, true); });
  EXPECT_FALSE(mentions(lines, "Waiting for templates"));
  EXPECT_TRUE(has_debug(lines, "Could not find desired templates"));
}

TEST(WaitLogs, ScreenObjectWaitsNameTheReferenceAndTheTimeout) {
  struct Row {
    const char* what;
    std::function<bool(bool quiet)> wait;  // true when the wait succeeded
    std::string line;                      // logged when it did not, unless quiet
  };
  sim::testing::Session s({.screen = "in_game", .realism = sim::Realism::none()});
  const cv::Mat still = grindle::screen::grab(true).clone();
  const std::vector<Row> rows{
      {"visible, one key", [](bool q) { return ui::wait_until_visible(so::YouHaveDied, 0.5, q).valid; },
       "YOU_HAVE_DIED not found after 0.5 seconds"},
      {"visible, a list", [](bool q) { return ui::wait_until_visible(so::SaveAndExit, 1, q).valid; },
       "['SAVE_AND_EXIT_NO_HIGHLIGHT', 'SAVE_AND_EXIT_HIGHLIGHT'] not found after 1 seconds"},
      {"hidden", [](bool q) { return ui::wait_until_hidden(so::InGame, 0.5, q); },
       "['GAMEBAR_ANCHOR', 'GAMEBAR_ANCHOR_DARK'] still found after 0.5 seconds"},
      {"update in a region", [&](bool q) { return ui::wait_for_update(still, cv::Rect(1214, 70, 52, 52), 0.5, q); },
       "ROI: '[1214, 70, 52, 52]' unchanged after 0.5 seconds"},
      {"update of the whole image", [&](bool q) { return ui::wait_for_update(still, std::nullopt, 0.5, q); },
       "ROI: 'None' unchanged after 0.5 seconds"},
  };
  for (const Row& r : rows) {
    auto lines = lines_of([&] { EXPECT_FALSE(r.wait(false)) << r.what; });
    EXPECT_TRUE(has_debug(lines, r.line)) << r.what;
    lines = lines_of([&] { EXPECT_FALSE(r.wait(true)) << r.what; });
    EXPECT_FALSE(mentions(lines, r.line)) << r.what;
  }
  // A wait that succeeds says nothing.
  const auto lines = lines_of([] { EXPECT_TRUE(ui::wait_until_visible(so::InGame, 0.5).valid); });
  EXPECT_FALSE(mentions(lines, "not found after"));
}
