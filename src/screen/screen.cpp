#include "screen/screen.h"

#include <mutex>
#include <stdexcept>
#include <type_traits>

#include <opencv2/imgproc.hpp>

#include "core/window.h"
#include "screen/screen_settings.h"
#include "utils/cancel.h"
#include "utils/clock.h"
#include "utils/in_use.h"
#include "utils/logger.h"
#include "utils/threads.h"

namespace grindle::screen {

struct Screen::State {
  explicit State(platform::Backend& b) : backend(b) {}
  platform::Backend& backend;

  // Geometry and settings: one lock, copied out by readers.
  std::mutex geo_mutex;
  std::optional<Settings> settings;
  std::optional<Geometry> geo;  // empty until first use (then the whole desktop)

  // Capture cache and the frames it reuses.
  std::mutex cache_mutex;
  std::optional<clock::TimePoint> last_grab;
  FramePtr cached;
  FramePool pool;

  // Detection thread.
  std::mutex thread_mutex;  // serialises start/stop
  std::mutex flag_mutex;
  clock::Condition flag_cv;
  bool detect = true;
  threads::CancellableThread thread;

  Settings settings_locked() {
    if (!settings) settings = load_settings_from_config();
    return *settings;
  }

  Geometry geometry_locked() {
    if (!geo) {
      const platform::Rect d = backend.display().virtual_desktop();
      Geometry g;
      g.monitor_roi = cv::Rect(d.x, d.y, d.width, d.height);
      geo = g;
    }
    return *geo;
  }
};

namespace {

Screen& in_use_screen() {
  Screen* s = in_use<Screen>();
  if (s == nullptr) throw std::logic_error("no screen in use (the program's Services own it)");
  return *s;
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

}  // namespace

Screen::Screen(platform::Backend& backend, std::optional<Settings> settings)
    : state_(std::make_unique<State>(backend)) {
  state_->settings = std::move(settings);
}

Screen::~Screen() { stop_detecting_window(); }

Settings Screen::settings() {
  std::lock_guard lk(state_->geo_mutex);
  return state_->settings_locked();
}

void Screen::configure(const Settings& s) {
  std::lock_guard lk(state_->geo_mutex);
  state_->settings = s;
}

Geometry Screen::geometry() {
  std::lock_guard lk(state_->geo_mutex);
  return state_->geometry_locked();
}

cv::Rect Screen::monitor_roi() { return geometry().monitor_roi; }

bool Screen::get_offset_state() { return geometry().found_offsets; }

void Screen::set_window_position(int offset_x, int offset_y) {
  State& st = *state_;
  std::lock_guard lk(st.geo_mutex);
  Geometry g = st.geometry_locked();
  if (g.found_offsets && g.monitor_roi.y == offset_y && g.monitor_roi.x == offset_x) {
    st.geo->window_lost = false;
    return;
  }
  g.window_lost = false;
  logger::debug("Set offsets: left " + std::to_string(offset_x) + "px, top " + std::to_string(offset_y) + "px");
  const Settings s = st.settings_locked();
  g.monitor_roi = cv::Rect(offset_x, offset_y, s.screen_width, s.screen_height);
  g.x_lo = offset_x + 10;
  g.x_hi = offset_x + s.screen_width - 10;
  g.y_lo = offset_y + 10;
  g.y_hi = offset_y + s.screen_height - 10;
  g.found_offsets = true;
  st.geo = g;
}

bool Screen::detect_window_once() {
  State& st = *state_;
  const Settings s = settings();
  window::WindowSpec wanted{s.title_regex, s.process_name_regex};
  auto pos = window::find_d2r_window(st.backend.windows(), wanted,
                                     platform::Point{s.client_area_offset.x, s.client_area_offset.y});
  if (!pos) {
    std::lock_guard lk(st.geo_mutex);
    if (st.geo && st.geo->found_offsets) st.geo->window_lost = true;
    return false;
  }
  set_window_position(pos->x, pos->y);
  return true;
}

void Screen::find_and_set_window_position() {
  detect_window_once();
  // The 1 s pause; a stop request ends it early.
  State& st = *state_;
  std::unique_lock lk(st.flag_mutex);
  st.flag_cv.wait_for(lk, 1s, [&st] { return !st.detect; });
}

void Screen::start_detecting_window() {
  State& st = *state_;
  std::lock_guard tl(st.thread_mutex);
  {
    std::lock_guard lk(st.flag_mutex);
    st.detect = true;
  }
  if (st.thread.is_alive()) return;
  st.thread = threads::CancellableThread();  // an ended thread is joined first
  const Settings s = settings();
  logger::debug("Using WinAPI to search for window: " + window::WindowSpec{s.title_regex, s.process_name_regex}.to_string());
  st.thread = threads::CancellableThread(
      [this, &st] {
        while (true) {
          {
            std::lock_guard lk(st.flag_mutex);
            if (!st.detect) break;
          }
          find_and_set_window_position();
        }
        logger::debug("Detect window thread stopped");
      },
      "window detection");
}

void Screen::stop_detecting_window() {
  State& st = *state_;
  std::lock_guard tl(st.thread_mutex);
  {
    std::lock_guard lk(st.flag_mutex);
    st.detect = false;
  }
  st.flag_cv.notify_all();
  // The loop sees the flag after its current step.
  st.thread.join();
  st.thread = threads::CancellableThread();
}

bool Screen::is_detecting_window() {
  std::lock_guard tl(state_->thread_mutex);
  return state_->thread.is_alive();
}

Capture Screen::capture_frame(bool force_new, bool report_lost) {
  State& st = *state_;
  threads::check_cancelled();
  {
    std::lock_guard lk(st.cache_mutex);
    if (!force_new && st.cached && st.last_grab && clock::now() - *st.last_grab < 40ms)
      return Capture{CaptureStatus::ok, st.cached};
    st.last_grab = clock::now();
  }
  const Geometry g = geometry();
  if (report_lost && g.window_lost) return Capture{CaptureStatus::window_lost, nullptr};
  const cv::Rect r = g.monitor_roi;
  std::shared_ptr<Frame> frame = st.pool.acquire(r.width, r.height);
  cv::Mat& dst = FramePool::pixels(*frame);
  const bool ok = st.backend.display().capture_view(
      platform::Rect{r.x, r.y, r.width, r.height}, [&](const platform::PixelView& view) { store_pixels(view, dst); });
  if (!ok) return Capture{CaptureStatus::failed, nullptr};
  threads::check_cancelled();
  FramePtr published = std::move(frame);
  std::lock_guard lk(st.cache_mutex);
  st.cached = published;
  return Capture{CaptureStatus::ok, published};
}

Capture Screen::capture(bool force_new) { return capture_frame(force_new, true); }

CaptureStatus Screen::capture_regions(const std::vector<cv::Rect>& regions, std::vector<cv::Mat>& out) {
  threads::check_cancelled();
  const Geometry g = geometry();
  if (g.window_lost) return CaptureStatus::window_lost;
  const cv::Rect r = g.monitor_roi;
  const cv::Rect client(0, 0, r.width, r.height);
  out.resize(regions.size());
  const bool ok = state_->backend.display().capture_view(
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

FramePtr Screen::grab_frame(bool force_new) {
  Capture c = capture_frame(force_new, false);
  if (!c) throw std::runtime_error("Screen capture failed");
  return std::move(c.frame);
}

cv::Mat Screen::grab(bool force_new) { return grab_frame(force_new)->bgr(); }

const char* coordinates_name(Coordinates c) {
  switch (c) {
    case Coordinates::monitor: return "monitor";
    case Coordinates::screen: return "screen";
    case Coordinates::abs: return "abs";
  }
  return "unknown";
}

Screen& current() { return in_use_screen(); }
bool has_screen() { return in_use<Screen>() != nullptr; }

Settings settings() { return in_use_screen().settings(); }
void configure(const Settings& s) { in_use_screen().configure(s); }
Geometry geometry() { return in_use_screen().geometry(); }
cv::Rect monitor_roi() { return in_use_screen().monitor_roi(); }
bool get_offset_state() { return in_use_screen().get_offset_state(); }
void set_window_position(int offset_x, int offset_y) { in_use_screen().set_window_position(offset_x, offset_y); }
bool detect_window_once() { return in_use_screen().detect_window_once(); }
void find_and_set_window_position() { in_use_screen().find_and_set_window_position(); }
void start_detecting_window() { in_use_screen().start_detecting_window(); }
void stop_detecting_window() {
  if (Screen* s = in_use<Screen>()) s->stop_detecting_window();  // nothing runs without a screen
}
bool is_detecting_window() { return has_screen() && in_use_screen().is_detecting_window(); }
Capture capture(bool force_new) { return in_use_screen().capture(force_new); }
CaptureStatus capture_regions(const std::vector<cv::Rect>& regions, std::vector<cv::Mat>& out) {
  return in_use_screen().capture_regions(regions, out);
}
FramePtr grab_frame(bool force_new) { return in_use_screen().grab_frame(force_new); }
cv::Mat grab(bool force_new) { return in_use_screen().grab(force_new); }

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

}  // namespace grindle::screen
