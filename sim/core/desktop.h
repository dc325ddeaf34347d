#pragma once
// The simulated desktop: a virtual screen with windows, processes, a cursor, a keyboard and
// global hotkeys. The `sim` platform back end is a thin adapter over it; the simulated game is
// one window's content. Every input is recorded with its clock time for tests.
//
// Thread safety: every member may be called from any thread. Window contents are called without
// the desktop's lock held, so a content may call back into the desktop.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/platform.h"
#include "sim/core/events.h"
#include "utils/clock.h"
#include "utils/threads.h"

namespace grindle::sim {

// What a window shows and how it reacts to input.
class WindowContent {
 public:
  virtual ~WindowContent() = default;
  // Draws the client area into `frame` (8-bit BGR, already sized to the client area).
  virtual void render(cv::Mat& frame) = 0;
  // An input event while this window has the focus (keys) or the cursor is over it (mouse).
  // `client` is the cursor position in client-area pixels.
  virtual void on_input(const InputEvent& /*event*/, platform::Point /*client*/) {}
};

struct SimWindow {
  platform::WindowHandle handle = 0;
  std::string title;
  std::uint32_t pid = 0;
  platform::Rect client;  // desktop pixels
  bool topmost = false;
  std::shared_ptr<WindowContent> content;  // null: a plain grey window
};

struct SimProcess {
  std::uint32_t pid = 0;
  std::string image_name;
  std::function<void()> on_terminate;  // called (without the lock) when it is ended
};

struct StartRecord {
  std::string executable;
  std::vector<std::string> arguments;
  std::string working_directory;
  double time = 0;
};

class Desktop;
// Starts a registered program: creates its process (and windows). Returns false when the start
// fails (the back end's start() then returns false).
using Launcher = std::function<bool(Desktop&, const StartRecord&)>;

class Desktop {
 public:
  explicit Desktop(platform::Rect bounds = {0, 0, 1920, 1080});
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  platform::Rect bounds() const { return bounds_; }

  // ---- windows (front to back: topmost windows first, then by last raise) ----
  platform::WindowHandle add_window(SimWindow w);  // placed in front; returns its handle
  bool remove_window(platform::WindowHandle h);
  bool move_window(platform::WindowHandle h, platform::Point client_origin);
  bool set_topmost(platform::WindowHandle h, bool topmost);
  std::optional<SimWindow> window(platform::WindowHandle h) const;
  std::optional<SimWindow> find_window(const std::string& title) const;
  std::vector<platform::WindowInfo> list_windows() const;

  // ---- processes ----
  std::uint32_t add_process(const std::string& image_name, std::function<void()> on_terminate = {});
  std::vector<platform::ProcessInfo> processes() const;
  bool process_exists(const std::string& image_name) const;  // case-insensitive
  // Ends every process with that image name (and removes their windows); returns how many.
  int terminate(const std::string& image_name);
  bool terminate_pid(std::uint32_t pid);  // false when no such process
  void remove_process(std::uint32_t pid);  // a process that ended by itself
  // Programs that start() knows, by image file name ("D2R.exe"; case-insensitive).
  void register_program(const std::string& image_name, Launcher launcher);
  bool start(const std::string& executable, const std::vector<std::string>& arguments,
             const std::string& working_directory);
  std::vector<StartRecord> starts() const;
  bool shutdown();
  bool shutdown_requested() const;

  // ---- input (from the back end) ----
  platform::Point cursor() const;
  void move_cursor(platform::Point p);  // clamped to the desktop
  void button(platform::Button b, bool down);
  void wheel(int notches);
  void key(const std::string& canonical_key, bool down);
  void text(const std::string& utf8_char);
  std::set<std::string> keys_down() const;
  std::set<platform::Button> buttons_down() const;
  // Drops an input (faults on demand): while set, inputs are recorded but not delivered.
  void set_drop_input(bool drop);

  std::vector<InputEvent> events() const;
  std::size_t event_count() const;
  void clear_events();

  // ---- global hotkeys ----
  std::optional<platform::HotkeyId> add_hotkey(const std::string& combination, std::function<void()> callback);
  void remove_hotkey(platform::HotkeyId id);
  std::vector<std::string> hotkeys() const;  // canonical combinations registered
  // Queues the callback of `combination` on the desktop's hotkey thread, as if the user pressed
  // it. False when no hotkey with that combination is registered.
  bool fire_hotkey(const std::string& combination);
  // Blocks (in the clock) until every fired hotkey callback has returned.
  void wait_hotkeys_idle();

  // ---- capture ----
  // Copies `rect` of the desktop (BGRA); parts outside the desktop read black (alpha 255).
  bool capture(const platform::Rect& rect, platform::ImageBGRA& out);
  void set_background(cv::Scalar bgr) { background_ = bgr; }
  // Slow frames (a fault on demand): every capture first waits this many clock seconds.
  void set_capture_delay(double seconds);

  // ---- frame recorder: the last `count` captures with their clock time (0: off) ----
  struct RecordedFrame {
    double time = 0;
    platform::Rect rect;
    cv::Mat bgra;
  };
  void record_frames(std::size_t count);
  std::vector<RecordedFrame> recorded_frames() const;
  // Writes the frames as PNG files ("frame_00_12.345.png", oldest first) and every recorded
  // input event ("events.txt") into `folder` (created when missing). Returns the files written.
  std::vector<std::string> save_recording(const std::string& folder) const;

 private:
  // Ends the processes `which` picks (and removes their windows); returns how many.
  int terminate_if(const std::function<bool(const SimProcess&)>& which);
  struct Hotkey {
    std::vector<std::string> keys;
    std::string combination;
    std::function<void()> callback;
  };
  void record(InputEvent e);
  void deliver(const InputEvent& e, bool keyboard);
  void hotkey_loop();
  std::vector<SimWindow> z_order_locked() const;

  platform::Rect bounds_;
  cv::Scalar background_{60, 45, 35};
  mutable std::mutex m_;
  std::vector<SimWindow> windows_;  // front to back
  std::uint64_t next_handle_ = 0x1000;
  std::vector<SimProcess> processes_;
  std::uint32_t next_pid_ = 1200;
  std::map<std::string, Launcher> programs_;  // lower-case image name
  std::vector<StartRecord> starts_;
  bool shutdown_ = false;
  platform::Point cursor_;
  std::set<std::string> keys_down_;
  std::set<platform::Button> buttons_down_;
  bool drop_input_ = false;
  std::vector<InputEvent> events_;
  double capture_delay_ = 0;
  std::size_t record_count_ = 0;
  std::deque<RecordedFrame> recorded_;

  std::map<platform::HotkeyId, Hotkey> hotkeys_;
  platform::HotkeyId next_hotkey_ = 1;
  std::mutex hk_m_;
  clock::Condition hk_cv_;
  std::deque<std::function<void()>> hk_queue_;
  int hk_running_ = 0;
  std::unique_ptr<threads::CancellableThread> hk_thread_;
};

}  // namespace grindle::sim
