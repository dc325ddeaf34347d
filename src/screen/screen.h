#pragma once
// Screen capture of the game's client area and the three coordinate frames.
//
//   monitor: desktop pixels, origin at the desktop's top-left corner (cursor positions);
//   screen:  pixels of the captured 1280 x 720 client area, origin top-left (all image work);
//   abs:     screen minus the centre of the client area (positions relative to the character).
//
// Points are OpenCV points: cv::Point for whole pixels, cv::Point2d for fractional positions.
// Every conversion has both forms and never rounds (integers stay integers, fractions stay
// fractions, also the half of an odd width or height); conversions into the monitor frame clamp to 10 pixels inside the client area.
// Each conversion also takes a std::optional point: an empty one logs
// "<operation>: empty coordinates passed" at error level and gives an empty result.
//
// The state (the game window's place, the capture cache and its frames, the detection thread)
// lives in a Screen object owned by the program's Services; the free functions below act on the
// Screen in use. The rectangle and the clamp ranges are published together as one snapshot, so a
// reader never mixes two detections.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/platform.h"
#include "screen/frame.h"

namespace grindle::screen {

// The three coordinate frames (see the header comment), for functions that take a point in any.
enum class Coordinates { monitor, screen, abs };
// "monitor", "screen", "abs" (for log lines).
const char* coordinates_name(Coordinates c);

// What the module takes from the configuration (ui_pos screen_width/screen_height,
// advanced_options hwnd_window_title / hwnd_window_process / window_client_area_offset).
struct Settings {
  int screen_width = 1280;
  int screen_height = 720;
  std::optional<std::string> title_regex = std::string("Diablo II: Resurrected");
  std::optional<std::string> process_name_regex;
  cv::Point client_area_offset{0, 0};
};

// The capture rectangle and clamp ranges as one consistent record.
struct Geometry {
  cv::Rect monitor_roi;        // left, top, width, height in the monitor frame
  bool found_offsets = false;  // the window was found at least once
  int x_lo = 0, x_hi = 0;      // clamp range of monitor x (inclusive); valid once found
  int y_lo = 0, y_hi = 0;      // clamp range of monitor y (inclusive)
  bool window_lost = false;    // found before, but the latest detection step did not find it
};

// What a capture gave: the frame, or why there is none.
enum class CaptureStatus {
  ok,
  window_lost,  // the game window was found before and the latest detection step no longer finds it
  failed,       // the back end could not capture the rectangle
};
struct Capture {
  CaptureStatus status = CaptureStatus::failed;
  FramePtr frame;  // set when ok
  explicit operator bool() const { return status == CaptureStatus::ok; }
};

// One game window on one back end: its place, the capture cache and the detection thread. The
// free functions below describe each operation.
class Screen {
 public:
  // Without settings they are read from the configuration at first use.
  explicit Screen(platform::Backend& backend, std::optional<Settings> settings = std::nullopt);
  ~Screen();  // stops window detection
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  [[nodiscard]] Settings settings();
  void configure(const Settings& s);
  [[nodiscard]] Geometry geometry();
  [[nodiscard]] cv::Rect monitor_roi();
  [[nodiscard]] bool get_offset_state();

  void start_detecting_window();
  void stop_detecting_window();
  [[nodiscard]] bool is_detecting_window();
  void find_and_set_window_position();
  bool detect_window_once();
  void set_window_position(int offset_x, int offset_y);

  [[nodiscard]] Capture capture(bool force_new = false);
  [[nodiscard]] CaptureStatus capture_regions(const std::vector<cv::Rect>& regions, std::vector<cv::Mat>& out);
  [[nodiscard]] FramePtr grab_frame(bool force_new = false);
  [[nodiscard]] cv::Mat grab(bool force_new = false);

 private:
  struct State;
  Capture capture_frame(bool force_new, bool report_lost);
  std::unique_ptr<State> state_;
};

// The Screen in use (put in use by its owner with an InUse<Screen>); throws std::logic_error when
// there is none.
Screen& current();
bool has_screen();

// The settings in use; read from the configuration on first use unless configure() came first.
Settings settings();
// Replaces the settings (tests, tools). Takes effect for the next detection step.
void configure(const Settings& s);

Geometry geometry();
cv::Rect monitor_roi();

// Window detection: a background thread runs find_and_set_window_position about once a second.
void start_detecting_window();
void stop_detecting_window();  // waits for the thread to end; returns at once when none runs
bool is_detecting_window();
bool get_offset_state();
// One detection step (finds the window, sets its position, then sleeps 1 s; a cancellation point).
void find_and_set_window_position();
// Finds the window and sets its position without the sleep; true when it was found. When a window
// found before is not found, the geometry keeps its rectangle and says window_lost.
bool detect_window_once();
void set_window_position(int offset_x, int offset_y);

// The current picture of the client area as a shared frame: 8-bit BGR, screen_height rows by
// screen_width columns (the whole desktop until the window was found). Captures younger than
// 40 ms (clock time) are shared; force_new always captures. Frames are read-only: callers that
// draw on or mask the picture work on a copy. Frame buffers are reused once nobody holds them.
// A lost window is reported without capturing (the detection thread notices it within about a
// second). A cancellation point.
[[nodiscard]] Capture capture(bool force_new = false);

// Just `regions` (screen frame; cut off at the client area) of a new capture, each converted to
// 8-bit BGR into out[i] (buffers kept when the sizes stay): for a few small checks at a high rate,
// such as the health monitor's, which pay for the server's copy and these regions alone. No frame
// is made and the cache stays as it is. ok, window_lost or failed as for capture(). A
// cancellation point.
[[nodiscard]] CaptureStatus capture_regions(const std::vector<cv::Rect>& regions, std::vector<cv::Mat>& out);

// The same picture regardless of a lost window (the last rectangle is captured), for callers
// that treat every capture failure as a fault: it throws std::runtime_error("Screen capture failed").
[[nodiscard]] FramePtr grab_frame(bool force_new = false);
// grab_frame's pixels (shared with the frame: read-only by contract).
cv::Mat grab(bool force_new = false);

// Conversions (see the header comment).
cv::Point convert_monitor_to_screen(cv::Point p);
cv::Point2d convert_monitor_to_screen(cv::Point2d p);
std::optional<cv::Point> convert_monitor_to_screen(const std::optional<cv::Point>& p);
std::optional<cv::Point2d> convert_monitor_to_screen(const std::optional<cv::Point2d>& p);

// Clamped into the monitor ranges. Before the window was ever found there are no ranges: a
// fault of the caller (it must wait for get_offset_state()); throws std::logic_error.
cv::Point convert_screen_to_monitor(cv::Point p);
cv::Point2d convert_screen_to_monitor(cv::Point2d p);
std::optional<cv::Point> convert_screen_to_monitor(const std::optional<cv::Point>& p);
std::optional<cv::Point2d> convert_screen_to_monitor(const std::optional<cv::Point2d>& p);

cv::Point convert_abs_to_screen(cv::Point p);
cv::Point2d convert_abs_to_screen(cv::Point2d p);
std::optional<cv::Point> convert_abs_to_screen(const std::optional<cv::Point>& p);
std::optional<cv::Point2d> convert_abs_to_screen(const std::optional<cv::Point2d>& p);

cv::Point convert_screen_to_abs(cv::Point p);
cv::Point2d convert_screen_to_abs(cv::Point2d p);
std::optional<cv::Point> convert_screen_to_abs(const std::optional<cv::Point>& p);
std::optional<cv::Point2d> convert_screen_to_abs(const std::optional<cv::Point2d>& p);

cv::Point convert_abs_to_monitor(cv::Point p);
cv::Point2d convert_abs_to_monitor(cv::Point2d p);
std::optional<cv::Point> convert_abs_to_monitor(const std::optional<cv::Point>& p);
std::optional<cv::Point2d> convert_abs_to_monitor(const std::optional<cv::Point2d>& p);

}  // namespace grindle::screen
