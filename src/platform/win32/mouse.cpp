#include "platform/win32/input.h"
#include "platform/win32/parts.h"

namespace grindle::platform::win32 {
namespace {

// Absolute coordinates run from 0 to 65535 across the virtual desktop. Aiming at the middle
// of the pixel lands on it whichever way Windows rounds.
LONG normalised(int offset, int extent) {
  if (extent <= 1) return 0;
  const long long n = (2LL * offset + 1) * 65536 / (2LL * extent);
  return static_cast<LONG>(n < 0 ? 0 : (n > 65535 ? 65535 : n));
}

void send_mouse(DWORD flags, DWORD data = 0) {
  std::vector<INPUT> inputs(1);
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = flags;
  inputs[0].mi.mouseData = data;
  send_inputs(inputs);
}

DWORD button_flag(Button b, bool down) {
  switch (b) {
    case Button::left: return down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    case Button::right: return down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    case Button::middle: return down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
  }
  return 0;
}

}  // namespace

Point Win32Mouse::position() {
  POINT p{};
  GetCursorPos(&p);
  return Point{p.x, p.y};
}

void Win32Mouse::move_to(Point p) {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  std::vector<INPUT> inputs(1);
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dx = normalised(p.x - vx, vw);
  inputs[0].mi.dy = normalised(p.y - vy, vh);
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  send_inputs(inputs);
}

void Win32Mouse::press(Button b) { send_mouse(button_flag(b, true)); }
void Win32Mouse::release(Button b) { send_mouse(button_flag(b, false)); }

void Win32Mouse::wheel(int notches) {
  if (notches == 0) return;
  send_mouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(notches * WHEEL_DELTA));
}

}  // namespace grindle::platform::win32
