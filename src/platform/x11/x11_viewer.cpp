#include "platform/x11/x11_viewer.h"

#include "platform/x11/x11_internal.h"
#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_internal.h"

namespace grindle::platform::x11 {

struct Viewer::Impl {
  Connection c;
  Window win = 0;
  GC gc = nullptr;
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels;  // BGRX rows, w * 4 bytes each
  Atom wm_delete = 0;
  bool focused = false;

  Impl(const std::string& title, int width, int height, const std::string& name) : c(name), w(width), h(height) {
    std::lock_guard lk(c.mutex);
    win = XCreateSimpleWindow(c.dpy, c.root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                              BlackPixel(c.dpy, c.screen), BlackPixel(c.dpy, c.screen));
    XSelectInput(c.dpy, win,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | StructureNotifyMask | FocusChangeMask);
    XStoreName(c.dpy, win, title.c_str());
    XChangeProperty(c.dpy, win, c.atom("_NET_WM_NAME"), c.atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(c.dpy, win, c.atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize | PSize;
    hints->min_width = hints->max_width = hints->width = w;
    hints->min_height = hints->max_height = hints->height = h;
    XSetWMNormalHints(c.dpy, win, hints);
    XFree(hints);
    XClassHint cls{const_cast<char*>("grindle"), const_cast<char*>("Grindle")};
    XSetClassHint(c.dpy, win, &cls);
    wm_delete = c.atom("WM_DELETE_WINDOW");
    XSetWMProtocols(c.dpy, win, &wm_delete, 1);
    gc = XCreateGC(c.dpy, win, 0, nullptr);
    pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    XMapWindow(c.dpy, win);
    XSync(c.dpy, False);
  }

  ~Impl() {
    std::lock_guard lk(c.mutex);
    if (gc) XFreeGC(c.dpy, gc);
    if (win) XDestroyWindow(c.dpy, win);
    XSync(c.dpy, False);
  }

  void draw_locked() {
    Visual* vis = DefaultVisual(c.dpy, c.screen);
    XImage* img = XCreateImage(c.dpy, vis, static_cast<unsigned>(DefaultDepth(c.dpy, c.screen)), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 32, w * 4);
    if (!img) return;
    XPutImage(c.dpy, win, gc, img, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    img->data = nullptr;  // the pixels are ours
    XDestroyImage(img);
  }
};

Viewer::Viewer(const std::string& title, int width, int height, const std::string& display_name)
    : impl_(std::make_unique<Impl>(title, width, height, display_name)) {}
Viewer::~Viewer() = default;

WindowHandle Viewer::handle() const { return static_cast<WindowHandle>(impl_->win); }
int Viewer::width() const { return impl_->w; }
int Viewer::height() const { return impl_->h; }

void Viewer::present(const ImageBGRA& image) {
  std::lock_guard lk(impl_->c.mutex);
  const int rows = std::min(image.height, impl_->h), cols = std::min(image.width, impl_->w);
  for (int y = 0; y < rows; ++y)
    std::memcpy(impl_->pixels.data() + static_cast<std::size_t>(y) * impl_->w * 4,
                image.pixels.data() + static_cast<std::size_t>(y) * image.stride, static_cast<std::size_t>(cols) * 4);
  impl_->draw_locked();
  XFlush(impl_->c.dpy);
}

std::vector<ViewerEvent> Viewer::poll() {
  std::vector<ViewerEvent> out;
  std::lock_guard lk(impl_->c.mutex);
  ::Display* dpy = impl_->c.dpy;
  while (XPending(dpy)) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    ViewerEvent v;
    switch (ev.type) {
      case Expose:
        if (ev.xexpose.count == 0) {
          impl_->draw_locked();
          v.kind = ViewerEvent::Kind::exposed;
          out.push_back(v);
        }
        break;
      case KeyPress:
      case KeyRelease: {
        v.kind = ev.type == KeyPress ? ViewerEvent::Kind::key_down : ViewerEvent::Kind::key_up;
        const KeySym ks = XLookupKeysym(&ev.xkey, 0);
        v.key = key_for_keysym(ks).value_or("");
        v.keysym = ks;
        v.pos = {ev.xkey.x, ev.xkey.y};
        out.push_back(v);
        break;
      }
      case MotionNotify:
        v.kind = ViewerEvent::Kind::motion;
        v.pos = {ev.xmotion.x, ev.xmotion.y};
        out.push_back(v);
        break;
      case ButtonPress:
      case ButtonRelease: {
        v.pos = {ev.xbutton.x, ev.xbutton.y};
        const unsigned b = ev.xbutton.button;
        if (b == 4 || b == 5) {
          if (ev.type == ButtonPress) {
            v.kind = ViewerEvent::Kind::wheel;
            v.notches = b == 4 ? 1 : -1;
            out.push_back(v);
          }
          break;
        }
        v.kind = ev.type == ButtonPress ? ViewerEvent::Kind::button_down : ViewerEvent::Kind::button_up;
        v.button = b == 1 ? Button::left : b == 3 ? Button::right : Button::middle;
        out.push_back(v);
        break;
      }
      case MappingNotify: XRefreshKeyboardMapping(&ev.xmapping); break;
      case FocusIn: impl_->focused = true; break;
      case FocusOut: impl_->focused = false; break;
      case ClientMessage:
        if (static_cast<Atom>(ev.xclient.data.l[0]) == impl_->wm_delete) {
          v.kind = ViewerEvent::Kind::closed;
          out.push_back(v);
        }
        break;
      default: break;
    }
  }
  return out;
}

bool Viewer::wait(int timeout_ms) {
  {
    std::lock_guard lk(impl_->c.mutex);
    if (XPending(impl_->c.dpy)) return true;
  }
  pollfd p{ConnectionNumber(impl_->c.dpy), POLLIN, 0};
  return ::poll(&p, 1, timeout_ms) > 0;
}

bool Viewer::focused() const {
  std::lock_guard lk(impl_->c.mutex);
  return impl_->focused;
}

void Viewer::focus() {
  std::lock_guard lk(impl_->c.mutex);
  XRaiseWindow(impl_->c.dpy, impl_->win);
  XSetInputFocus(impl_->c.dpy, impl_->win, RevertToParent, CurrentTime);
  XSync(impl_->c.dpy, False);
}

}  // namespace grindle::platform::x11
