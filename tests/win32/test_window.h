#pragma once
// A window titled like the game's, with a 1280 x 720 client area painting a known pattern.
// It runs on a thread of its own and records the input messages it receives.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace grindle::platform::win32::test {

struct Message {
  UINT id = 0;
  WPARAM w = 0;
  LPARAM l = 0;
};

// The pattern's colour at client pixel (x, y), as B, G, R: unique for every pixel of the
// client area, so that a capture shifted by any amount differs.
void pattern_bgr(int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r);

class TestWindow {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  // Creates the window with its outer top-left corner at (x, y) and shows it in front.
  TestWindow(const std::wstring& title, int x, int y, int client_width, int client_height, bool pattern);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  DWORD thread_id() const { return thread_id_; }
  std::vector<Message> messages();
  void clear();
  // Makes the window's thread stop answering messages until `release` is signalled.
  void hang_until(HANDLE release);
  // Waits (at most timeout_ms) until `done` holds for the recorded messages.
  bool wait_for(const std::function<bool(const std::vector<Message>&)>& done, DWORD timeout_ms = 5000);

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  void run(const std::wstring& title, int x, int y, int cw, int ch);
  void record(UINT msg, WPARAM w, LPARAM l);
  void paint();

  bool pattern_ = false;
  std::vector<std::uint8_t> pixels_;
  int client_width_ = 0;
  int client_height_ = 0;
  HWND hwnd_ = nullptr;
  DWORD thread_id_ = 0;
  HANDLE changed_ = nullptr;
  std::mutex mutex_;
  std::vector<Message> messages_;
  std::thread thread_;
};

// Waits until `hwnd` is the foreground window, asking for it again while it is not.
bool bring_to_front(HWND hwnd, DWORD timeout_ms = 5000);

}  // namespace grindle::platform::win32::test
