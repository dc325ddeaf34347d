#include "platform/win32/hotkeys.h"
#include "platform/win32/input.h"
#include "platform/win32/parts.h"
#include "platform/win32/text.h"

namespace grindle::platform::win32 {

INPUT key_input(const VirtualKey& key, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = key.vk;
  // The scan code goes along: games that read raw input or DirectInput look at it, not at wVk.
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key.vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = (key.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
  return in;
}

bool send_inputs(std::vector<INPUT>& inputs) {
  if (inputs.empty()) return true;
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent != inputs.size()) {
    log(LogLevel::warning, "win32: SendInput delivered " + std::to_string(sent) + " of " +
                               std::to_string(inputs.size()) + " events: " + error_text(GetLastError()));
    return false;
  }
  return true;
}

namespace {

std::optional<std::vector<VirtualKey>> keys_or_log(const std::string& keys) {
  std::string error;
  auto parsed = parse_keys(keys, &error);
  if (!parsed) log(LogLevel::warning, "win32: cannot send '" + keys + "': " + error);
  return parsed;
}

}  // namespace

Win32Keyboard::Win32Keyboard() = default;
Win32Keyboard::~Win32Keyboard() = default;

bool Win32Keyboard::press(const std::string& keys) {
  const auto parsed = keys_or_log(keys);
  if (!parsed) return false;
  std::vector<INPUT> inputs;
  for (const auto& k : *parsed) inputs.push_back(key_input(k, true));
  return send_inputs(inputs);
}

bool Win32Keyboard::release(const std::string& keys) {
  const auto parsed = keys_or_log(keys);
  if (!parsed) return false;
  std::vector<INPUT> inputs;
  for (auto it = parsed->rbegin(); it != parsed->rend(); ++it) inputs.push_back(key_input(*it, false));
  return send_inputs(inputs);
}

bool Win32Keyboard::send(const std::string& keys) {
  const auto parsed = keys_or_log(keys);
  if (!parsed) return false;
  std::vector<INPUT> inputs;
  for (const auto& k : *parsed) inputs.push_back(key_input(k, true));
  for (auto it = parsed->rbegin(); it != parsed->rend(); ++it) inputs.push_back(key_input(*it, false));
  return send_inputs(inputs);
}

bool Win32Keyboard::write(const std::string& text) {
  std::vector<INPUT> inputs;
  for (const wchar_t c : widen(text)) {
    if (c == L'\r') continue;
    if (c == L'\n') {  // a line break is the enter key, as typed
      inputs.push_back(key_input(VirtualKey{VK_RETURN, false}, true));
      inputs.push_back(key_input(VirtualKey{VK_RETURN, false}, false));
      continue;
    }
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = static_cast<WORD>(c);  // UTF-16 units; surrogate pairs go as two events
    in.ki.dwFlags = KEYEVENTF_UNICODE;
    inputs.push_back(in);
    in.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  return send_inputs(inputs);
}

std::optional<HotkeyId> Win32Keyboard::add_hotkey(const std::string& keys, std::function<void()> callback) {
  const auto parsed = keys_or_log(keys);
  if (!parsed || !callback) return std::nullopt;
  const auto combo = hotkey_combination(*parsed);
  if (!combo) {
    log(LogLevel::warning, "win32: '" + keys + "' cannot be a hotkey");
    return std::nullopt;
  }
  HotkeyThread* thread = nullptr;
  {
    std::lock_guard lk(mutex_);
    if (!hotkeys_) hotkeys_ = std::make_unique<HotkeyThread>();
    thread = hotkeys_.get();
  }
  auto id = thread->add(*combo, std::move(callback));
  if (!id) log(LogLevel::warning, "win32: hotkey '" + keys + "' is taken by another program or cannot be registered");
  return id;
}

void Win32Keyboard::remove_hotkey(HotkeyId id) {
  HotkeyThread* thread = nullptr;
  {
    std::lock_guard lk(mutex_);
    thread = hotkeys_.get();
  }
  if (thread) thread->remove(id);
}

}  // namespace grindle::platform::win32
