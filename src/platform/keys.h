#pragma once
// The key notation used by settings, hotkeys and the key sender.
//
// A key is a lower-case name: letters "a".."z", digits "0".."9", "f1".."f24", "esc", "space",
// "enter", "tab", "backspace", "shift", "ctrl", "alt", ... (kKeyNames lists every canonical
// name). A combination joins keys with "+": "shift + f1", "ctrl+alt+delete". Parsing ignores
// case and blanks around the parts, maps aliases ("escape" -> "esc", "return" -> "enter",
// "control" -> "ctrl") to their canonical name, and rejects unknown names. An empty or blank text
// is no key at all (an empty hotkey setting means the action has no key).
//
// The plus key itself is named "plus" (a bare "+" is the separator).
//
// Depends only on the standard library: every back end, the Windows one included, uses it.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace grindle::platform::keys {

// Every canonical key name, in a stable order.
const std::vector<std::string>& names();

// The canonical name of one key ("Escape" -> "esc"), or no value for an unknown name.
std::optional<std::string> canonical(std::string_view name);
bool is_key(std::string_view name);

// Modifier keys: shift, ctrl, alt, windows and their left/right forms, alt gr.
bool is_modifier(std::string_view canonical_name);

// Splits a combination at "+" into trimmed, lower-cased parts without checking the names.
// "shift + f1" -> {"shift", "f1"}; "" -> {}; "shift +" -> {"shift", ""}.
std::vector<std::string> split(std::string_view combination);

struct ParseResult {
  std::vector<std::string> keys;  // canonical names in the given order; empty for no key
  std::string error;              // empty when the text is valid
  bool ok() const { return error.empty(); }
};

// Parses and validates a combination. Errors name the offending text, for example
// "unknown key name 'f55' in 'shift + f55'" or "empty key name in 'shift +'".
ParseResult parse(std::string_view combination);

// Thrown by parse_or_throw; what() is the ParseResult error.
class KeyError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
std::vector<std::string> parse_or_throw(std::string_view combination);

// The canonical text of a combination: parts joined by " + " ("Shift+F1" -> "shift + f1").
// Throws KeyError for an invalid combination.
std::string normalize(std::string_view combination);

// How to type one character of text on a US layout: the key and whether shift is held.
// No value for characters that have no key (the back end then types them its own way).
struct Stroke {
  std::string key;
  bool shift = false;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};
std::optional<Stroke> stroke_for(char c);
// The character a key gives on a US layout (with or without shift), or no value ("f1", "esc").
std::optional<char> char_for(std::string_view canonical_name, bool shift);

}  // namespace grindle::platform::keys
