#pragma once
// The whole operating-system contract of the program. Nothing outside src/platform includes an
// OS header. Back ends: x11/ (Linux desktops), win32/ (Windows), sim/ (the simulated game in the
// same process). This header depends only on the C++ standard library, so that every back end,
// including the cross-compiled Windows one, builds without the rest of the program.
//
// Conventions: all rectangles and points are desktop ("monitor") pixels; text is UTF-8; keys are
// named in the key notation of keys.h ("f11", "esc", "shift + f1"). The back ends are not
// cancellation points themselves; the input and capture modules above them are.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace grindle::platform {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Intersection of two rectangles (empty when they do not overlap).
Rect intersect(const Rect& a, const Rect& b);

// 8-bit BGRA pixels, rows top to bottom, `stride` bytes per row (at least width * 4).
struct ImageBGRA {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> pixels;
  // w x h pixels, every byte 0.
  void resize(int w, int h) {
    reshape(w, h);
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
  }
  // w x h pixels with unspecified contents: the buffer is kept when the size stays, so a capture
  // that writes every pixel anyway pays for neither an allocation nor a fill.
  void reshape(int w, int h) {
    width = w;
    height = h;
    stride = w * 4;
    pixels.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
  }
};

// Captured pixels lent to the caller for the duration of one call: 8 bits per channel, four bytes
// a pixel in blue-green-red order. The fourth byte is alpha 255 when `alpha_valid`, otherwise it
// is whatever the source format keeps there (X padding). `part` is where the view lies inside the
// requested rectangle (rectangle-relative); the rest of the rectangle lies outside the desktop and
// reads as black. An empty `part` has no pixels (data is null).
struct PixelView {
  const std::uint8_t* data = nullptr;
  int stride = 0;
  Rect part;
  bool alpha_valid = true;
};

struct Monitor {
  Rect rect;
  bool primary = false;
};

class Display {
 public:
  virtual ~Display() = default;
  // Bounding rectangle of all monitors.
  virtual Rect virtual_desktop() = 0;
  virtual std::vector<Monitor> monitors() = 0;
  // Copies `rect` of the desktop into `out` (resized to rect's size). Parts of `rect` outside the
  // desktop are clipped: they read as black with alpha 255, never out of bounds. False when the
  // capture failed (out is then unspecified).
  virtual bool capture(const Rect& rect, ImageBGRA& out) = 0;
  // The same capture without a copy where the back end can avoid one: `use` receives a view of
  // the pixels, valid only until it returns (it may be called from the capturing thread only).
  // Not called when the capture failed (false). The default captures into a per-thread buffer.
  virtual bool capture_view(const Rect& rect, const std::function<void(const PixelView&)>& use);
};

using HotkeyId = int;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // A key or a combination ("shift + f1"): press holds all keys in order, release lets them go
  // in reverse order, send does both. False for a key name the back end cannot send.
  virtual bool press(const std::string& keys) = 0;
  virtual bool release(const std::string& keys) = 0;
  virtual bool send(const std::string& keys) = 0;
  // Types text as key strokes.
  virtual bool write(const std::string& text) = 0;
  // Global hotkey: `callback` runs on the back end's own hotkey thread whichever window has the
  // focus. Returns no value when the combination cannot be registered.
  virtual std::optional<HotkeyId> add_hotkey(const std::string& keys, std::function<void()> callback) = 0;
  virtual void remove_hotkey(HotkeyId id) = 0;
};

enum class Button { left, right, middle };

class Mouse {
 public:
  virtual ~Mouse() = default;
  virtual Point position() = 0;
  virtual void move_to(Point p) = 0;
  virtual void press(Button b) = 0;
  virtual void release(Button b) = 0;
  // Positive: away from the user (up), in notches.
  virtual void wheel(int notches) = 0;
};

using WindowHandle = std::uint64_t;

struct WindowInfo {
  WindowHandle handle = 0;
  std::string title;
  std::uint32_t pid = 0;        // 0 when unknown
  std::string process_name;     // image name, e.g. "D2R.exe"; empty when unknown
  Rect client;                  // client area in desktop pixels
};

class Windows {
 public:
  virtual ~Windows() = default;
  // Top-level windows, front to back.
  virtual std::vector<WindowInfo> list() = 0;
  // Topmost on or off, keeping position and size. False on failure.
  virtual bool set_topmost(WindowHandle window, bool topmost) = 0;
};

struct ProcessInfo {
  std::uint32_t pid = 0;
  std::string image_name;
};

class Processes {
 public:
  virtual ~Processes() = default;
  virtual std::vector<ProcessInfo> list() = 0;
  // Image names compare without regard to case ("d2r.exe" finds "D2R.exe").
  virtual bool exists(const std::string& image_name) = 0;
  // Force-terminates every process with that image name; returns how many were ended.
  virtual int terminate(const std::string& image_name) = 0;
  // Force-terminates one process. False when it cannot be ended (or does not exist).
  virtual bool terminate_pid(std::uint32_t pid) = 0;
  // Starts `executable` with an argument vector (never through a command shell).
  virtual bool start(const std::string& executable, const std::vector<std::string>& arguments,
                     const std::string& working_directory = {}) = 0;
  // Shuts the computer down.
  virtual bool shutdown() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;  // "x11", "win32", "sim"
  virtual Display& display() = 0;
  virtual Keyboard& keyboard() = 0;
  virtual Mouse& mouse() = 0;
  virtual Windows& windows() = 0;
  virtual Processes& processes() = 0;
};

// The back end in use: the one whose owner (the program's Services, a test's session) put it in
// use with a BackendInUse for its own lifetime. Throws std::logic_error when none is in use.
Backend& get();
bool has_backend();

// Puts `backend` in use for the object's lifetime; destroying the object puts the previous one (if
// any) back, so that scopes nest. The owner keeps the back end alive at least as long.
class BackendInUse {
 public:
  explicit BackendInUse(Backend& backend);
  ~BackendInUse();
  BackendInUse(const BackendInUse&) = delete;
  BackendInUse& operator=(const BackendInUse&) = delete;

 private:
  Backend* backend_;
  Backend* previous_;
};

// Diagnostics from the back ends go through this sink (the program points it at its logger).
enum class LogLevel { debug, info, warning, error };
void set_log_sink(std::function<void(LogLevel, const std::string&)> sink);
void log(LogLevel level, const std::string& message);

// Splits a command-line text into arguments the way Windows does (CommandLineToArgvW rules:
// blanks separate, double quotes group, backslashes escape only before a quote).
std::vector<std::string> split_command_line(const std::string& text);

}  // namespace grindle::platform
