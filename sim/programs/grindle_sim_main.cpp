// grindle-sim: the simulated game in its own X11 window titled "Diablo II: Resurrected", so that
// the x11 back end can play it and a person can watch.
//
//   grindle-sim [--seed N] [--screen NAME] [--fps N] [--clean] [--assets DIR] [--list-screens]
#include <CLI/CLI.hpp>

#include "utils/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <opencv2/imgproc.hpp>

#include "platform/x11/x11_viewer.h"
#include "sim/core/game.h"
#include "sim/screens/pictures.h"
#include "utils/clock.h"

namespace x11 = grindle::platform::x11;
namespace sim = grindle::sim;

namespace {

// The forged pictures: the folder given, else ./assets when it holds them, else the build's own.
std::filesystem::path find_assets(const std::string& given) {
  if (!given.empty()) return given;
  if (std::filesystem::exists("assets/forge_keys.txt")) return "assets";
#ifdef GRINDLE_FORGE_ASSETS
  return GRINDLE_FORGE_ASSETS;
#else
  return "assets";
#endif
}

sim::InputEvent to_event(const x11::ViewerEvent& v) {
  sim::InputEvent e;
  e.time = grindle::clock::to_seconds(grindle::clock::now());
  e.pos = v.pos;
  switch (v.kind) {
    case x11::ViewerEvent::Kind::key_down: e.kind = sim::InputEvent::Kind::key_down; break;
    case x11::ViewerEvent::Kind::key_up: e.kind = sim::InputEvent::Kind::key_up; break;
    case x11::ViewerEvent::Kind::button_down: e.kind = sim::InputEvent::Kind::button_down; break;
    case x11::ViewerEvent::Kind::button_up: e.kind = sim::InputEvent::Kind::button_up; break;
    case x11::ViewerEvent::Kind::wheel: e.kind = sim::InputEvent::Kind::wheel; break;
    default: e.kind = sim::InputEvent::Kind::mouse_move; break;
  }
  e.key = v.key;
  e.button = v.button;
  e.notches = v.notches;
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Shows the simulated game in an X window titled \"Diablo II: Resurrected\", so that the x11 back end "
               "can play it and a person can watch.",
               "grindle-sim"};
  sim::GameOptions options;
  double fps = 30;
  bool clean = false, list_screens = false;
  std::string assets;
  app.add_option("--seed", options.seed, "the seed of the game's random numbers")->capture_default_str();
  app.add_option("--screen", options.start_screen, "the screen to start on (see --list-screens)");
  app.add_option("--fps", fps, "frames per second")->check(CLI::Range(1.0, 240.0))->capture_default_str();
  app.add_flag("--clean", clean, "no brightness jitter, noise or blur");
  app.add_option("--assets", assets,
                 "the forged pictures (grindle-forge --out DIR writes DIR/assets); default: ./assets when it "
                 "holds them, else the build's forge-work/assets")
      ->check(CLI::ExistingDirectory);
  app.add_flag("--list-screens", list_screens, "print the names of the screens and end");
  if (const auto code = grindle::command_line::parse(app, argc, argv)) return *code;
  if (clean) options.realism = sim::Realism::none();
  const auto folder = find_assets(assets);
  if (!std::filesystem::exists(folder / "forge_keys.txt")) {
    std::cerr << "grindle-sim: no forged pictures in " << folder.string()
              << " (run grindle-forge --out DIR and pass --assets DIR/assets)\n";
    return 1;
  }
  sim::pictures::set_assets_dir(folder);
  if (list_screens || !options.start_screen.empty()) {
    sim::GameOptions probe = options;
    probe.start_screen.clear();
    const auto names = sim::Game(probe).screen_names();
    if (list_screens) {
      for (const auto& n : names) std::cout << n << "\n";
      return 0;
    }
    if (std::find(names.begin(), names.end(), options.start_screen) == names.end()) {
      std::cerr << "grindle-sim: no screen '" << options.start_screen << "'; the screens are:\n";
      for (const auto& n : names) std::cerr << "  " << n << "\n";
      return 2;
    }
  }
  try {
    sim::Game game(options);
    x11::Viewer viewer("Diablo II: Resurrected", sim::kGameWidth, sim::kGameHeight);
    grindle::platform::ImageBGRA out;
    out.resize(sim::kGameWidth, sim::kGameHeight);
    const grindle::clock::Duration period = grindle::clock::seconds(1.0 / fps);
    grindle::clock::TimePoint next_frame = grindle::clock::now();
    while (true) {
      for (const auto& v : viewer.poll()) {
        if (v.kind == x11::ViewerEvent::Kind::closed) return 0;
        if (v.kind == x11::ViewerEvent::Kind::exposed) continue;
        if ((v.kind == x11::ViewerEvent::Kind::key_down || v.kind == x11::ViewerEvent::Kind::key_up) && v.key.empty())
          continue;
        game.on_input(to_event(v), v.pos);
      }
      if (grindle::clock::now() >= next_frame) {
        cv::Mat frame = game.frame();
        cv::Mat bgra(out.height, out.width, CV_8UC4, out.pixels.data(), static_cast<std::size_t>(out.stride));
        cv::cvtColor(frame, bgra, cv::COLOR_BGR2BGRA);
        viewer.present(out);
        next_frame += period;
        if (next_frame < grindle::clock::now()) next_frame = grindle::clock::now() + period;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_frame - grindle::clock::now());
      viewer.wait(left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0);
    }
  } catch (const std::exception& e) {
    std::cerr << "grindle-sim: " << e.what() << "\n";
    return 1;
  }
}
