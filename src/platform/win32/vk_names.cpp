#include "platform/win32/vk_names.h"

#include <algorithm>
#include <array>

#include "platform/keys.h"
#include "platform/win32/win32_api.h"

namespace grindle::platform::win32 {
namespace {

struct Named {
  std::string_view name;  // canonical name (keys::names())
  std::uint16_t vk;
  bool extended;
};

constexpr std::array kNamed = {
    Named{"esc", VK_ESCAPE, false},         Named{"space", VK_SPACE, false},
    Named{"enter", VK_RETURN, false},       Named{"tab", VK_TAB, false},
    Named{"backspace", VK_BACK, false},     Named{"delete", VK_DELETE, true},
    Named{"insert", VK_INSERT, true},       Named{"home", VK_HOME, true},
    Named{"end", VK_END, true},             Named{"page up", VK_PRIOR, true},
    Named{"page down", VK_NEXT, true},      Named{"up", VK_UP, true},
    Named{"down", VK_DOWN, true},           Named{"left", VK_LEFT, true},
    Named{"right", VK_RIGHT, true},         Named{"shift", VK_SHIFT, false},
    Named{"left shift", VK_LSHIFT, false},  Named{"right shift", VK_RSHIFT, false},
    Named{"ctrl", VK_CONTROL, false},       Named{"left ctrl", VK_LCONTROL, false},
    Named{"right ctrl", VK_RCONTROL, true}, Named{"alt", VK_MENU, false},
    Named{"left alt", VK_LMENU, false},     Named{"right alt", VK_RMENU, true},
    Named{"alt gr", VK_RMENU, true},        Named{"windows", VK_LWIN, true},
    Named{"left windows", VK_LWIN, true},   Named{"right windows", VK_RWIN, true},
    Named{"menu", VK_APPS, true},           Named{"caps lock", VK_CAPITAL, false},
    Named{"num lock", VK_NUMLOCK, true},    Named{"scroll lock", VK_SCROLL, false},
    Named{"print screen", VK_SNAPSHOT, true}, Named{"pause", VK_PAUSE, false},
    // The plus, comma, minus and period keys have the same virtual key on every layout.
    Named{"plus", VK_OEM_PLUS, false},      Named{"num multiply", VK_MULTIPLY, false},
    Named{"num add", VK_ADD, false},        Named{"num subtract", VK_SUBTRACT, false},
    Named{"num decimal", VK_DECIMAL, false}, Named{"num divide", VK_DIVIDE, true},
    Named{"num enter", VK_RETURN, true},
};

// Punctuation keys of the US layout, the notation's reference, and their virtual keys there.
constexpr std::array<std::pair<char, std::uint16_t>, 11> kUsPunctuation = {{
    {'`', VK_OEM_3}, {'-', VK_OEM_MINUS}, {'=', VK_OEM_PLUS}, {'[', VK_OEM_4}, {']', VK_OEM_6},
    {'\\', VK_OEM_5}, {';', VK_OEM_1}, {'\'', VK_OEM_7}, {',', VK_OEM_COMMA}, {'.', VK_OEM_PERIOD},
    {'/', VK_OEM_2},
}};

std::optional<std::vector<VirtualKey>> keys_for_canonical(const std::string& name) {
  for (const auto& n : kNamed) {
    if (n.name == name) return std::vector{VirtualKey{n.vk, n.extended}};
  }
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    return std::vector{VirtualKey{static_cast<std::uint16_t>(name[0] - 'a' + 'A'), false}};
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    return std::vector{VirtualKey{static_cast<std::uint16_t>(name[0]), false}};
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {  // f1 .. f24 (checked by keys.h)
    return std::vector{VirtualKey{static_cast<std::uint16_t>(VK_F1 + std::stoi(name.substr(1)) - 1), false}};
  }
  if (name.size() == 5 && name.rfind("num ", 0) == 0 && name[4] >= '0' && name[4] <= '9') {
    return std::vector{VirtualKey{static_cast<std::uint16_t>(VK_NUMPAD0 + (name[4] - '0')), false}};
  }
  if (name.size() == 1) {
    // The key that types this character on the active layout; the US key when it has none
    // of its own there.
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(name[0])));
    const int shift_state = scan == -1 ? -1 : (scan >> 8) & 0xff;
    if (shift_state == 0) return std::vector{VirtualKey{static_cast<std::uint16_t>(scan & 0xff), false}};
    if (shift_state == 1) {
      return std::vector{VirtualKey{VK_SHIFT, false}, VirtualKey{static_cast<std::uint16_t>(scan & 0xff), false}};
    }
    for (const auto& [c, vk] : kUsPunctuation) {
      if (c == name[0]) return std::vector{VirtualKey{vk, false}};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<VirtualKey>> keys_for_name(std::string_view name) {
  const auto canonical = keys::canonical(name);
  if (!canonical) return std::nullopt;
  return keys_for_canonical(*canonical);
}

std::optional<std::vector<VirtualKey>> parse_keys(std::string_view combination, std::string* error) {
  const keys::ParseResult parsed = keys::parse(combination);
  if (!parsed.ok() || parsed.keys.empty()) {
    if (error) *error = parsed.ok() ? "no key given" : parsed.error;
    return std::nullopt;
  }
  std::vector<VirtualKey> out;
  for (const auto& name : parsed.keys) {
    const auto keys = keys_for_canonical(name);
    if (!keys) {
      if (error) *error = "no virtual key for '" + name + "'";
      return std::nullopt;
    }
    for (const auto& k : *keys) {
      if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    }
  }
  return out;
}

}  // namespace grindle::platform::win32
