// One health-monitor pass against the bare calls it stands on, on a private Xvfb showing a frame
// of the simulated game in a fight (life, mana and the mercenary low, a full belt): the pass
// (a fresh capture into a frame, the in-game, mercenary and panel checks, the three readings and
// the decisions) against one raw XShm capture plus the means of the three regions it reads.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <filesystem>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "core/config.h"
#include "health/health_manager.h"
#include "health/readings.h"
#include "platform/platform.h"
#include "platform/x11/x11_backend.h"
#include "ratio_reporter.h"
#include "screen/screen.h"
#include "services/services.h"
#include "sim/core/game.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/pictures.h"
#include "sim/screens/vitals.h"
#include "utils/logger.h"
#include "xserver.h"
#include "utils/paths.h"

namespace platform = grindle::platform;
namespace screen = grindle::screen;
namespace sim = grindle::sim;

namespace {

const platform::Rect kClient{320, 180, 1280, 720};

grindle::testing_x11::XServer& server() {
  static grindle::testing_x11::XServer s;
  return s;
}

// Paints a frame of the simulated game (life 0.7, mana 0.8, mercenary 0.9: above every
// threshold, so the pass decides but presses nothing) on the root window at kClient.
void show_game_frame() {
  sim::Game game(sim::GameOptions{.seed = 1, .realism = {}, .start_screen = "in_game"});
  game.with_state([](sim::State& s) {
    auto& v = s.get<sim::InGameView>();
    v.life = 0.7;
    v.mana = 0.8;
    v.merc_life = 0.9;
    return 0;
  });
  cv::Mat bgr = game.frame(), bgra;
  cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
  ::Display* dpy = XOpenDisplay(server().display().c_str());
  if (!dpy) throw std::runtime_error("no X display");
  const int scr = DefaultScreen(dpy);
  XImage* img = XCreateImage(dpy, DefaultVisual(dpy, scr), static_cast<unsigned>(DefaultDepth(dpy, scr)), ZPixmap, 0,
                             reinterpret_cast<char*>(bgra.data), static_cast<unsigned>(bgra.cols),
                             static_cast<unsigned>(bgra.rows), 32, static_cast<int>(bgra.step));
  XPutImage(dpy, DefaultRootWindow(dpy), DefaultGC(dpy, scr), img, 0, 0, kClient.x, kClient.y,
            static_cast<unsigned>(bgra.cols), static_cast<unsigned>(bgra.rows));
  XSync(dpy, False);
  img->data = nullptr;  // the pixels belong to bgra
  XDestroyImage(img);
  XCloseDisplay(dpy);
}

// The program's services over the x11 back end, with the screen module's window at kClient.
std::unique_ptr<grindle::Services>& services() {
  static std::unique_ptr<grindle::Services> s;
  return s;
}
void install_x11() {
  if (services()) return;
  show_game_frame();
  services() = std::make_unique<grindle::Services>(grindle::ServicesOptions{
      .backend = platform::x11::make_backend(server().display()), .screen_settings = screen::Settings{}});
  screen::set_window_position(kClient.x, kClient.y);
}

// XShmGetImage of the client area into a segment of our own: the least a capture can cost.
struct BareShm {
  ::Display* dpy = nullptr;
  XImage* img = nullptr;
  XShmSegmentInfo info{};
  BareShm() {
    dpy = XOpenDisplay(server().display().c_str());
    if (!dpy) throw std::runtime_error("no X display");
    const int scr = DefaultScreen(dpy);
    img = XShmCreateImage(dpy, DefaultVisual(dpy, scr), static_cast<unsigned>(DefaultDepth(dpy, scr)), ZPixmap,
                          nullptr, &info, static_cast<unsigned>(kClient.width), static_cast<unsigned>(kClient.height));
    info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img->bytes_per_line) * img->height, IPC_CREAT | 0600);
    info.shmaddr = img->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(dpy, &info);
    XSync(dpy, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
  }
  void grab() { XShmGetImage(dpy, DefaultRootWindow(dpy), img, kClient.x, kClient.y, AllPlanes); }
  cv::Mat pixels() const { return cv::Mat(kClient.height, kClient.width, CV_8UC4, img->data, static_cast<std::size_t>(img->bytes_per_line)); }
};
BareShm& bare() {
  install_x11();
  static BareShm b;
  return b;
}

// The bare pass: the raw capture and the means of the life slice, the mana slice and the
// mercenary's bar row, read in place.
void BM_Bare_CaptureAndRegionMeans(benchmark::State& state) {
  const auto cfg = grindle::config::current();
  auto rect = [&](const char* name) {
    const auto& r = cfg->ui_roi.at(name);
    return cv::Rect(r.x, r.y, r.width, r.height);
  };
  const cv::Rect life = rect("health_slice"), mana = rect("mana_slice");
  const cv::Rect merc(cfg->ui_pos.at("merc_health_left"), cfg->ui_pos.at("merc_health_top"),
                      cfg->ui_pos.at("merc_health_width"), 1);
  BareShm& shm = bare();
  double sum = 0;
  for (auto _ : state) {
    shm.grab();
    const cv::Mat px = shm.pixels();
    sum = cv::mean(px(life))[2] + cv::mean(px(mana))[0] + cv::mean(px(merc))[1];
    benchmark::DoNotOptimize(sum);
  }
}

void BM_MonitorPass(benchmark::State& state) {
  install_x11();
  grindle::health::HealthManager monitor;
  for (auto _ : state) {
    const screen::Capture c = screen::capture(true);
    if (!c) {
      state.SkipWithError("capture failed");
      break;
    }
    monitor.pass(*c.frame);
  }
  // The frame is the game's: the readings see the values painted.
  const screen::Capture c = screen::capture(true);
  state.counters["life"] = grindle::health::get_health(c.frame->bgr());
  state.counters["merc"] = grindle::health::get_merc_health(c.frame->bgr());
}

// The parts of the pass: the fresh capture into a frame alone, and the pass's checks and
// readings on an already captured frame (a new frame object each time, so its grey picture is
// made again as in the monitor).
void BM_CaptureIntoFrame(benchmark::State& state) {
  install_x11();
  for (auto _ : state) {
    const screen::Capture c = screen::capture(true);
    if (!c) {
      state.SkipWithError("capture failed");
      break;
    }
    benchmark::DoNotOptimize(c.frame->bgr().data);
  }
}
void BM_PassOnCapturedPixels(benchmark::State& state) {
  install_x11();
  const cv::Mat pixels = screen::capture(true).frame->bgr().clone();
  grindle::health::HealthManager monitor;
  for (auto _ : state) {
    const screen::Frame frame(pixels);
    monitor.pass(frame);
  }
}

BENCHMARK(BM_CaptureIntoFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_PassOnCapturedPixels)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Bare_CaptureAndRegionMeans)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_MonitorPass)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // The forged folder is the base folder: the template store and the simulated game's pictures read
  // assets/ below it.
  const grindle::paths::BaseFolder base(GRINDLE_FORGE_DIR);
  grindle::config::Config::set_config_dir((fs::path(GRINDLE_FORGE_DIR) / "config").string());
  sim::pictures::set_assets_dir("assets");
  grindle::logger::init(grindle::logger::Level::warning);
  benchmark::Initialize(&argc, argv);
  grindle::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nagainst one raw capture and the three region means (goal: the pass under 3 ms):\n");
  reporter.ratio("health monitor pass", "BM_MonitorPass", "BM_Bare_CaptureAndRegionMeans");
  reporter.ratio("  of which the capture into a frame", "BM_CaptureIntoFrame", "BM_Bare_CaptureAndRegionMeans");
  reporter.ratio("  of which checks, readings, decisions", "BM_PassOnCapturedPixels", "BM_Bare_CaptureAndRegionMeans");
  if (const auto f = reporter.figure("BM_MonitorPass"))
    std::printf("  %-44s %8.3f ms  (%s)\n", "health monitor pass, time", f->ns / 1e6, f->ns < 3e6 ? "goal < 3 ms met" : "goal < 3 ms MISSED");
  benchmark::Shutdown();
  // The back end's X connection closes before the private X server goes away with the other
  // statics; the other way round its I/O-error handler ends the program with code 1.
  services().reset();
  return 0;
}
