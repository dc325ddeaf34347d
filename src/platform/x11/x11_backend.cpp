#include "platform/x11/x11_backend.h"

#include "platform/x11/x11_internal.h"

namespace grindle::platform::x11 {
namespace {

class X11Backend : public Backend {
 public:
  explicit X11Backend(const std::string& display_name)
      : c_(std::make_shared<Connection>(display_name)),
        display_(make_display(c_)),
        keyboard_(make_keyboard(c_)),
        mouse_(make_mouse(c_)),
        windows_(make_windows(c_)),
        processes_(make_processes()) {}
  ~X11Backend() override {
    // The hotkey thread ends before the shared connection closes.
    keyboard_.reset();
  }
  const char* name() const override { return "x11"; }
  platform::Display& display() override { return *display_; }
  Keyboard& keyboard() override { return *keyboard_; }
  Mouse& mouse() override { return *mouse_; }
  Windows& windows() override { return *windows_; }
  Processes& processes() override { return *processes_; }

 private:
  std::shared_ptr<Connection> c_;
  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Mouse> mouse_;
  std::unique_ptr<Windows> windows_;
  std::unique_ptr<Processes> processes_;
};

}  // namespace

std::unique_ptr<Backend> make_backend(const std::string& display_name) {
  return std::make_unique<X11Backend>(display_name);
}

std::string capture_method(Backend& backend) { return display_capture_method(backend.display()); }
void force_xgetimage(Backend& backend, bool on) { display_force_xgetimage(backend.display(), on); }

}  // namespace grindle::platform::x11
