// Desktop capture: XShmGetImage into a shared segment, XGetImage when shared memory is missing or
// fails. Rectangles are clipped to the root window; what lies outside reads black.
#include "platform/x11/x11_internal.h"
#include <X11/extensions/XShm.h>
#ifdef GRINDLE_X11_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstring>

#include "platform/x11/x11_internal.h"

namespace grindle::platform::x11 {
namespace {

class X11Display : public platform::Display {
 public:
  explicit X11Display(std::shared_ptr<Connection> c) : c_(std::move(c)) {
    std::lock_guard lk(c_->mutex);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shm_available_ = XShmQueryExtension(c_->dpy) && XShmQueryVersion(c_->dpy, &major, &minor, &pixmaps);
  }
  ~X11Display() override {
    std::lock_guard lk(c_->mutex);
    release_shm();
  }

  Rect virtual_desktop() override {
    std::lock_guard lk(c_->mutex);
    return root_rect();
  }

  std::vector<Monitor> monitors() override {
    std::lock_guard lk(c_->mutex);
    std::vector<Monitor> out;
#ifdef GRINDLE_X11_XRANDR
    // RandR 1.5 lists the monitors of the one X screen (the root window spans them all).
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (XRRQueryExtension(c_->dpy, &event_base, &error_base) && XRRQueryVersion(c_->dpy, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
      int n = 0;
      XRRMonitorInfo* info = XRRGetMonitors(c_->dpy, c_->root, True, &n);
      for (int i = 0; info && i < n; ++i)
        out.push_back(Monitor{Rect{info[i].x, info[i].y, info[i].width, info[i].height}, info[i].primary != 0});
      if (info) XRRFreeMonitors(info);
    }
#endif
    if (out.empty()) out.push_back(Monitor{root_rect(), true});  // no RandR: the root is one monitor
    // A desktop without a primary monitor (Xvfb, some window managers): the first one counts.
    bool any_primary = false;
    for (const auto& m : out) any_primary = any_primary || m.primary;
    if (!any_primary) out.front().primary = true;
    return out;
  }

  bool capture(const Rect& rect, ImageBGRA& out) override {
    if (rect.width <= 0 || rect.height <= 0) return false;
    out.resize(rect.width, rect.height);
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;  // black, opaque
    std::lock_guard lk(c_->mutex);
    const Rect part = intersect(rect, root_rect());
    if (part.empty()) return true;
    if (shm_available_ && !force_xgetimage_.load()) {
      if (capture_shm(part, rect, out)) return true;
      shm_available_ = false;  // fall back for good
      release_shm();
    }
    return capture_plain(part, rect, out);
  }

  std::string method() const { return shm_available_ && !force_xgetimage_.load() ? "xshm" : "xgetimage"; }
  void set_force_xgetimage(bool on) { force_xgetimage_ = on; }

 private:
  Rect root_rect() {
    XWindowAttributes a{};
    XGetWindowAttributes(c_->dpy, c_->root, &a);
    return Rect{0, 0, a.width, a.height};
  }

  // Copies an XImage of `part` into `out` (which covers `whole`).
  static bool copy_image(XImage* img, const Rect& part, const Rect& whole, ImageBGRA& out) {
    const int dx = part.x - whole.x, dy = part.y - whole.y;
    const bool fast = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->green_mask == 0xff00 &&
                      img->blue_mask == 0xff && img->byte_order == LSBFirst;
    for (int y = 0; y < part.height; ++y) {
      std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(dy + y) * out.stride + static_cast<std::size_t>(dx) * 4;
      if (fast) {
        const char* src = img->data + static_cast<std::size_t>(y) * img->bytes_per_line;
        for (int x = 0; x < part.width; ++x) {  // BGRX -> BGRA with an opaque alpha
          std::uint32_t px;
          std::memcpy(&px, src + x * 4, 4);
          px |= 0xff000000u;
          std::memcpy(dst + x * 4, &px, 4);
        }
      } else {
        for (int x = 0; x < part.width; ++x) {
          const unsigned long p = XGetPixel(img, x, y);
          auto channel = [&](unsigned long mask) -> std::uint8_t {
            if (!mask) return 0;
            int shift = 0;
            while (!((mask >> shift) & 1)) ++shift;
            const unsigned long v = (p & mask) >> shift, max = mask >> shift;
            return static_cast<std::uint8_t>(v * 255 / max);
          };
          dst[x * 4 + 0] = channel(img->blue_mask);
          dst[x * 4 + 1] = channel(img->green_mask);
          dst[x * 4 + 2] = channel(img->red_mask);
          dst[x * 4 + 3] = 255;
        }
      }
    }
    return true;
  }

  bool ensure_shm(int w, int h) {
    if (shm_img_ && shm_img_->width == w && shm_img_->height == h) return true;
    release_shm();
    Visual* vis = DefaultVisual(c_->dpy, c_->screen);
    const int depth = DefaultDepth(c_->dpy, c_->screen);
    shm_img_ = XShmCreateImage(c_->dpy, vis, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm_info_,
                               static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!shm_img_) return false;
    shm_info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(shm_img_->bytes_per_line) * h, IPC_CREAT | 0600);
    if (shm_info_.shmid < 0) {
      XDestroyImage(shm_img_);
      shm_img_ = nullptr;
      return false;
    }
    void* addr = shmat(shm_info_.shmid, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {  // attach refused (limits): the plain path takes over
      shmctl(shm_info_.shmid, IPC_RMID, nullptr);
      XDestroyImage(shm_img_);
      shm_img_ = nullptr;
      return false;
    }
    shm_info_.shmaddr = shm_img_->data = static_cast<char*>(addr);
    shm_info_.readOnly = False;
    reset_error(c_->dpy);
    const bool attached = XShmAttach(c_->dpy, &shm_info_);
    XSync(c_->dpy, False);
    shmctl(shm_info_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    if (!attached || last_error(c_->dpy)) {
      shmdt(shm_info_.shmaddr);
      shm_img_->data = nullptr;
      XDestroyImage(shm_img_);
      shm_img_ = nullptr;
      return false;
    }
    attached_ = true;
    return true;
  }

  void release_shm() {
    if (!shm_img_) return;
    if (attached_) {
      XShmDetach(c_->dpy, &shm_info_);
      XSync(c_->dpy, False);
    }
    shmdt(shm_info_.shmaddr);
    shm_img_->data = nullptr;
    XDestroyImage(shm_img_);
    shm_img_ = nullptr;
    attached_ = false;
  }

  bool capture_shm(const Rect& part, const Rect& whole, ImageBGRA& out) {
    if (!ensure_shm(part.width, part.height)) return false;
    reset_error(c_->dpy);
    if (!XShmGetImage(c_->dpy, c_->root, shm_img_, part.x, part.y, AllPlanes)) return false;
    if (last_error(c_->dpy)) return false;
    return copy_image(shm_img_, part, whole, out);
  }

  bool capture_plain(const Rect& part, const Rect& whole, ImageBGRA& out) {
    reset_error(c_->dpy);
    XImage* img = XGetImage(c_->dpy, c_->root, part.x, part.y, static_cast<unsigned>(part.width),
                            static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
    if (!img) return false;
    copy_image(img, part, whole, out);
    XDestroyImage(img);
    return true;
  }

  std::shared_ptr<Connection> c_;
  std::atomic<bool> shm_available_{false};  // written under the connection's lock, read by method()
  std::atomic<bool> force_xgetimage_{false};
  XImage* shm_img_ = nullptr;
  XShmSegmentInfo shm_info_{};
  bool attached_ = false;
};

}  // namespace

std::unique_ptr<platform::Display> make_display(std::shared_ptr<Connection> c) {
  return std::make_unique<X11Display>(std::move(c));
}

std::string display_capture_method(platform::Display& d) {
  auto* x = dynamic_cast<X11Display*>(&d);
  return x ? x->method() : "";
}

void display_force_xgetimage(platform::Display& d, bool on) {
  if (auto* x = dynamic_cast<X11Display*>(&d)) x->set_force_xgetimage(on);
}

}  // namespace grindle::platform::x11
