#include "platform/win32/parts.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_api.h"

#include <objbase.h>
#include <shellapi.h>
#include <tlhelp32.h>

namespace grindle::platform::win32 {
namespace {

struct Snapshot {
  DWORD pid;
  std::wstring exe;
};

std::vector<Snapshot> snapshot() {
  std::vector<Snapshot> out;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) {
    log(LogLevel::warning, "win32: process snapshot failed: " + error_text(GetLastError()));
    return out;
  }
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry)) {
    out.push_back(Snapshot{entry.th32ProcessID, entry.szExeFile});
  }
  CloseHandle(snap);
  return out;
}

// COM for the calling thread, as ShellExecuteEx asks for; undone when the call is over.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

bool enable_shutdown_privilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const bool ok = LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &tp.Privileges[0].Luid) &&
                  AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return ok;
}

std::wstring system_program(const wchar_t* name) {
  std::wstring dir(MAX_PATH, L'\0');
  const UINT n = GetSystemDirectoryW(dir.data(), MAX_PATH);
  dir.resize(n);
  return dir + L"\\" + name;
}

// Runs a program with an argument vector (no command shell) and gives it `wait_ms` to finish:
// false when it cannot start or ends with an error code; true when it ends with 0 or is still
// running then.
bool run_program(const std::wstring& program, const std::vector<std::string>& arguments, DWORD wait_ms) {
  std::wstring command_line = quote_argument(program);
  const std::wstring rest = join_arguments(arguments);
  if (!rest.empty()) command_line += L" " + rest;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &si, &pi)) {
    log(LogLevel::error, "win32: cannot run " + narrow(file_name_of(program)) + ": " + error_text(GetLastError()));
    return false;
  }
  CloseHandle(pi.hThread);
  DWORD code = 0;
  const bool ended = WaitForSingleObject(pi.hProcess, wait_ms) == WAIT_OBJECT_0;
  if (ended && GetExitCodeProcess(pi.hProcess, &code) && code != 0) {
    log(LogLevel::error, "win32: " + narrow(file_name_of(program)) + " failed: " + error_text(code));
  }
  CloseHandle(pi.hProcess);
  return !ended || code == 0;
}

}  // namespace

std::vector<ProcessInfo> Win32Processes::list() {
  std::vector<ProcessInfo> out;
  for (const auto& p : snapshot()) out.push_back(ProcessInfo{p.pid, narrow(p.exe)});
  return out;
}

bool Win32Processes::exists(const std::string& image_name) {
  const std::wstring wanted = widen(image_name);
  if (wanted.empty()) return false;
  for (const auto& p : snapshot()) {
    if (same_file_name(p.exe, wanted)) return true;
  }
  return false;
}

bool Win32Processes::terminate_pid(std::uint32_t pid) {
  if (pid == 0 || pid == GetCurrentProcessId()) return false;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (!process) return false;
  const bool ended = TerminateProcess(process, 1) != 0;
  if (ended) WaitForSingleObject(process, 5000);
  CloseHandle(process);
  return ended;
}

int Win32Processes::terminate(const std::string& image_name) {
  const std::wstring wanted = widen(image_name);
  if (wanted.empty()) return 0;
  const DWORD self = GetCurrentProcessId();
  int ended = 0;
  for (const auto& p : snapshot()) {
    if (p.pid == self || !same_file_name(p.exe, wanted)) continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, p.pid);
    if (!process) {
      log(LogLevel::warning, "win32: cannot open " + image_name + " (pid " + std::to_string(p.pid) +
                                 ") to end it: " + error_text(GetLastError()));
      continue;
    }
    if (TerminateProcess(process, 1)) {
      // Termination is asynchronous; a short wait lets exists() agree with the count.
      WaitForSingleObject(process, 5000);
      ++ended;
    } else {
      log(LogLevel::warning, "win32: cannot end " + image_name + " (pid " + std::to_string(p.pid) +
                                 "): " + error_text(GetLastError()));
    }
    CloseHandle(process);
  }
  return ended;
}

bool Win32Processes::start(const std::string& executable, const std::vector<std::string>& arguments,
                           const std::string& working_directory) {
  ComScope com;
  const std::wstring file = widen(executable);
  const std::wstring parameters = join_arguments(arguments);
  const std::wstring directory = widen(working_directory);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    // The arguments may hold a password: only the program's name goes into the log.
    log(LogLevel::error, "win32: cannot start " + executable + ": " + error_text(GetLastError()));
    return false;
  }
  if (info.hProcess) CloseHandle(info.hProcess);
  return true;
}

bool Win32Processes::shutdown() {
  // Power off after 10 s with fast start-up prepared ("shutdown /s /hybrid /t 10").
  const bool privileged = enable_shutdown_privilege();
  const DWORD reason = SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED;
  DWORD err = InitiateShutdownW(nullptr, nullptr, 10, SHUTDOWN_POWEROFF | SHUTDOWN_HYBRID | SHUTDOWN_FORCE_OTHERS,
                                reason);
  if (err == ERROR_SUCCESS) return true;
  log(LogLevel::warning, std::string("win32: InitiateShutdown failed") + (privileged ? "" : " (no shutdown right)") +
                             ": " + error_text(err) + "; trying shutdown.exe");
  // It only schedules the shutdown and ends at once, with its error code when it was refused.
  return run_program(system_program(L"shutdown.exe"), {"/s", "/hybrid", "/t", "10"}, 10000);
}

}  // namespace grindle::platform::win32
