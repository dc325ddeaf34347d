// Started by the process tests: writes its working folder and its arguments (one per line,
// UTF-8) to the file named by its first argument, signals the named event given second, then
// waits until the test ends it (or its parent, whose id comes third, is gone).
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {
std::string utf8(const wchar_t* s) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();
  return out;
}
}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 4) return 2;
  wchar_t cwd[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, cwd);
  std::string text = utf8(cwd) + "\n";
  for (int i = 1; i < argc; ++i) text += utf8(argv[i]) + "\n";

  const std::wstring target = argv[1];
  const std::wstring partial = target + L".part";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);

  if (HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2])) {
    SetEvent(done);
    CloseHandle(done);
  }
  const DWORD parent_pid = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
  HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, parent_pid);
  if (parent) {
    WaitForSingleObject(parent, 120000);
    CloseHandle(parent);
  }
  return 0;
}
