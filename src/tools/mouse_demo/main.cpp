// grindle-mouse-demo: finds a window by its title (a regular expression over the whole title)
// through the platform back end and moves the cursor along human curves between points of its
// client area, so that a person can watch the motion. It never clicks.
//
//   grindle-mouse-demo [--title REGEX] [--moves N] [--backend native|x11|sim]
#include <cstdlib>
#include <iostream>
#include <string>

#include "input/custom_mouse.h"
#include "platform/factory/factory.h"
#include "screen/screen.h"
#include "services/services.h"
#include "utils/random.h"
#include "utils/wait.h"

int main(int argc, char** argv) {
  std::string title = "Diablo II: Resurrected", backend = "native";
  int moves = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const std::string v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--title" && i + 1 < argc) {
      title = v;
      ++i;
    } else if (a == "--moves" && i + 1 < argc) {
      moves = std::atoi(v.c_str());
      ++i;
    } else if (a == "--backend" && i + 1 < argc) {
      backend = v;
      ++i;
    } else {
      std::cerr << "usage: grindle-mouse-demo [--title REGEX] [--moves N] [--backend native|x11|sim]\n";
      return 2;
    }
  }
  try {
    grindle::screen::Settings s;
    s.title_regex = title;
    grindle::Services services({.backend = grindle::platform::create_backend(backend), .screen_settings = s});
    if (!grindle::screen::detect_window_once()) {
      std::cerr << "no window whose title matches '" << title << "'\n";
      return 1;
    }
    grindle::custom_mouse::set_click_guard(std::nullopt);
    const cv::Rect r = grindle::screen::monitor_roi();
    std::cout << "window client area at " << r.x << ", " << r.y << "\n";
    for (int i = 0; i < moves; ++i) {
      const cv::Point target(static_cast<int>(grindle::random::randint(0, r.width - 1)),
                             static_cast<int>(grindle::random::randint(0, r.height - 1)));
      const cv::Point m = grindle::screen::convert_screen_to_monitor(target);
      grindle::custom_mouse::mouse::move(m, true, 5, {0.9, 1.1});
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
