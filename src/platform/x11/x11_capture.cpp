// Desktop capture: XShmGetImage into a shared segment, XGetImage when shared memory is missing or
// fails. Rectangles are clipped to the root window; what lies outside reads black. A capture of
// an unchanged desktop is one server request; the pixels are lent out of the segment as they are.
#include "platform/x11/x11_internal.h"
#include <X11/extensions/XShm.h>
#ifdef GRINDLE_X11_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>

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
    std::lock_guard cap(capture_mutex_);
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
    return capture_view(rect, [&](const PixelView& view) {
      out.reshape(rect.width, rect.height);
      fill_outside(out, view.part);
      const std::size_t row_bytes = static_cast<std::size_t>(view.part.width) * 4;
      for (int y = 0; y < view.part.height; ++y) {
        const std::uint8_t* src = view.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(view.stride);
        std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(view.part.y + y) * static_cast<std::size_t>(out.stride) +
                            static_cast<std::size_t>(view.part.x) * 4;
        if (view.alpha_valid) {
          std::memcpy(dst, src, row_bytes);
        } else {
          copy_row_opaque(src, dst, static_cast<std::size_t>(view.part.width));
        }
      }
    });
  }

  // The shared segment belongs to the capture lock; the connection's lock is held only for the
  // server requests, so input and window calls on the same connection never wait for a copy.
  bool capture_view(const Rect& rect, const std::function<void(const PixelView&)>& use) override {
    if (rect.width <= 0 || rect.height <= 0) return false;
    std::lock_guard cap(capture_mutex_);
    Rect part;
    XImage* img = nullptr;
    bool owned = false;  // img came from XGetImage and is destroyed here
    {
      std::lock_guard lk(c_->mutex);
      part = intersect(rect, cached_root_rect());
      if (!part.empty() && shm_available_ && !force_xgetimage_.load()) {
        if (grab_shm(part)) {
          img = shm_img_;
        } else {
          // The desktop may have shrunk under a cached size: ask once more before giving up on XShm.
          root_checked_ = false;
          part = intersect(rect, cached_root_rect());
          if (part.empty()) {
            img = nullptr;
          } else if (grab_shm(part)) {
            img = shm_img_;
          } else {
            shm_available_ = false;  // fall back for good
            release_shm();
          }
        }
      }
      if (!part.empty() && !img) {
        img = grab_plain(part);
        if (!img) return false;
        owned = true;
      }
    }
    const Rect local{part.x - rect.x, part.y - rect.y, part.width, part.height};
    if (part.empty()) {
      use(PixelView{nullptr, 0, Rect{0, 0, 0, 0}, true});
      return true;
    }
    if (is_bgrx(img)) {
      use(PixelView{reinterpret_cast<const std::uint8_t*>(img->data), img->bytes_per_line, local, false});
    } else {
      convert_slow(img, part.width, part.height, converted_);
      use(PixelView{converted_.pixels.data(), converted_.stride, local, true});
    }
    if (owned) XDestroyImage(img);
    return true;
  }

  std::string method() const { return shm_available_ && !force_xgetimage_.load() ? "xshm" : "xgetimage"; }
  void set_force_xgetimage(bool on) { force_xgetimage_ = on; }

 private:
  Rect root_rect() {
    XWindowAttributes a{};
    XGetWindowAttributes(c_->dpy, c_->root, &a);
    return Rect{0, 0, a.width, a.height};
  }

  // The root window's size, asked of the server at most once a second (and again after a failed
  // capture), so that a capture of an unchanged desktop costs one request. With the connection's lock.
  Rect cached_root_rect() {
    const auto now = std::chrono::steady_clock::now();
    if (!root_checked_ || now - root_checked_at_ > std::chrono::seconds(1)) {
      root_ = root_rect();
      root_checked_ = true;
      root_checked_at_ = now;
    }
    return root_;
  }

  static bool is_bgrx(const XImage* img) {
    return img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->green_mask == 0xff00 &&
           img->blue_mask == 0xff && img->byte_order == LSBFirst;
  }

  // Rows of `part` of `out` that lie outside the desktop: opaque black.
  static void fill_outside(ImageBGRA& out, const Rect& part) {
    const std::uint32_t black = 0xff000000u;
    auto fill = [&](int x, int y, int w, int h) {
      for (int r = y; r < y + h; ++r) {
        std::uint8_t* row = out.pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(out.stride) +
                            static_cast<std::size_t>(x) * 4;
        for (int i = 0; i < w; ++i) std::memcpy(row + static_cast<std::size_t>(i) * 4, &black, 4);
      }
    };
    if (part.width <= 0 || part.height <= 0) {
      fill(0, 0, out.width, out.height);
      return;
    }
    fill(0, 0, out.width, part.y);
    fill(0, part.y + part.height, out.width, out.height - part.y - part.height);
    fill(0, part.y, part.x, part.height);
    fill(part.x + part.width, part.y, out.width - part.x - part.width, part.height);
  }

  // BGRX -> BGRA with an opaque alpha, a 32-bit word at a time.
  static void copy_row_opaque(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
      std::uint32_t px;
      std::memcpy(&px, src + i * 4, 4);
      px |= 0xff000000u;
      std::memcpy(dst + i * 4, &px, 4);
    }
  }

  // Any other visual: pixel by pixel through the masks, into `out` (w x h, opaque).
  static void convert_slow(XImage* img, int w, int h, ImageBGRA& out) {
    out.reshape(w, h);
    auto channel = [](unsigned long p, unsigned long mask) -> std::uint8_t {
      if (!mask) return 0;
      int shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      const unsigned long v = (p & mask) >> shift, max = mask >> shift;
      return static_cast<std::uint8_t>(v * 255 / max);
    };
    for (int y = 0; y < h; ++y) {
      std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.stride);
      for (int x = 0; x < w; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        std::uint8_t* px = dst + static_cast<std::size_t>(x) * 4;
        px[0] = channel(p, img->blue_mask);
        px[1] = channel(p, img->green_mask);
        px[2] = channel(p, img->red_mask);
        px[3] = 255;
      }
    }
  }

  bool ensure_shm(int w, int h) {
    if (shm_img_ && shm_img_->width == w && shm_img_->height == h) return true;
    release_shm();
    Visual* vis = DefaultVisual(c_->dpy, c_->screen);
    const int depth = DefaultDepth(c_->dpy, c_->screen);
    shm_img_ = XShmCreateImage(c_->dpy, vis, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm_info_,
                               static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!shm_img_) return false;
    shm_info_.shmid = shmget(IPC_PRIVATE,
                             static_cast<std::size_t>(shm_img_->bytes_per_line) * static_cast<std::size_t>(h),
                             IPC_CREAT | 0600);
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

  // XShmGetImage of `part` into the segment; with both locks held.
  bool grab_shm(const Rect& part) {
    if (!ensure_shm(part.width, part.height)) return false;
    reset_error(c_->dpy);
    if (!XShmGetImage(c_->dpy, c_->root, shm_img_, part.x, part.y, AllPlanes)) return false;
    return last_error(c_->dpy) == 0;
  }

  XImage* grab_plain(const Rect& part) {
    reset_error(c_->dpy);
    return XGetImage(c_->dpy, c_->root, part.x, part.y, static_cast<unsigned>(part.width),
                     static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
  }

  std::shared_ptr<Connection> c_;
  std::mutex capture_mutex_;                // the segment, the conversion buffer (taken before c_->mutex)
  std::atomic<bool> shm_available_{false};  // written under both locks, read by method()
  std::atomic<bool> force_xgetimage_{false};
  XImage* shm_img_ = nullptr;
  XShmSegmentInfo shm_info_{};
  bool attached_ = false;
  ImageBGRA converted_;  // pixels of a visual other than 32-bit BGRX
  // The root window's size (with the connection's lock).
  Rect root_;
  bool root_checked_ = false;
  std::chrono::steady_clock::time_point root_checked_at_;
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
