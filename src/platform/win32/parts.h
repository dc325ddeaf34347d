#pragma once
// The pieces of the Windows back end, one class per part of the platform interface.
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/platform.h"

namespace grindle::platform::win32 {

class ScreenCapture;  // capture.h

class Win32Display final : public Display {
 public:
  Win32Display();
  ~Win32Display() override;
  Rect virtual_desktop() override;
  std::vector<Monitor> monitors() override;
  bool capture(const Rect& rect, ImageBGRA& out) override;

 private:
  std::mutex mutex_;
  std::unique_ptr<ScreenCapture> gdi_;
  std::unique_ptr<ScreenCapture> duplication_;
  bool duplication_failed_ = false;
};

class HotkeyThread;  // hotkeys.h

class Win32Keyboard final : public Keyboard {
 public:
  Win32Keyboard();
  ~Win32Keyboard() override;
  bool press(const std::string& keys) override;
  bool release(const std::string& keys) override;
  bool send(const std::string& keys) override;
  bool write(const std::string& text) override;
  std::optional<HotkeyId> add_hotkey(const std::string& keys, std::function<void()> callback) override;
  void remove_hotkey(HotkeyId id) override;

 private:
  std::mutex mutex_;
  std::unique_ptr<HotkeyThread> hotkeys_;
};

class Win32Mouse final : public Mouse {
 public:
  Point position() override;
  void move_to(Point p) override;
  void press(Button b) override;
  void release(Button b) override;
  void wheel(int notches) override;
};

class Win32Windows final : public Windows {
 public:
  // The visible top-level windows, front to back.
  std::vector<WindowInfo> list() override;
  bool set_topmost(WindowHandle window, bool topmost) override;
};

class Win32Processes final : public Processes {
 public:
  std::vector<ProcessInfo> list() override;
  bool exists(const std::string& image_name) override;
  int terminate(const std::string& image_name) override;
  bool terminate_pid(std::uint32_t pid) override;
  bool start(const std::string& executable, const std::vector<std::string>& arguments,
             const std::string& working_directory = {}) override;
  bool shutdown() override;
};

// Full image name ("D2R.exe") of a running process; empty when it cannot be read.
std::string image_name_of(std::uint32_t pid);

}  // namespace grindle::platform::win32
