#pragma once
// Global hotkeys: RegisterHotKey on a thread of their own that runs a message loop and calls
// the callbacks when WM_HOTKEY arrives.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/vk_names.h"

namespace grindle::platform::win32 {

struct HotkeyCombination {
  std::uint32_t modifiers = 0;  // MOD_SHIFT | MOD_CONTROL | MOD_ALT | MOD_WIN
  std::uint32_t vk = 0;
  friend bool operator==(const HotkeyCombination&, const HotkeyCombination&) = default;
};

// Modifiers first, one key last ("ctrl + shift + f9"); a modifier alone is a key too. No value
// when a key other than the last is no modifier.
std::optional<HotkeyCombination> hotkey_combination(const std::vector<VirtualKey>& keys);

class HotkeyThread {
 public:
  HotkeyThread();
  ~HotkeyThread();  // unregisters everything and ends the thread
  HotkeyThread(const HotkeyThread&) = delete;
  HotkeyThread& operator=(const HotkeyThread&) = delete;

  // Registers on the hotkey thread and waits for the answer. No value when Windows refuses
  // (the combination is registered already, by this or another program).
  std::optional<HotkeyId> add(HotkeyCombination combination, std::function<void()> callback);
  void remove(HotkeyId id);

 private:
  struct Request;
  void run();
  bool submit(Request& request);

  std::thread thread_;
  std::atomic<std::uint32_t> thread_id_{0};
  std::atomic<int> next_id_{1};
};

}  // namespace grindle::platform::win32
