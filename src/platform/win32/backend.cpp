#include "platform/win32/parts.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_api.h"

#include <timeapi.h>

namespace grindle::platform::win32 {
namespace {

// Per-monitor DPI awareness (Windows 10 1703 and later; system awareness before that), so
// that no coordinate is scaled behind the program's back.
void become_dpi_aware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    auto set_context = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is ((DPI_AWARENESS_CONTEXT)-4).
    if (set_context && set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return;
  }
  SetProcessDPIAware();
}

class Win32Backend final : public Backend {
 public:
  const char* name() const override { return "win32"; }
  Display& display() override { return display_; }
  Keyboard& keyboard() override { return keyboard_; }
  Mouse& mouse() override { return mouse_; }
  Windows& windows() override { return windows_; }
  Processes& processes() override { return processes_; }

 private:
  Win32Display display_;
  Win32Keyboard keyboard_;
  Win32Mouse mouse_;
  Win32Windows windows_;
  Win32Processes processes_;
};

}  // namespace

std::unique_ptr<Backend> create_backend() {
  become_dpi_aware();
  // Sleeps (the clock's waits between inputs) wake within a millisecond instead of the
  // default 15.6 ms timer tick. Ends with the process.
  timeBeginPeriod(1);
  return std::make_unique<Win32Backend>();
}

}  // namespace grindle::platform::win32
