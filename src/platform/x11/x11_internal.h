#pragma once
// Private to the x11 back end's sources: Xlib comes in here and nowhere else.
// Xlib's Display is written ::Display (grindle::platform::Display is the capture interface).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/platform.h"

namespace grindle::platform::x11 {

// Installs the process-wide error handler once (X errors are recorded, never fatal) and turns on
// Xlib's thread support.
void init_xlib();

// The last X error code seen on `dpy` since reset_error(dpy) (0: none).
int last_error(::Display* dpy);
void reset_error(::Display* dpy);

// One connection and the lock around every call on it.
struct Connection {
  ::Display* dpy = nullptr;
  std::mutex mutex;
  Window root = 0;
  int screen = 0;
  std::string name;
  explicit Connection(const std::string& display_name);  // throws std::runtime_error
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Atom atom(const char* atom_name);  // with the lock held
};

std::unique_ptr<platform::Display> make_display(std::shared_ptr<Connection> c);
std::unique_ptr<platform::Mouse> make_mouse(std::shared_ptr<Connection> c);
// The keyboard owns a second connection for its hotkey thread.
std::unique_ptr<platform::Keyboard> make_keyboard(std::shared_ptr<Connection> c);
std::unique_ptr<platform::Windows> make_windows(std::shared_ptr<Connection> c);
std::unique_ptr<platform::Processes> make_processes();

// Capture helpers of the display (used by the back end's accessors).
std::string display_capture_method(platform::Display& d);
void display_force_xgetimage(platform::Display& d, bool on);

// /proc: the image name of a process (basename of argv[0], either slash), or "".
std::string process_image_name(std::uint32_t pid);

}  // namespace grindle::platform::x11
