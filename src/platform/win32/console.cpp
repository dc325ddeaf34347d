#include "platform/win32/console.h"

#include "platform/win32/win32_api.h"

namespace grindle::platform {
namespace {
bool enable_for(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (!GetConsoleMode(h, &mode)) return false;  // not a console (redirected to a file or a pipe)
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  return SetConsoleMode(h, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
}  // namespace

bool enable_console_colours() {
  SetConsoleOutputCP(CP_UTF8);  // log lines are UTF-8
  const bool out = enable_for(STD_OUTPUT_HANDLE);
  const bool err = enable_for(STD_ERROR_HANDLE);
  return out || err;
}

}  // namespace grindle::platform
