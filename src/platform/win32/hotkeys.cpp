#include "platform/win32/hotkeys.h"

#include <exception>
#include <future>
#include <map>

#include "platform/win32/text.h"
#include "platform/win32/win32_api.h"

namespace grindle::platform::win32 {
namespace {

constexpr UINT kRequestMessage = WM_APP + 1;

std::uint32_t modifier_flag(std::uint16_t vk) {
  switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return MOD_SHIFT;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return MOD_CONTROL;
    case VK_MENU: case VK_LMENU: case VK_RMENU: return MOD_ALT;
    case VK_LWIN: case VK_RWIN: return MOD_WIN;
    default: return 0;
  }
}

}  // namespace

std::optional<HotkeyCombination> hotkey_combination(const std::vector<VirtualKey>& keys) {
  if (keys.empty()) return std::nullopt;
  HotkeyCombination out;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    const std::uint32_t flag = modifier_flag(keys[i].vk);
    if (!flag) return std::nullopt;
    out.modifiers |= flag;
  }
  out.vk = keys.back().vk;
  return out;
}

struct HotkeyThread::Request {
  enum class Kind { add, remove } kind = Kind::add;
  int id = 0;
  HotkeyCombination combination;
  std::function<void()> callback;
  std::promise<bool> done;
};

namespace {
// The callbacks live on the hotkey thread only; requests reach it as thread messages.
thread_local std::map<int, std::function<void()>>* t_callbacks = nullptr;

bool handle(int id, bool add, const HotkeyCombination& combination,
            std::function<void()>& callback) {
  auto& callbacks = *t_callbacks;
  if (!add) {
    if (callbacks.erase(id)) UnregisterHotKey(nullptr, id);
    return true;
  }
  if (!RegisterHotKey(nullptr, id, combination.modifiers | MOD_NOREPEAT, combination.vk)) {
    log(LogLevel::debug, "win32: RegisterHotKey failed: " + error_text(GetLastError()));
    return false;
  }
  callbacks[id] = std::move(callback);
  return true;
}
}  // namespace

HotkeyThread::HotkeyThread() {
  std::promise<std::uint32_t> ready;
  auto started = ready.get_future();
  thread_ = std::thread([this, &ready] {
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // creates this thread's queue
    ready.set_value(GetCurrentThreadId());
    run();
  });
  thread_id_ = started.get();
}

HotkeyThread::~HotkeyThread() {
  PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // destroyed from one of its own callbacks: it ends after the callback
  } else if (thread_.joinable()) {
    thread_.join();
  }
}

void HotkeyThread::run() {
  std::map<int, std::function<void()>> callbacks;
  t_callbacks = &callbacks;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == nullptr && msg.message == WM_HOTKEY) {
      const auto it = callbacks.find(static_cast<int>(msg.wParam));
      if (it == callbacks.end()) continue;
      auto callback = it->second;  // a copy: the callback may remove its own hotkey
      try {
        callback();
      } catch (const std::exception& e) {
        log(LogLevel::error, std::string("hotkey action failed: ") + e.what());
      }
      continue;
    }
    if (msg.hwnd == nullptr && msg.message == kRequestMessage) {
      auto* request = reinterpret_cast<Request*>(msg.lParam);
      const bool ok = handle(request->id, request->kind == Request::Kind::add, request->combination,
                             request->callback);
      request->done.set_value(ok);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  for (const auto& [id, cb] : callbacks) UnregisterHotKey(nullptr, id);
  t_callbacks = nullptr;
}

bool HotkeyThread::submit(Request& request) {
  if (std::this_thread::get_id() == thread_.get_id()) {  // called from a hotkey action
    return handle(request.id, request.kind == Request::Kind::add, request.combination, request.callback);
  }
  auto answer = request.done.get_future();
  if (!PostThreadMessageW(thread_id_, kRequestMessage, 0, reinterpret_cast<LPARAM>(&request))) return false;
  return answer.get();
}

std::optional<HotkeyId> HotkeyThread::add(HotkeyCombination combination, std::function<void()> callback) {
  Request request;
  request.kind = Request::Kind::add;
  request.id = next_id_++;
  request.combination = combination;
  request.callback = std::move(callback);
  if (!submit(request)) return std::nullopt;
  return request.id;
}

void HotkeyThread::remove(HotkeyId id) {
  Request request;
  request.kind = Request::Kind::remove;
  request.id = id;
  submit(request);
}

}  // namespace grindle::platform::win32
