// Console colours: the mode is switched on for a real console and refused for redirected output.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/console.h"

namespace grindle::platform {
namespace {

// Points standard output and error at `out` / `err` for the life of the object.
class StdHandles {
 public:
  StdHandles(HANDLE out, HANDLE err)
      : saved_out_(GetStdHandle(STD_OUTPUT_HANDLE)), saved_err_(GetStdHandle(STD_ERROR_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
  }
  ~StdHandles() {
    SetStdHandle(STD_OUTPUT_HANDLE, saved_out_);
    SetStdHandle(STD_ERROR_HANDLE, saved_err_);
  }
  StdHandles(const StdHandles&) = delete;
  StdHandles& operator=(const StdHandles&) = delete;

 private:
  HANDLE saved_out_;
  HANDLE saved_err_;
};

HANDLE open_console() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

TEST(Win32Console, ColoursAreSwitchedOnForAConsole) {
  // The program's own console when it has one; otherwise (run with redirected output, as under
  // CTest) a console made for the test.
  HANDLE console = open_console();
  bool allocated = false;
  if (console == INVALID_HANDLE_VALUE) {
    FreeConsole();
    allocated = AllocConsole() != 0;
    console = open_console();
  }
  ASSERT_NE(console, INVALID_HANDLE_VALUE) << "no console for this program";
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(console, &mode));
  ASSERT_TRUE(SetConsoleMode(console, mode & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING)));
  {
    StdHandles redirect(console, console);
    EXPECT_TRUE(enable_console_colours());
  }
  ASSERT_TRUE(GetConsoleMode(console, &mode));
  EXPECT_NE(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
  CloseHandle(console);
  if (allocated) FreeConsole();
}

TEST(Win32Console, RedirectedOutputIsNoConsole) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"grindle_console_" + std::to_wstring(GetCurrentProcessId());
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    StdHandles redirect(file, file);
    EXPECT_FALSE(enable_console_colours());
  }
  CloseHandle(file);
}

}  // namespace
}  // namespace grindle::platform
