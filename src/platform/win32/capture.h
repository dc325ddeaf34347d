#pragma once
// Copying desktop pixels: through GDI (BitBlt from the screen) or DXGI desktop duplication.
#include <memory>

#include "platform/platform.h"

namespace grindle::platform::win32 {

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Copies `area` (desktop pixels, inside the virtual desktop) into `out` at (dx, dy).
  // Alpha is set to 255. False when the pixels could not be read.
  virtual bool copy(const Rect& area, ImageBGRA& out, int dx, int dy) = 0;
};

std::unique_ptr<ScreenCapture> make_gdi_capture();
// No value when desktop duplication is not available (older Windows, remote sessions, Wine).
std::unique_ptr<ScreenCapture> make_duplication_capture();

}  // namespace grindle::platform::win32
