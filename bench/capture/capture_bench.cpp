// Capture of the 1280 x 720 client area on a private Xvfb: the bare XShm calls (the floor), the
// back end's capture, the screen module's frame, and a health-monitor pass (a capture and the
// means of two 100 x 70 regions) against the same on the bare calls. Also the simulated
// desktop's capture under the screen module. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <memory>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "platform/platform.h"
#include "platform/sim/sim_backend.h"
#include "platform/x11/x11_backend.h"
#include "ratio_reporter.h"
#include "screen/screen.h"
#include "services/services.h"
#include "sim/core/game.h"
#include "xserver.h"

namespace platform = grindle::platform;
namespace screen = grindle::screen;

namespace {

const platform::Rect kClient{320, 180, 1280, 720};
// The two regions a health pass looks at (life and mana globes).
const cv::Rect kLife(30, 630, 100, 70), kMana(1150, 630, 100, 70);

grindle::testing_x11::XServer& server() {
  static grindle::testing_x11::XServer s;
  return s;
}

// The program's services of the moment: over the x11 back end or over the simulated desktop.
std::unique_ptr<grindle::Services>& services() {
  static std::unique_ptr<grindle::Services> s;
  return s;
}
void use_backend(std::unique_ptr<platform::Backend> backend) {
  services().reset();  // the previous back end and its screen go first
  services() = std::make_unique<grindle::Services>(
      grindle::ServicesOptions{.backend = std::move(backend), .screen_settings = screen::Settings{}});
}

// The x11 back end as the program's back end, with the screen module's window at kClient.
platform::Backend& install_x11() {
  if (!platform::has_backend() || std::string(platform::get().name()) != "x11") {
    use_backend(platform::x11::make_backend(server().display()));
    screen::set_window_position(kClient.x, kClient.y);
  }
  return platform::get();
}

// XShmGetImage into a segment of our own: the least a capture can cost.
struct BareShm {
  ::Display* dpy = nullptr;
  XImage* img = nullptr;
  XShmSegmentInfo info{};
  BareShm() {
    dpy = XOpenDisplay(server().display().c_str());
    if (!dpy) throw std::runtime_error("no X display");
    const int scr = DefaultScreen(dpy);
    img = XShmCreateImage(dpy, DefaultVisual(dpy, scr), static_cast<unsigned>(DefaultDepth(dpy, scr)), ZPixmap,
                          nullptr, &info, kClient.width, kClient.height);
    info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img->bytes_per_line) * static_cast<std::size_t>(img->height),
                        IPC_CREAT | 0600);
    info.shmaddr = img->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(dpy, &info);
    XSync(dpy, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
  }
  ~BareShm() {
    XShmDetach(dpy, &info);
    XSync(dpy, False);
    shmdt(info.shmaddr);
    img->data = nullptr;
    XDestroyImage(img);
    XCloseDisplay(dpy);
  }
  void grab() { XShmGetImage(dpy, DefaultRootWindow(dpy), img, kClient.x, kClient.y, AllPlanes); }
  cv::Mat pixels() const { return cv::Mat(img->height, img->width, CV_8UC4, img->data, static_cast<std::size_t>(img->bytes_per_line)); }
};

BareShm& bare() {
  static BareShm b;
  return b;
}

// The bare request alone, and with the one copy a usable picture needs (BGRX -> BGR into a buffer
// kept between calls, what every capture of a frame must do at least).
void BM_Bare_XShm(benchmark::State& state) {
  for (auto _ : state) {
    bare().grab();
    benchmark::DoNotOptimize(bare().img->data);
  }
}
void BM_Bare_XShmCopy(benchmark::State& state) {
  cv::Mat bgr(kClient.height, kClient.width, CV_8UC3);
  for (auto _ : state) {
    bare().grab();
    cv::cvtColor(bare().pixels(), bgr, cv::COLOR_BGRA2BGR);
    benchmark::DoNotOptimize(bgr.data);
  }
}
// The bare health pass: the request and the means of the two regions read in place.
void BM_Bare_HealthPass(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) {
    bare().grab();
    const cv::Mat px = bare().pixels();
    sum = cv::mean(px(kLife))[2] + cv::mean(px(kMana))[0];
    benchmark::DoNotOptimize(sum);
  }
}

void BM_Backend_Capture(benchmark::State& state) {
  platform::Backend& b = install_x11();
  platform::ImageBGRA img;
  for (auto _ : state) {
    if (!b.display().capture(kClient, img)) state.SkipWithError("capture failed");
    benchmark::DoNotOptimize(img.pixels.data());
  }
  state.SetLabel(platform::x11::capture_method(b));
}

void BM_Screen_Capture(benchmark::State& state) {
  install_x11();
  for (auto _ : state) {
    const screen::Capture c = screen::capture(true);
    if (!c) state.SkipWithError("capture failed");
    benchmark::DoNotOptimize(c.frame->bgr().data);
  }
}

// A health pass on the screen module: the two regions alone, or a whole frame then its regions.
void BM_Screen_HealthPass(benchmark::State& state) {
  install_x11();
  std::vector<cv::Mat> parts;
  const std::vector<cv::Rect> regions{kLife, kMana};
  double sum = 0;
  for (auto _ : state) {
    if (screen::capture_regions(regions, parts) != screen::CaptureStatus::ok) state.SkipWithError("capture failed");
    sum = cv::mean(parts[0])[2] + cv::mean(parts[1])[0];
    benchmark::DoNotOptimize(sum);
  }
}
void BM_Screen_HealthPassOnFrame(benchmark::State& state) {
  install_x11();
  double sum = 0;
  for (auto _ : state) {
    const screen::Capture c = screen::capture(true);
    if (!c) state.SkipWithError("capture failed");
    sum = cv::mean(c.frame->bgr()(kLife))[2] + cv::mean(c.frame->bgr()(kMana))[0];
    benchmark::DoNotOptimize(sum);
  }
}

void BM_Backend_CaptureXGetImage(benchmark::State& state) {
  platform::Backend& b = install_x11();
  platform::x11::force_xgetimage(b, true);
  platform::ImageBGRA img;
  for (auto _ : state) {
    if (!b.display().capture(kClient, img)) state.SkipWithError("capture failed");
    benchmark::DoNotOptimize(img.pixels.data());
  }
  state.SetLabel(platform::x11::capture_method(b));
  platform::x11::force_xgetimage(b, false);
}

BENCHMARK(BM_Bare_XShm)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Bare_XShmCopy)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Backend_Capture)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Screen_Capture)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Bare_HealthPass)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Screen_HealthPass)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Screen_HealthPassOnFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Backend_CaptureXGetImage)->Unit(benchmark::kMillisecond);

struct SimDesktop {
  std::shared_ptr<grindle::sim::Desktop> desktop = std::make_shared<grindle::sim::Desktop>();
  SimDesktop() {
    grindle::sim::start_game(*desktop, {});
    install();
  }
  void install() {
    use_backend(platform::simbackend::make_backend(desktop));
    screen::detect_window_once();
  }
};
SimDesktop& sim() {
  static SimDesktop s;
  if (std::string(platform::get().name()) != "sim") s.install();
  return s;
}

// The simulated game draws a frame with realism and the desktop copies it; the screen module's
// capture on top of that.
void BM_Sim_Capture(benchmark::State& state) {
  SimDesktop& s = sim();
  platform::ImageBGRA img;
  for (auto _ : state) {
    s.desktop->capture(kClient, img);
    benchmark::DoNotOptimize(img.pixels.data());
  }
}
void BM_Sim_ScreenCapture(benchmark::State& state) {
  sim();
  for (auto _ : state) {
    const screen::Capture c = screen::capture(true);
    if (!c) state.SkipWithError("capture failed");
    benchmark::DoNotOptimize(c.frame->bgr().data);
  }
}
BENCHMARK(BM_Sim_Capture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sim_ScreenCapture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The X server, both connections and the screen module are set up before anything is timed.
  bare().grab();
  install_x11();
  grindle::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nagainst the bare XShm calls on the same desktop (1.00 = no overhead):\n");
  reporter.ratio("capture into a frame", "BM_Screen_Capture", "BM_Bare_XShmCopy", 1.3);
  reporter.ratio("capture into a frame, against the request alone", "BM_Screen_Capture", "BM_Bare_XShm");
  reporter.ratio("back end capture (BGRA copy)", "BM_Backend_Capture", "BM_Bare_XShmCopy");
  reporter.ratio("health pass, two regions", "BM_Screen_HealthPass", "BM_Bare_HealthPass", 1.3);
  reporter.ratio("health pass, whole frame", "BM_Screen_HealthPassOnFrame", "BM_Bare_HealthPass");
  reporter.ratio("simulated game: capture into a frame", "BM_Sim_ScreenCapture", "BM_Sim_Capture");
  benchmark::Shutdown();
  services().reset();  // while the X server still runs
  return 0;
}
