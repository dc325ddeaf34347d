#include <algorithm>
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

bool all_black(const ImageBGRA& image) {
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    if (image.pixels[i] | image.pixels[i + 1] | image.pixels[i + 2]) return false;
  }
  return true;
}

// Some drivers hand out duplicated frames that stay black. One look at the primary monitor
// through both methods tells: black through duplication while BitBlt shows something.
bool duplication_agrees_with_gdi(ScreenCapture& duplication, ScreenCapture& gdi, const std::vector<Monitor>& monitors) {
  Rect area;
  for (const auto& m : monitors) {
    if (m.primary || area.empty()) area = Rect{m.rect.x, m.rect.y, std::min(m.rect.width, 512), std::min(m.rect.height, 512)};
  }
  if (area.empty()) return true;
  ImageBGRA a, b;
  a.resize(area.width, area.height);
  b.resize(area.width, area.height);
  if (!gdi.copy(area, b, 0, 0)) return true;  // nothing to compare with
  if (!duplication.copy(area, a, 0, 0)) return false;
  return !all_black(a) || all_black(b);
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
    if (duplication_ && !duplication_agrees_with_gdi(*duplication_, *gdi_, monitors())) {
      log(LogLevel::warning, "win32: desktop duplication gives black pictures here, capturing with BitBlt");
      duplication_.reset();
    }
    duplication_failed_ = !duplication_;
    log(LogLevel::debug, duplication_ ? "win32: capturing through desktop duplication"
                                      : "win32: desktop duplication unavailable, capturing with BitBlt");
  }
  if (duplication_ && duplication_->copy(inside, out, dx, dy)) return true;
  return gdi_->copy(inside, out, dx, dy);
}

}  // namespace grindle::platform::win32
