// grindle-sim: the simulated game in its own X11 window titled "Diablo II: Resurrected", so that
// the x11 back end can play it and a person can watch.
//
//   grindle-sim [--seed N] [--screen NAME] [--fps N] [--clean]
#include <cstdlib>
#include <iostream>
#include <string>

#include <opencv2/imgproc.hpp>

#include "platform/x11/x11_viewer.h"
#include "sim/core/game.h"
#include "utils/clock.h"

namespace x11 = grindle::platform::x11;
namespace sim = grindle::sim;

namespace {

int usage() {
  std::cerr << "usage: grindle-sim [--seed N] [--screen NAME] [--fps N] [--clean]\n";
  return 2;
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
  sim::GameOptions options;
  double fps = 30;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--seed") {
      options.seed = std::strtoull(next().c_str(), nullptr, 10);
    } else if (a == "--screen") {
      options.start_screen = next();
    } else if (a == "--fps") {
      fps = std::atof(next().c_str());
      if (!(fps > 0 && fps <= 240)) return usage();
    } else if (a == "--clean") {
      options.realism = sim::Realism::none();
    } else {
      return usage();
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
