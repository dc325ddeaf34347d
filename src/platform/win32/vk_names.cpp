#include "platform/win32/vk_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/win32/text.h"
#include "platform/win32/win32_api.h"

namespace grindle::platform::win32 {
namespace {

struct Named {
  std::string_view name;
  std::uint16_t vk;
  bool extended;
};

// Names of the key notation (lower case) and a few common spellings of the same keys.
constexpr std::array kNamed = {
    Named{"esc", VK_ESCAPE, false},        Named{"escape", VK_ESCAPE, false},
    Named{"space", VK_SPACE, false},       Named{"spacebar", VK_SPACE, false},
    Named{"enter", VK_RETURN, false},      Named{"return", VK_RETURN, false},
    Named{"tab", VK_TAB, false},           Named{"backspace", VK_BACK, false},
    Named{"insert", VK_INSERT, true},      Named{"ins", VK_INSERT, true},
    Named{"delete", VK_DELETE, true},      Named{"del", VK_DELETE, true},
    Named{"home", VK_HOME, true},          Named{"end", VK_END, true},
    Named{"page up", VK_PRIOR, true},      Named{"pgup", VK_PRIOR, true},
    Named{"page down", VK_NEXT, true},     Named{"pgdn", VK_NEXT, true},
    Named{"up", VK_UP, true},              Named{"down", VK_DOWN, true},
    Named{"left", VK_LEFT, true},          Named{"right", VK_RIGHT, true},
    Named{"caps lock", VK_CAPITAL, false}, Named{"num lock", VK_NUMLOCK, true},
    Named{"scroll lock", VK_SCROLL, false}, Named{"print screen", VK_SNAPSHOT, true},
    Named{"pause", VK_PAUSE, false},       Named{"menu", VK_APPS, true},
    Named{"apps", VK_APPS, true},
    // modifiers
    Named{"shift", VK_SHIFT, false},       Named{"left shift", VK_LSHIFT, false},
    Named{"right shift", VK_RSHIFT, false}, Named{"ctrl", VK_CONTROL, false},
    Named{"control", VK_CONTROL, false},   Named{"left ctrl", VK_LCONTROL, false},
    Named{"right ctrl", VK_RCONTROL, true}, Named{"alt", VK_MENU, false},
    Named{"left alt", VK_LMENU, false},    Named{"right alt", VK_RMENU, true},
    Named{"alt gr", VK_RMENU, true},       Named{"windows", VK_LWIN, true},
    Named{"win", VK_LWIN, true},           Named{"left windows", VK_LWIN, true},
    Named{"right windows", VK_RWIN, true},
    // numeric keypad
    Named{"num 0", VK_NUMPAD0, false},     Named{"num 1", VK_NUMPAD1, false},
    Named{"num 2", VK_NUMPAD2, false},     Named{"num 3", VK_NUMPAD3, false},
    Named{"num 4", VK_NUMPAD4, false},     Named{"num 5", VK_NUMPAD5, false},
    Named{"num 6", VK_NUMPAD6, false},     Named{"num 7", VK_NUMPAD7, false},
    Named{"num 8", VK_NUMPAD8, false},     Named{"num 9", VK_NUMPAD9, false},
    Named{"num *", VK_MULTIPLY, false},    Named{"num +", VK_ADD, false},
    Named{"num -", VK_SUBTRACT, false},    Named{"num .", VK_DECIMAL, false},
    Named{"num /", VK_DIVIDE, true},       Named{"decimal", VK_DECIMAL, false},
    // media and browser keys some players bind
    Named{"volume up", VK_VOLUME_UP, true}, Named{"volume down", VK_VOLUME_DOWN, true},
    Named{"volume mute", VK_VOLUME_MUTE, true},
};

// Character names for keys that cannot be written as themselves in a combination.
constexpr std::array<std::pair<std::string_view, wchar_t>, 3> kCharacterNames = {{
    {"plus", L'+'},
    {"minus", L'-'},
    {"comma", L','},
}};

std::string lower_trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  std::string out;
  bool blank = false;
  for (const char c : s) {  // "page  down" reads as "page down"
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

// Function keys f1 to f24.
std::optional<VirtualKey> function_key(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return std::nullopt;
  int n = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    n = n * 10 + (name[i] - '0');
  }
  if (n < 1 || n > 24 || name[1] == '0') return std::nullopt;
  return VirtualKey{static_cast<std::uint16_t>(VK_F1 + n - 1), false};
}

// A single character: letters and digits map straight to their virtual keys; anything else is
// looked up in the active keyboard layout. Returns the key and whether shift is needed.
std::optional<std::pair<VirtualKey, bool>> character_key(std::string_view name) {
  const std::wstring w = widen(name);
  if (w.size() != 1) return std::nullopt;
  const wchar_t c = w[0];
  if (c >= L'a' && c <= L'z') return std::pair{VirtualKey{static_cast<std::uint16_t>(c - L'a' + 'A'), false}, false};
  if (c >= L'0' && c <= L'9') return std::pair{VirtualKey{static_cast<std::uint16_t>(c), false}, false};
  const SHORT scan = VkKeyScanW(c);
  if (scan == -1) return std::nullopt;
  const int shift_state = (scan >> 8) & 0xff;
  if (shift_state & ~1) return std::nullopt;  // needs ctrl or alt: not a key of its own
  return std::pair{VirtualKey{static_cast<std::uint16_t>(scan & 0xff), false}, (shift_state & 1) != 0};
}

std::optional<std::vector<VirtualKey>> keys_for_lowered(const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (const auto& n : kNamed) {
    if (n.name == name) return std::vector{VirtualKey{n.vk, n.extended}};
  }
  if (auto f = function_key(name)) return std::vector{*f};
  std::string ch = name;
  for (const auto& [word, c] : kCharacterNames) {
    if (word == name) ch = narrow(std::wstring(1, c));
  }
  if (auto k = character_key(ch)) {
    if (k->second) return std::vector{VirtualKey{VK_SHIFT, false}, k->first};
    return std::vector{k->first};
  }
  return std::nullopt;
}

}  // namespace

std::optional<VirtualKey> virtual_key(std::string_view name) {
  auto keys = keys_for_name(name);
  if (!keys) return std::nullopt;
  return keys->back();
}

std::optional<std::vector<VirtualKey>> keys_for_name(std::string_view name) {
  return keys_for_lowered(lower_trimmed(name));
}

std::optional<std::vector<VirtualKey>> parse_keys(std::string_view combination) {
  std::vector<VirtualKey> out;
  std::string rest = lower_trimmed(combination);
  if (rest.empty()) return std::nullopt;
  if (rest == "+") rest = "plus";  // the plus key on its own
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = rest.find('+', start);
    const std::string part = lower_trimmed(std::string_view(rest).substr(start, plus - start));
    auto keys = keys_for_lowered(part);
    if (!keys) return std::nullopt;
    for (const auto& k : *keys) {
      if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    }
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return out;
}

bool is_modifier(std::uint16_t vk) {
  switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
    case VK_MENU: case VK_LMENU: case VK_RMENU:
    case VK_LWIN: case VK_RWIN:
      return true;
    default:
      return false;
  }
}

}  // namespace grindle::platform::win32
