#include <cstdlib>
#include <string>

#include "platform/win32/capture.h"
#include "platform/win32/parts.h"
#include "platform/win32/win32_api.h"

namespace grindle::platform::win32 {
namespace {

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
  auto* out = reinterpret_cast<std::vector<Monitor>*>(param);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    out->push_back(Monitor{Rect{r.left, r.top, r.right - r.left, r.bottom - r.top},
                           (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

// GRINDLE_CAPTURE=gdi keeps every capture on BitBlt (for a driver whose duplication misbehaves).
bool duplication_allowed() {
  const char* v = std::getenv("GRINDLE_CAPTURE");
  return !(v && std::string(v) == "gdi");
}

}  // namespace

Win32Display::Win32Display() : gdi_(make_gdi_capture()) {}
Win32Display::~Win32Display() = default;

Rect Win32Display::virtual_desktop() {
  return Rect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
              GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::vector<Monitor> Win32Display::monitors() {
  std::vector<Monitor> out;
  EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&out));
  return out;
}

bool Win32Display::capture(const Rect& rect, ImageBGRA& out) {
  if (rect.width <= 0 || rect.height <= 0) return false;
  out.resize(rect.width, rect.height);
  for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;  // clipped parts: opaque black
  const Rect inside = intersect(rect, virtual_desktop());
  if (inside.empty()) return true;
  const int dx = inside.x - rect.x, dy = inside.y - rect.y;

  std::lock_guard lk(mutex_);
  if (!duplication_ && !duplication_failed_) {
    if (duplication_allowed()) duplication_ = make_duplication_capture();
    duplication_failed_ = !duplication_;
    log(LogLevel::debug, duplication_ ? "win32: capturing through desktop duplication"
                                      : "win32: desktop duplication unavailable, capturing with BitBlt");
  }
  if (duplication_ && duplication_->copy(inside, out, dx, dy)) return true;
  return gdi_->copy(inside, out, dx, dy);
}

}  // namespace grindle::platform::win32
