// Capture of the 1280 x 720 client area: XShm against XGetImage on a private Xvfb, and the
// simulated desktop's capture against the screen module's grab on top of it.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/sim/sim_backend.h"
#include "platform/x11/x11_backend.h"
#include "screen/screen.h"
#include "services/services.h"
#include "sim/core/game.h"
#include "xserver.h"

namespace platform = grindle::platform;

namespace {

platform::Backend* x11_backend() {
  static std::unique_ptr<grindle::testing_x11::XServer> server;
  static std::unique_ptr<platform::Backend> backend;
  if (!backend) {
    server = std::make_unique<grindle::testing_x11::XServer>();
    backend = platform::x11::make_backend(server->display());
  }
  return backend.get();
}

void capture_x11(benchmark::State& state, bool xgetimage) {
  platform::Backend* b = x11_backend();
  platform::x11::force_xgetimage(*b, xgetimage);
  platform::ImageBGRA img;
  for (auto _ : state) {
    if (!b->display().capture({320, 180, 1280, 720}, img)) state.SkipWithError("capture failed");
    benchmark::DoNotOptimize(img.pixels.data());
  }
  state.SetLabel(platform::x11::capture_method(*b));
  platform::x11::force_xgetimage(*b, false);
}

void BM_X11_XShm(benchmark::State& state) { capture_x11(state, false); }
void BM_X11_XGetImage(benchmark::State& state) { capture_x11(state, true); }
BENCHMARK(BM_X11_XShm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X11_XGetImage)->Unit(benchmark::kMillisecond);

struct SimDesktop {
  std::shared_ptr<grindle::sim::Desktop> desktop = std::make_shared<grindle::sim::Desktop>();
  std::unique_ptr<grindle::Services> services;
  SimDesktop() {
    grindle::sim::start_game(*desktop, {});
    services = std::make_unique<grindle::Services>(grindle::ServicesOptions{
        .backend = platform::simbackend::make_backend(desktop), .screen_settings = grindle::screen::Settings{}});
    grindle::screen::detect_window_once();
  }
};

// The raw back-end call: the simulated game draws a frame with realism and the desktop copies it.
void BM_Sim_Capture(benchmark::State& state) {
  static SimDesktop sim;
  platform::ImageBGRA img;
  for (auto _ : state) {
    sim.desktop->capture({320, 180, 1280, 720}, img);
    benchmark::DoNotOptimize(img.pixels.data());
  }
}
// grab(force_new) on the same: the capture plus the conversion to BGR and the cache.
void BM_Sim_Grab(benchmark::State& state) {
  static SimDesktop sim;
  for (auto _ : state) {
    cv::Mat m = grindle::screen::grab(true);
    benchmark::DoNotOptimize(m.data);
  }
}
BENCHMARK(BM_Sim_Capture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sim_Grab)->Unit(benchmark::kMillisecond);

}  // namespace
