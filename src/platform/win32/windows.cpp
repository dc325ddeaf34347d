#include <map>
#include <optional>

#include "platform/win32/parts.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_api.h"

namespace grindle::platform::win32 {
namespace {

BOOL CALLBACK collect_window(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

// The title as the window manager keeps it. Unlike GetWindowTextW this sends no WM_GETTEXT, so
// a hung window (of this program's own threads included) cannot block the enumeration.
std::string title_of(HWND hwnd) {
  std::wstring text(512, L'\0');
  int n = InternalGetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
  if (n >= static_cast<int>(text.size()) - 1) {  // perhaps cut: ask with room for the longest
    text.assign(32768, L'\0');
    n = InternalGetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
  }
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return narrow(text);
}

HWND to_hwnd(WindowHandle handle) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle)); }

}  // namespace

std::string image_name_of(std::uint32_t pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  std::wstring path(MAX_PATH, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  BOOL ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
  if (!ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    path.assign(32768, L'\0');
    size = static_cast<DWORD>(path.size());
    ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
  }
  CloseHandle(process);
  if (!ok) return {};
  path.resize(size);
  return narrow(file_name_of(path));
}

std::vector<WindowInfo> Win32Windows::list() {
  std::vector<HWND> handles;
  EnumWindows(collect_window, reinterpret_cast<LPARAM>(&handles));  // z-order, front to back
  std::map<DWORD, std::string> names;  // one image-name query per process
  std::optional<std::vector<ProcessInfo>> snapshot;
  std::vector<WindowInfo> out;
  out.reserve(handles.size());
  for (HWND hwnd : handles) {
    // Hidden windows (input-method and message windows, helpers of every program) have no
    // picture to capture; a WindowSpec naming only the game's process would otherwise find
    // its hidden input-method window first.
    if (!IsWindowVisible(hwnd)) continue;
    WindowInfo info;
    info.handle = static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(hwnd));
    info.title = title_of(hwnd);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    info.pid = pid;
    if (pid) {
      auto it = names.find(pid);
      if (it == names.end()) {
        std::string name = image_name_of(pid);
        if (name.empty()) {
          // Processes that refuse to be opened (protected ones, for example) still show in
          // the process list with their image name.
          if (!snapshot) snapshot = Win32Processes().list();
          for (const auto& p : *snapshot) {
            if (p.pid == pid) name = p.image_name;
          }
        }
        it = names.emplace(pid, std::move(name)).first;
      }
      info.process_name = it->second;
    }
    RECT client{};
    POINT origin{0, 0};
    if (GetClientRect(hwnd, &client) && ClientToScreen(hwnd, &origin)) {
      info.client = Rect{origin.x, origin.y, client.right - client.left, client.bottom - client.top};
    }
    out.push_back(std::move(info));
  }
  return out;
}

bool Win32Windows::set_topmost(WindowHandle window, bool topmost) {
  HWND hwnd = to_hwnd(window);
  if (!IsWindow(hwnd)) return false;
  if (!SetWindowPos(hwnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER)) {
    log(LogLevel::warning, "win32: SetWindowPos failed: " + error_text(GetLastError()));
    return false;
  }
  return true;
}

}  // namespace grindle::platform::win32
