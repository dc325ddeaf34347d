#include "screen/screen.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <type_traits>

#include <opencv2/imgproc.hpp>

#include "utils/logger.h"
#include "core/window.h"
#include "platform/platform.h"
#include "screen/screen_settings.h"
#include "utils/cancel.h"
#include "utils/clock.h"
#include "utils/threads.h"

namespace grindle::screen {
namespace {

// Geometry and settings: one lock, copied out by readers.
std::mutex g_geo_mutex;
std::optional<Settings> g_settings;
std::optional<Geometry> g_geo;  // empty until first use (then the whole desktop)

// Capture cache and the frames it reuses.
std::mutex g_cache_mutex;
std::optional<clock::TimePoint> g_last_grab;
FramePtr g_cached;
FramePool g_pool;

// Detection thread.
std::mutex g_thread_mutex;  // serialises start/stop
std::mutex g_flag_mutex;
clock::Condition g_flag_cv;
bool g_detect = true;
std::unique_ptr<threads::CancellableThread> g_thread;

Settings settings_locked() {
  if (!g_settings) g_settings = load_settings_from_config();
  return *g_settings;
}

Geometry geometry_locked() {
  if (!g_geo) {
    platform::Rect d = platform::get().display().virtual_desktop();
    Geometry g;
    g.monitor_roi = cv::Rect(d.x, d.y, d.width, d.height);
    g_geo = g;
  }
  return *g_geo;
}

template <class P>
P to_monitor(P p, const Geometry& g) {
  if (!g.found_offsets)
    throw std::logic_error("convert_screen_to_monitor: the game window has not been found yet");
  using T = decltype(p.x);
  T x = p.x + g.monitor_roi.x, y = p.y + g.monitor_roi.y;
  if (x < g.x_lo) x = g.x_lo;
  if (x > g.x_hi) x = g.x_hi;
  if (y < g.y_lo) y = g.y_lo;
  if (y > g.y_hi) y = g.y_hi;
  return P(x, y);
}

template <class P>
P monitor_to_screen(P p) {
  const Geometry g = geometry();
  return P(p.x - g.monitor_roi.x, p.y - g.monitor_roi.y);
}
template <class P>
P screen_to_monitor(P p) {
  return to_monitor(p, geometry());
}
// Half of a width or height in the point's own type: integer points take the integer half
// (rounded down), fractional points the exact half.
template <class P>
auto half(int v) {
  if constexpr (std::is_integral_v<decltype(P::x)>) {
    return v / 2;
  } else {
    return v / 2.0;
  }
}

template <class P>
P abs_to_screen(P p) {
  const Geometry g = geometry();
  return P(half<P>(g.monitor_roi.width) + p.x, half<P>(g.monitor_roi.height) + p.y);
}
template <class P>
P screen_to_abs(P p) {
  const Geometry g = geometry();
  return P(p.x - half<P>(g.monitor_roi.width), p.y - half<P>(g.monitor_roi.height));
}
template <class P>
P abs_to_monitor(P p) {
  const Geometry g = geometry();  // one snapshot for both steps
  return to_monitor(P(half<P>(g.monitor_roi.width) + p.x, half<P>(g.monitor_roi.height) + p.y), g);
}

template <class P, class F>
std::optional<P> optional_call(const std::optional<P>& p, const char* name, F f) {
  if (!p) {
    logger::error(std::string(name) + ": empty coordinates passed");
    return std::nullopt;
  }
  return f(*p);
}

void detection_loop() {
  while (true) {
    {
      std::lock_guard lk(g_flag_mutex);
      if (!g_detect) break;
    }
    find_and_set_window_position();
  }
  logger::debug("Detect window thread stopped");
}

}  // namespace

Settings settings() {
  std::lock_guard lk(g_geo_mutex);
  return settings_locked();
}

void configure(const Settings& s) {
  std::lock_guard lk(g_geo_mutex);
  g_settings = s;
}

Geometry geometry() {
  std::lock_guard lk(g_geo_mutex);
  return geometry_locked();
}

cv::Rect monitor_roi() { return geometry().monitor_roi; }

bool get_offset_state() { return geometry().found_offsets; }

void set_window_position(int offset_x, int offset_y) {
  std::lock_guard lk(g_geo_mutex);
  Geometry g = geometry_locked();
  if (g.found_offsets && g.monitor_roi.y == offset_y && g.monitor_roi.x == offset_x) {
    g_geo->window_lost = false;
    return;
  }
  g.window_lost = false;
  logger::debug("Set offsets: left " + std::to_string(offset_x) + "px, top " + std::to_string(offset_y) + "px");
  const Settings s = settings_locked();
  g.monitor_roi = cv::Rect(offset_x, offset_y, s.screen_width, s.screen_height);
  g.x_lo = offset_x + 10;
  g.x_hi = offset_x + s.screen_width - 10;
  g.y_lo = offset_y + 10;
  g.y_hi = offset_y + s.screen_height - 10;
  g.found_offsets = true;
  g_geo = g;
}

bool detect_window_once() {
  const Settings s = settings();
  window::WindowSpec wanted{s.title_regex, s.process_name_regex};
  auto pos = window::find_d2r_window(wanted, platform::Point{s.client_area_offset.x, s.client_area_offset.y});
  if (!pos) {
    std::lock_guard lk(g_geo_mutex);
    if (g_geo && g_geo->found_offsets) g_geo->window_lost = true;
    return false;
  }
  set_window_position(pos->x, pos->y);
  return true;
}

void find_and_set_window_position() {
  detect_window_once();
  // The 1 s pause; a stop request ends it early.
  std::unique_lock lk(g_flag_mutex);
  g_flag_cv.wait_for(lk, 1s, [] { return !g_detect; });
}

void start_detecting_window() {
  std::lock_guard tl(g_thread_mutex);
  {
    std::lock_guard lk(g_flag_mutex);
    g_detect = true;
  }
  if (g_thread && g_thread->is_alive()) return;
  g_thread.reset();
  const Settings s = settings();
  logger::debug("Using WinAPI to search for window: " + window::WindowSpec{s.title_regex, s.process_name_regex}.to_string());
  g_thread = std::make_unique<threads::CancellableThread>(detection_loop, "window detection");
}

void stop_detecting_window() {
  std::lock_guard tl(g_thread_mutex);
  {
    std::lock_guard lk(g_flag_mutex);
    g_detect = false;
  }
  g_flag_cv.notify_all();
  if (g_thread) {
    g_thread->join();
    g_thread.reset();
  }
}

bool is_detecting_window() {
  std::lock_guard tl(g_thread_mutex);
  return g_thread && g_thread->is_alive();
}

namespace {

// Converts the lent pixels into `dst` (the frame's BGR picture); what lies outside the desktop is black.
void store_pixels(const platform::PixelView& view, cv::Mat& dst) {
  const cv::Rect part(view.part.x, view.part.y, view.part.width, view.part.height);
  if (part != cv::Rect(0, 0, dst.cols, dst.rows)) dst.setTo(cv::Scalar::all(0));
  if (part.empty()) return;
  const cv::Mat src(part.height, part.width, CV_8UC4, const_cast<std::uint8_t*>(view.data),
                    static_cast<std::size_t>(view.stride));
  cv::Mat out = dst(part);
  cv::cvtColor(src, out, cv::COLOR_BGRA2BGR);  // the one copy: the alpha byte is dropped, never fixed up
}

Capture capture_frame(bool force_new, bool report_lost) {
  threads::check_cancelled();
  {
    std::lock_guard lk(g_cache_mutex);
    if (!force_new && g_cached && g_last_grab && clock::now() - *g_last_grab < 40ms)
      return Capture{CaptureStatus::ok, g_cached};
    g_last_grab = clock::now();
  }
  const Geometry g = geometry();
  if (report_lost && g.window_lost) return Capture{CaptureStatus::window_lost, nullptr};
  const cv::Rect r = g.monitor_roi;
  std::shared_ptr<Frame> frame = g_pool.acquire(r.width, r.height);
  cv::Mat& dst = FramePool::pixels(*frame);
  const bool ok = platform::get().display().capture_view(
      platform::Rect{r.x, r.y, r.width, r.height}, [&](const platform::PixelView& view) { store_pixels(view, dst); });
  if (!ok) return Capture{CaptureStatus::failed, nullptr};
  threads::check_cancelled();
  FramePtr published = std::move(frame);
  std::lock_guard lk(g_cache_mutex);
  g_cached = published;
  return Capture{CaptureStatus::ok, published};
}

}  // namespace

Capture capture(bool force_new) { return capture_frame(force_new, true); }

CaptureStatus capture_regions(const std::vector<cv::Rect>& regions, std::vector<cv::Mat>& out) {
  threads::check_cancelled();
  const Geometry g = geometry();
  if (g.window_lost) return CaptureStatus::window_lost;
  const cv::Rect r = g.monitor_roi;
  const cv::Rect client(0, 0, r.width, r.height);
  out.resize(regions.size());
  const bool ok = platform::get().display().capture_view(
      platform::Rect{r.x, r.y, r.width, r.height}, [&](const platform::PixelView& view) {
        const cv::Rect part(view.part.x, view.part.y, view.part.width, view.part.height);
        for (std::size_t i = 0; i < regions.size(); ++i) {
          const cv::Rect want = regions[i] & client;
          out[i].create(want.height, want.width, CV_8UC3);
          if (want.empty()) continue;
          const cv::Rect have = want & part;
          if (have != want) out[i].setTo(cv::Scalar::all(0));
          if (have.empty()) continue;
          const std::size_t offset = static_cast<std::size_t>(have.y - part.y) * static_cast<std::size_t>(view.stride) +
                                     static_cast<std::size_t>(have.x - part.x) * 4;
          const cv::Mat src(have.height, have.width, CV_8UC4, const_cast<std::uint8_t*>(view.data) + offset,
                            static_cast<std::size_t>(view.stride));
          cv::Mat dst = out[i](cv::Rect(have.x - want.x, have.y - want.y, have.width, have.height));
          cv::cvtColor(src, dst, cv::COLOR_BGRA2BGR);
        }
      });
  threads::check_cancelled();
  return ok ? CaptureStatus::ok : CaptureStatus::failed;
}

FramePtr grab_frame(bool force_new) {
  Capture c = capture_frame(force_new, false);
  if (!c) throw std::runtime_error("Screen capture failed");
  return std::move(c.frame);
}

cv::Mat grab(bool force_new) { return grab_frame(force_new)->bgr(); }

#define GRINDLE_CONVERSION(NAME, IMPL)                                                                   \
  cv::Point NAME(cv::Point p) { return IMPL(p); }                                                      \
  cv::Point2d NAME(cv::Point2d p) { return IMPL(p); }                                                  \
  std::optional<cv::Point> NAME(const std::optional<cv::Point>& p) {                                   \
    return optional_call(p, #NAME, [](cv::Point q) { return IMPL(q); });                               \
  }                                                                                                    \
  std::optional<cv::Point2d> NAME(const std::optional<cv::Point2d>& p) {                               \
    return optional_call(p, #NAME, [](cv::Point2d q) { return IMPL(q); });                             \
  }

GRINDLE_CONVERSION(convert_monitor_to_screen, monitor_to_screen)
GRINDLE_CONVERSION(convert_screen_to_monitor, screen_to_monitor)
GRINDLE_CONVERSION(convert_abs_to_screen, abs_to_screen)
GRINDLE_CONVERSION(convert_screen_to_abs, screen_to_abs)
GRINDLE_CONVERSION(convert_abs_to_monitor, abs_to_monitor)
#undef GRINDLE_CONVERSION

void reset_for_tests() {
  stop_detecting_window();
  {
    std::lock_guard lk(g_flag_mutex);
    g_detect = true;
  }
  {
    std::lock_guard lk(g_geo_mutex);
    g_geo.reset();
    g_settings.reset();
  }
  std::lock_guard lk(g_cache_mutex);
  g_last_grab.reset();
  g_cached.reset();
}

}  // namespace grindle::screen
