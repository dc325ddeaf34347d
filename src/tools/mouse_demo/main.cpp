// grindle-mouse-demo: finds a window by its title through the platform back end and moves the
// cursor along human curves between points of its client area, so that a person can watch the
// motion. It never clicks.
//
//   grindle-mouse-demo [--title TEXT] [--moves N] [--backend native|x11|sim]
#include <CLI/CLI.hpp>

#include "utils/command_line.h"

#include <iostream>
#include <string>

#include "input/custom_mouse.h"
#include "platform/factory/factory.h"
#include "screen/screen.h"
#include "services/services.h"
#include "utils/random.h"
#include "utils/wait.h"

int main(int argc, char** argv) {
  CLI::App app{"Moves the cursor along human-like curves over a window, so that the motion can be watched; "
               "it never clicks.",
               "grindle-mouse-demo"};
  std::string title = "Diablo II: Resurrected", backend = "native";
  int moves = 10;
  app.add_option("--title", title,
                 "the window: a text or regular expression found anywhere in its title (case as written)")
      ->capture_default_str();
  app.add_option("--moves", moves, "how many moves")->check(CLI::Range(1, 10000))->capture_default_str();
  app.add_option("--backend", backend, "the platform back end")
      ->check(CLI::IsMember({"native", "x11", "sim"}))
      ->capture_default_str();
  if (const auto code = grindle::command_line::parse(app, argc, argv)) return *code;

  try {
    grindle::screen::Settings s;
    s.title_regex = ".*(?:" + title + ").*";
    grindle::Services services({.backend = grindle::platform::create_backend(backend), .screen_settings = s});
    if (!grindle::screen::detect_window_once()) {
      std::cerr << "grindle-mouse-demo: no window whose title contains '" << title << "'. Windows with a title:\n";
      for (const auto& w : grindle::platform::get().windows().list()) {
        if (!w.title.empty()) std::cerr << "  " << w.title << "\n";
      }
      return 1;
    }
    grindle::custom_mouse::set_click_guard(std::nullopt);
    const cv::Rect r = grindle::screen::monitor_roi();
    std::cout << "window client area at " << r.x << ", " << r.y << "\n";
    for (int i = 0; i < moves; ++i) {
      const cv::Point target(static_cast<int>(grindle::random::randint(0, r.width - 1)),
                             static_cast<int>(grindle::random::randint(0, r.height - 1)));
      const cv::Point m = grindle::screen::convert_screen_to_monitor(target);
      grindle::custom_mouse::mouse::move(m, grindle::custom_mouse::Move::absolute, 5, {0.9, 1.1});
      const cv::Point at = grindle::custom_mouse::mouse::get_position();
      std::cout << "moved to " << at.x << ", " << at.y << "\n";
      grindle::wait(std::chrono::milliseconds(400), std::chrono::milliseconds(800));
    }
  } catch (const std::exception& e) {
    std::cerr << "grindle-mouse-demo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
