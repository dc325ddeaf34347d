// Desktop duplication (DXGI 1.2): the compositor hands over each new desktop image as a GPU
// texture, which is copied to a CPU-readable texture kept per monitor. Much cheaper than
// BitBlt for large captures; not available everywhere (remote sessions, some drivers, Wine),
// so the display falls back to BitBlt.
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/win32/capture.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_api.h"

#include <d3d11.h>
#include <dxgi1_2.h>

namespace grindle::platform::win32 {
namespace {

template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  Com(Com&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Com& operator=(Com&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  ~Com() { reset(); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** put() {
    reset();
    return &p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

struct Output {
  Com<ID3D11Device> device;
  Com<ID3D11DeviceContext> context;
  Com<IDXGIOutput1> output;
  Com<IDXGIOutputDuplication> duplication;
  Com<ID3D11Texture2D> staging;
  Rect rect;
  bool have_frame = false;
};

bool duplicate(Output& o) {
  o.duplication.reset();
  o.staging.reset();
  o.have_frame = false;
  if (FAILED(o.output->DuplicateOutput(o.device.get(), o.duplication.put()))) return false;
  DXGI_OUTDUPL_DESC desc{};
  o.duplication->GetDesc(&desc);
  if (desc.Rotation != DXGI_MODE_ROTATION_IDENTITY && desc.Rotation != DXGI_MODE_ROTATION_UNSPECIFIED) {
    o.duplication.reset();
    return false;  // rotated monitors come through BitBlt
  }
  D3D11_TEXTURE2D_DESC t{};
  t.Width = desc.ModeDesc.Width;
  t.Height = desc.ModeDesc.Height;
  t.MipLevels = 1;
  t.ArraySize = 1;
  t.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  t.SampleDesc.Count = 1;
  t.Usage = D3D11_USAGE_STAGING;
  t.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  if (FAILED(o.device->CreateTexture2D(&t, nullptr, o.staging.put()))) {
    o.duplication.reset();
    return false;
  }
  return true;
}

class DuplicationCapture final : public ScreenCapture {
 public:
  explicit DuplicationCapture(std::vector<Output> outputs) : outputs_(std::move(outputs)) {}

  bool copy(const Rect& area, ImageBGRA& out, int dx, int dy) override {
    for (auto& o : outputs_) {
      if (intersect(area, o.rect) == area) return copy_from(o, area, out, dx, dy);
    }
    return false;  // spans monitors: BitBlt handles it
  }

 private:
  bool refresh(Output& o) {
    if (!o.duplication && !duplicate(o)) return false;
    DXGI_OUTDUPL_FRAME_INFO info{};
    Com<IDXGIResource> resource;
    // Without a new frame since the last call the kept copy is still the desktop's image.
    HRESULT hr = o.duplication->AcquireNextFrame(o.have_frame ? 0 : 200, &info, resource.put());
    if (hr == DXGI_ERROR_WAIT_TIMEOUT) return o.have_frame;
    if (hr == DXGI_ERROR_ACCESS_LOST) {  // mode change, secure desktop, ...: start again next time
      o.duplication.reset();
      o.have_frame = false;
      return false;
    }
    if (FAILED(hr)) return false;
    if (info.LastPresentTime.QuadPart != 0 || !o.have_frame) {
      Com<ID3D11Texture2D> texture;
      if (SUCCEEDED(resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(texture.put())))) {
        o.context->CopyResource(o.staging.get(), texture.get());
        o.have_frame = true;
      }
    }
    o.duplication->ReleaseFrame();
    return o.have_frame;
  }

  bool copy_from(Output& o, const Rect& area, ImageBGRA& out, int dx, int dy) {
    if (!refresh(o)) return false;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(o.context->Map(o.staging.get(), 0, D3D11_MAP_READ, 0, &mapped))) return false;
    const auto* base = static_cast<const std::uint8_t*>(mapped.pData);
    const int sx = area.x - o.rect.x, sy = area.y - o.rect.y;
    for (int y = 0; y < area.height; ++y) {
      const std::uint8_t* src = base + static_cast<std::size_t>(sy + y) * mapped.RowPitch + static_cast<std::size_t>(sx) * 4;
      std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>((dy + y) * out.stride + dx * 4);
      std::memcpy(dst, src, static_cast<std::size_t>(area.width) * 4);
      for (int x = 0; x < area.width; ++x) dst[x * 4 + 3] = 255;
    }
    o.context->Unmap(o.staging.get(), 0);
    return true;
  }

  std::vector<Output> outputs_;
};

}  // namespace

std::unique_ptr<ScreenCapture> make_duplication_capture() {
  Com<IDXGIFactory1> factory;
  if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory.put())))) return nullptr;
  std::vector<Output> outputs;
  Com<IDXGIAdapter1> adapter;
  for (UINT a = 0; factory->EnumAdapters1(a, adapter.put()) != DXGI_ERROR_NOT_FOUND; ++a) {
    Com<IDXGIOutput> output;
    for (UINT i = 0; adapter->EnumOutputs(i, output.put()) != DXGI_ERROR_NOT_FOUND; ++i) {
      DXGI_OUTPUT_DESC desc{};
      if (FAILED(output->GetDesc(&desc)) || !desc.AttachedToDesktop) continue;
      Output o;
      if (FAILED(output->QueryInterface(__uuidof(IDXGIOutput1), reinterpret_cast<void**>(o.output.put())))) continue;
      const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
      if (FAILED(D3D11CreateDevice(adapter.get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, levels,
                                   static_cast<UINT>(std::size(levels)), D3D11_SDK_VERSION, o.device.put(),
                                   nullptr, o.context.put()))) {
        continue;
      }
      const RECT& r = desc.DesktopCoordinates;
      o.rect = Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
      if (!duplicate(o)) continue;
      outputs.push_back(std::move(o));
    }
  }
  if (outputs.empty()) return nullptr;
  return std::make_unique<DuplicationCapture>(std::move(outputs));
}

}  // namespace grindle::platform::win32
