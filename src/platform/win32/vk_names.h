#pragma once
// Virtual-key codes for the key names of the program's key notation ("f11", "esc", "space",
// "page down", "shift", single characters such as "," or "7", ...), and the parsing of
// combinations ("shift + f1").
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

// One key name, compared without regard to ASCII case. A single character that is no named
// key is looked up in the active keyboard layout (it may then need shift: see keys_for_name).
std::optional<VirtualKey> virtual_key(std::string_view name);

// The keys that make up one key name in the active layout: usually one; a character that the
// layout types with shift (for example "?" on a US layout) gives shift first.
std::optional<std::vector<VirtualKey>> keys_for_name(std::string_view name);

// A combination: names joined by "+" (blanks around them ignored). No value when the text is
// empty or any name is unknown.
std::optional<std::vector<VirtualKey>> parse_keys(std::string_view combination);

bool is_modifier(std::uint16_t vk);

}  // namespace grindle::platform::win32
