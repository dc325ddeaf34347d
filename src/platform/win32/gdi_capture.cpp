#include <cstring>

#include "platform/win32/capture.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_api.h"

namespace grindle::platform::win32 {
namespace {

// BitBlt from the screen into a top-down 32-bit DIB section that is kept between calls.
class GdiCapture final : public ScreenCapture {
 public:
  ~GdiCapture() override { release(); }

  bool copy(const Rect& area, ImageBGRA& out, int dx, int dy) override {
    if (!ensure(area.width, area.height)) return false;
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    const BOOL ok = BitBlt(memory_dc_, 0, 0, area.width, area.height, screen, area.x, area.y, SRCCOPY);
    const DWORD err = ok ? 0 : GetLastError();
    ReleaseDC(nullptr, screen);
    if (!ok) {
      log(LogLevel::warning, "win32: BitBlt capture failed: " + error_text(err));
      return false;
    }
    GdiFlush();
    const auto* src = static_cast<const std::uint8_t*>(bits_);
    for (int y = 0; y < area.height; ++y) {
      std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>((dy + y) * out.stride + dx * 4);
      std::memcpy(dst, src + static_cast<std::size_t>(y * width_ * 4), static_cast<std::size_t>(area.width) * 4);
      for (int x = 0; x < area.width; ++x) dst[x * 4 + 3] = 255;
    }
    return true;
  }

 private:
  bool ensure(int w, int h) {
    if (bitmap_ && w <= width_ && h <= height_) return true;
    release();
    memory_dc_ = CreateCompatibleDC(nullptr);
    if (!memory_dc_) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(memory_dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (!bitmap_ || !bits_) {
      release();
      return false;
    }
    previous_ = SelectObject(memory_dc_, bitmap_);
    width_ = w;
    height_ = h;
    return true;
  }

  void release() {
    if (memory_dc_ && previous_) SelectObject(memory_dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (memory_dc_) DeleteDC(memory_dc_);
    memory_dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
  }

  HDC memory_dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

std::unique_ptr<ScreenCapture> make_gdi_capture() { return std::make_unique<GdiCapture>(); }

}  // namespace grindle::platform::win32
