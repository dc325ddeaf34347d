#pragma once
// Virtual-key codes for the names of the program's key notation (platform/keys.h: "f11",
// "esc", "space", "page down", "shift", ",", ...), and combinations ("shift + f1").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grindle::platform::win32 {

struct VirtualKey {
  std::uint16_t vk = 0;
  bool extended = false;  // sent with KEYEVENTF_EXTENDEDKEY (arrows, the right-hand modifiers, ...)
  friend bool operator==(const VirtualKey&, const VirtualKey&) = default;
};

// The keys that make up one key name (any spelling keys.h accepts) in the active keyboard
// layout: one key, or for a punctuation key that the layout only types with shift, shift first.
std::optional<std::vector<VirtualKey>> keys_for_name(std::string_view name);

// A combination parsed by keys.h. No value when the text is empty or invalid; `error` (if
// given) then says why.
std::optional<std::vector<VirtualKey>> parse_keys(std::string_view combination, std::string* error = nullptr);

}  // namespace grindle::platform::win32
