// XTest keyboard and mouse.
#include "platform/x11/x11_internal.h"
#include <X11/extensions/XTest.h>

#include "platform/keys.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_internal.h"

namespace grindle::platform::x11 {
namespace {

class X11Mouse : public platform::Mouse {
 public:
  explicit X11Mouse(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
  Point position() override {
    std::lock_guard lk(c_->mutex);
    Window root_ret = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(c_->dpy, c_->root, &root_ret, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
  }
  void move_to(Point p) override {
    std::lock_guard lk(c_->mutex);
    XTestFakeMotionEvent(c_->dpy, c_->screen, p.x, p.y, CurrentTime);
    XFlush(c_->dpy);
  }
  void press(Button b) override { button(b, true); }
  void release(Button b) override { button(b, false); }
  void wheel(int notches) override {
    std::lock_guard lk(c_->mutex);
    const unsigned int b = notches > 0 ? 4 : 5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
      XTestFakeButtonEvent(c_->dpy, b, True, CurrentTime);
      XTestFakeButtonEvent(c_->dpy, b, False, CurrentTime);
    }
    XFlush(c_->dpy);
  }

 private:
  void button(Button b, bool down) {
    std::lock_guard lk(c_->mutex);
    const unsigned int n = b == Button::left ? 1 : b == Button::right ? 3 : 2;
    XTestFakeButtonEvent(c_->dpy, n, down ? True : False, CurrentTime);
    XFlush(c_->dpy);
  }
  std::shared_ptr<Connection> c_;
};

}  // namespace

std::unique_ptr<platform::Mouse> make_mouse(std::shared_ptr<Connection> c) {
  return std::make_unique<X11Mouse>(std::move(c));
}

// Used by the keyboard (x11_keyboard.cpp): one key down or up through XTest. False when the
// keysym has no keycode in the current keymap.
bool fake_key(Connection& c, unsigned long keysym, bool down) {
  const KeyCode code = XKeysymToKeycode(c.dpy, keysym);
  if (!code) return false;
  XTestFakeKeyEvent(c.dpy, code, down ? True : False, CurrentTime);
  return true;
}

}  // namespace grindle::platform::x11
