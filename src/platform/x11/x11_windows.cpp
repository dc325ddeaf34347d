// The window list through EWMH (_NET_CLIENT_LIST_STACKING, _NET_WM_NAME, _NET_WM_PID), or by
// walking the window tree when no window manager publishes it; client origins through
// XTranslateCoordinates; topmost through _NET_WM_STATE_ABOVE.
#include "platform/x11/x11_internal.h"
#include <X11/Xatom.h>

#include <algorithm>
#include <functional>

#include "platform/x11/x11_internal.h"

namespace grindle::platform::x11 {
namespace {

class X11Windows : public platform::Windows {
 public:
  explicit X11Windows(std::shared_ptr<Connection> c) : c_(std::move(c)) {}

  std::vector<WindowInfo> list() override {
    std::lock_guard lk(c_->mutex);
    std::vector<Window> order = ewmh_clients();
    if (order.empty()) order = walk_tree();
    std::vector<WindowInfo> out;
    for (Window w : order) {
      WindowInfo i;
      if (!describe(w, i)) continue;
      out.push_back(std::move(i));
    }
    return out;
  }

  bool set_topmost(WindowHandle handle, bool topmost) override {
    std::lock_guard lk(c_->mutex);
    const Window w = static_cast<Window>(handle);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.serial = 0;
    ev.xclient.send_event = True;
    ev.xclient.display = c_->dpy;
    ev.xclient.window = w;
    ev.xclient.message_type = c_->atom("_NET_WM_STATE");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = topmost ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    ev.xclient.data.l[1] = static_cast<long>(c_->atom("_NET_WM_STATE_ABOVE"));
    ev.xclient.data.l[2] = 0;
    ev.xclient.data.l[3] = 1;  // from a normal application
    reset_error(c_->dpy);
    const Status s = XSendEvent(c_->dpy, c_->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    if (topmost) XRaiseWindow(c_->dpy, w);
    XSync(c_->dpy, False);
    return s != 0 && last_error(c_->dpy) == 0;
  }

 private:
  // Front to back from the window manager's stacking list (bottom to top).
  std::vector<Window> ewmh_clients() {
    std::vector<Window> out;
    for (const char* name : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
      Atom type = 0;
      int format = 0;
      unsigned long n = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(c_->dpy, c_->root, c_->atom(name), 0, 1 << 16, False, XA_WINDOW, &type, &format, &n, &after,
                             &data) == Success &&
          data && format == 32) {
        const auto* ws = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = n; i-- > 0;) out.push_back(static_cast<Window>(ws[i]));
      }
      if (data) XFree(data);
      if (!out.empty()) break;
    }
    return out;
  }

  // Without a window manager: every viewable window with a title, front to back, depth first.
  std::vector<Window> walk_tree() {
    std::vector<Window> out;
    std::function<void(Window, int)> visit = [&](Window w, int depth) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int n = 0;
      if (!XQueryTree(c_->dpy, w, &root, &parent, &children, &n)) return;
      for (unsigned int i = n; i-- > 0;) {
        const Window ch = children[i];
        XWindowAttributes a{};
        if (!XGetWindowAttributes(c_->dpy, ch, &a) || a.map_state != IsViewable) continue;
        if (!title(ch).empty()) out.push_back(ch);
        if (depth < 4) visit(ch, depth + 1);
      }
      if (children) XFree(children);
    };
    visit(c_->root, 0);
    return out;
  }

  std::string title(Window w) {
    std::string t;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(c_->dpy, w, c_->atom("_NET_WM_NAME"), 0, 4096, False, c_->atom("UTF8_STRING"), &type,
                           &format, &n, &after, &data) == Success &&
        data && format == 8)
      t.assign(reinterpret_cast<const char*>(data), n);
    if (data) XFree(data);
    if (!t.empty()) return t;
    char* name = nullptr;
    if (XFetchName(c_->dpy, w, &name) && name) {
      t = name;
      XFree(name);
    }
    return t;
  }

  std::uint32_t pid(Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::uint32_t p = 0;
    if (XGetWindowProperty(c_->dpy, w, c_->atom("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success &&
        data && format == 32 && n == 1)
      p = static_cast<std::uint32_t>(*reinterpret_cast<const unsigned long*>(data));
    if (data) XFree(data);
    return p;
  }

  bool describe(Window w, WindowInfo& i) {
    reset_error(c_->dpy);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(c_->dpy, w, &a)) return false;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(c_->dpy, w, c_->root, 0, 0, &x, &y, &child);
    if (last_error(c_->dpy)) return false;  // the window went away meanwhile
    i.handle = static_cast<WindowHandle>(w);
    i.title = title(w);
    i.pid = pid(w);
    i.process_name = i.pid ? process_image_name(i.pid) : std::string();
    i.client = Rect{x, y, a.width, a.height};
    return true;
  }

  std::shared_ptr<Connection> c_;
};

}  // namespace

std::unique_ptr<platform::Windows> make_windows(std::shared_ptr<Connection> c) {
  return std::make_unique<X11Windows>(std::move(c));
}

}  // namespace grindle::platform::x11
