#pragma once
// A plain X11 window that shows BGRA pictures and reports its input: the simulated game's own
// window (grindle-sim) and the test window of the x11 tests. No Xlib type leaks out.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace grindle::platform::x11 {

struct ViewerEvent {
  enum class Kind { key_down, key_up, motion, button_down, button_up, wheel, closed, exposed };
  Kind kind = Kind::motion;
  std::string key;  // canonical key name (empty for keys without one)
  unsigned long keysym = 0;  // the X keysym of a key event (0x1000000 + code point for Unicode)
  Button button = Button::left;
  Point pos;        // pointer position in the window's pixels
  int notches = 0;  // wheel: +1 up, -1 down
};

class Viewer {
 public:
  // Opens its own connection (empty: $DISPLAY); throws std::runtime_error without an X server.
  Viewer(const std::string& title, int width, int height, const std::string& display_name = {});
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  WindowHandle handle() const;
  int width() const;
  int height() const;
  // Shows the picture (width x height BGRA) and keeps it for redraws.
  void present(const ImageBGRA& image);
  // Events that arrived since the last call (redraws on expose are handled here).
  std::vector<ViewerEvent> poll();
  // Waits up to timeout_ms for X activity on the window's connection (an OS wait, for the
  // viewer's own loop); true when something arrived.
  bool wait(int timeout_ms);
  // Asks for the keyboard focus; focused() tells (from the events seen by poll()) whether it has it.
  void focus();
  bool focused() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace grindle::platform::x11
