#include <cstdlib>
#include <map>
#include <stdexcept>

#include "platform/process_guard.h"
#include "platform/x11/x11_internal.h"

namespace grindle::platform::x11 {
namespace {
std::mutex g_err_mutex;
std::map<::Display*, int> g_errors;
std::once_flag g_once;

// Xlib cannot go on after this and would call exit(), whose clean-up joins the back end's threads,
// this one among them (the hotkey thread usually notices first): the process would abort with
// "Resource deadlock avoided". The program's fatal handler ends it without joining anything.
int on_io_error(::Display* dpy) {
  const std::string message =
      std::string("The connection to the X server '") + DisplayString(dpy) + "' was lost; ending.";
  log(LogLevel::error, message);
  platform::fatal(message);
}

int on_x_error(::Display* dpy, XErrorEvent* e) {
  std::lock_guard lk(g_err_mutex);
  g_errors[dpy] = e->error_code;
  return 0;
}
}  // namespace

void init_xlib() {
  std::call_once(g_once, [] {
    XInitThreads();
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_io_error);
  });
}

int last_error(::Display* dpy) {
  std::lock_guard lk(g_err_mutex);
  auto it = g_errors.find(dpy);
  return it == g_errors.end() ? 0 : it->second;
}

void reset_error(::Display* dpy) {
  std::lock_guard lk(g_err_mutex);
  g_errors.erase(dpy);
}

Connection::Connection(const std::string& display_name) {
  init_xlib();
  dpy = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (!dpy) {
    const char* env = std::getenv("DISPLAY");
    const std::string shown = !display_name.empty() ? display_name : (env ? env : "");
    if (shown.empty())
      throw std::runtime_error("cannot connect to an X server: DISPLAY is not set (start one, or set DISPLAY)");
    throw std::runtime_error("cannot connect to the X server '" + shown +
                             "' (is an X server running, and is DISPLAY set?)");
  }
  name = DisplayString(dpy);
  screen = DefaultScreen(dpy);
  root = RootWindow(dpy, screen);
}

Connection::~Connection() {
  if (dpy) {
    reset_error(dpy);
    XCloseDisplay(dpy);
  }
}

Atom Connection::atom(const char* atom_name) { return XInternAtom(dpy, atom_name, False); }

}  // namespace grindle::platform::x11
