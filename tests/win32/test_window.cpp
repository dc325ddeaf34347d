#include "test_window.h"

#include <future>
#include <stdexcept>

namespace grindle::platform::win32::test {

void pattern_bgr(int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
  b = static_cast<std::uint8_t>(x & 0xff);
  g = static_cast<std::uint8_t>(y & 0xff);
  r = static_cast<std::uint8_t>((((x >> 8) << 2) | (y >> 8)) * 13 + 7);
}

TestWindow::TestWindow(const std::wstring& title, int x, int y, int client_width, int client_height, bool pattern)
    : pattern_(pattern), client_width_(client_width), client_height_(client_height) {
  changed_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (pattern_) {
    pixels_.resize(static_cast<std::size_t>(client_width) * client_height * 4);
    for (int py = 0; py < client_height; ++py) {
      for (int px = 0; px < client_width; ++px) {
        std::uint8_t* p = &pixels_[(static_cast<std::size_t>(py) * client_width + px) * 4];
        pattern_bgr(px, py, p[0], p[1], p[2]);
        p[3] = 0;
      }
    }
  }
  std::promise<void> created;
  auto ready = created.get_future();
  thread_ = std::thread([&] {
    try {
      run(title, x, y, client_width, client_height);
    } catch (...) {
      created.set_exception(std::current_exception());
      return;
    }
    created.set_value();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  });
  try {
    ready.get();
  } catch (...) {
    thread_.join();
    throw;
  }
}

TestWindow::~TestWindow() {
  PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  thread_.join();
  CloseHandle(changed_);
}

void TestWindow::run(const std::wstring& title, int x, int y, int cw, int ch) {
  static const wchar_t* kClass = L"GrindleTestWindow";
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TestWindow::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    wc.lpszClassName = kClass;
    return RegisterClassExW(&wc);
  }();
  if (!atom) throw std::runtime_error("RegisterClassExW failed");
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT r{0, 0, cw, ch};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  thread_id_ = GetCurrentThreadId();
  hwnd_ = CreateWindowExW(0, kClass, title.c_str(), style, x, y, r.right - r.left, r.bottom - r.top, nullptr,
                          nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd_) throw std::runtime_error("CreateWindowExW failed");
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
}

LRESULT CALLBACK TestWindow::proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, w, l);
  switch (msg) {
    case WM_PAINT:
      if (self->pattern_) {
        self->paint();
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      if (self->pattern_) return 1;
      break;
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSEWHEEL: case WM_KEYDOWN: case WM_KEYUP:
    case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR:
      self->record(msg, w, l);
      if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) return 0;  // no menu mode
      break;
    case WM_APP:
      WaitForSingleObject(reinterpret_cast<HANDLE>(l), 30000);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

void TestWindow::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = client_width_;
  info.bmiHeader.biHeight = -client_height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, client_width_, client_height_, 0, 0, 0, client_height_, pixels_.data(), &info,
                    DIB_RGB_COLORS);
  EndPaint(hwnd_, &ps);
}

void TestWindow::record(UINT msg, WPARAM w, LPARAM l) {
  {
    std::lock_guard lk(mutex_);
    messages_.push_back(Message{msg, w, l});
  }
  SetEvent(changed_);
}

std::vector<Message> TestWindow::messages() {
  std::lock_guard lk(mutex_);
  return messages_;
}

void TestWindow::hang_until(HANDLE release) { PostMessageW(hwnd_, WM_APP, 0, reinterpret_cast<LPARAM>(release)); }

void TestWindow::clear() {
  std::lock_guard lk(mutex_);
  messages_.clear();
}

bool TestWindow::wait_for(const std::function<bool(const std::vector<Message>&)>& done, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  while (true) {
    {
      std::lock_guard lk(mutex_);
      if (done(messages_)) return true;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    WaitForSingleObject(changed_, static_cast<DWORD>(deadline - now));
  }
}

bool bring_to_front(HWND hwnd, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  while (GetForegroundWindow() != hwnd) {
    if (GetTickCount64() >= deadline) return false;
    SetForegroundWindow(hwnd);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return true;
}

}  // namespace grindle::platform::win32::test
