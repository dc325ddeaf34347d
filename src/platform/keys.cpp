#include "platform/keys.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "utils/text.h"

namespace grindle::platform::keys {
namespace {

std::vector<std::string> build_names() {
  std::vector<std::string> n;
  for (char c = 'a'; c <= 'z'; ++c) n.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
  for (int i = 1; i <= 24; ++i) n.push_back("f" + std::to_string(i));
  for (const char* k : {"esc", "space", "enter", "tab", "backspace", "delete", "insert", "home", "end",
                        "page up", "page down", "up", "down", "left", "right", "shift", "left shift",
                        "right shift", "ctrl", "left ctrl", "right ctrl", "alt", "left alt", "right alt",
                        "alt gr", "windows", "left windows", "right windows", "menu", "caps lock",
                        "num lock", "scroll lock", "print screen", "pause", "`", "-", "=", "[", "]",
                        "\\", ";", "'", ",", ".", "/", "plus"})
    n.emplace_back(k);
  for (char c = '0'; c <= '9'; ++c) n.push_back(std::string("num ") + c);
  for (const char* k : {"num multiply", "num add", "num subtract", "num decimal", "num divide", "num enter"})
    n.emplace_back(k);
  return n;
}

const std::unordered_map<std::string, std::string>& aliases() {
  static const std::unordered_map<std::string, std::string> a = {
      {"escape", "esc"},
      {"return", "enter"},
      {"spacebar", "space"},
      {"control", "ctrl"},
      {"left control", "left ctrl"},
      {"right control", "right ctrl"},
      {"del", "delete"},
      {"ins", "insert"},
      {"pgup", "page up"},
      {"pageup", "page up"},
      {"page_up", "page up"},
      {"pgdn", "page down"},
      {"pgdown", "page down"},
      {"pagedown", "page down"},
      {"page_down", "page down"},
      {"up arrow", "up"},
      {"down arrow", "down"},
      {"left arrow", "left"},
      {"right arrow", "right"},
      {"win", "windows"},
      {"super", "windows"},
      {"left win", "left windows"},
      {"right win", "right windows"},
      {"apps", "menu"},
      {"altgr", "alt gr"},
      {"capslock", "caps lock"},
      {"numlock", "num lock"},
      {"scrolllock", "scroll lock"},
      {"print", "print screen"},
      {"printscreen", "print screen"},
      {"prtsc", "print screen"},
      {"grave", "`"},
      {"minus", "-"},
      {"equal", "="},
      {"equals", "="},
      {"left bracket", "["},
      {"right bracket", "]"},
      {"backslash", "\\"},
      {"semicolon", ";"},
      {"apostrophe", "'"},
      {"quote", "'"},
      {"comma", ","},
      {"period", "."},
      {"dot", "."},
      {"slash", "/"},
  };
  return a;
}

const std::unordered_set<std::string>& name_set() {
  static const std::unordered_set<std::string> s(names().begin(), names().end());
  return s;
}

// Lower case, blanks trimmed at both ends and runs of inner blanks made one space.
std::string tidy(std::string_view text) {
  std::string out;
  bool pending_space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.push_back(text::to_lower(c));
  }
  return out;
}

// US layout: unshifted key -> shifted character.
const std::map<char, char>& shifted() {
  static const std::map<char, char> m = {{'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'}, {'5', '%'},
                                         {'6', '^'}, {'7', '&'}, {'8', '*'}, {'9', '('}, {'0', ')'},
                                         {'-', '_'}, {'=', '+'}, {'[', '{'}, {']', '}'}, {'\\', '|'},
                                         {';', ':'}, {'\'', '"'}, {',', '<'}, {'.', '>'}, {'/', '?'},
                                         {'`', '~'}};
  return m;
}

}  // namespace

const std::vector<std::string>& names() {
  static const std::vector<std::string> n = build_names();
  return n;
}

std::optional<std::string> canonical(std::string_view name) {
  std::string t = tidy(name);
  if (t.empty()) return std::nullopt;
  if (name_set().count(t)) return t;
  if (auto it = aliases().find(t); it != aliases().end()) return it->second;
  if (t.rfind("numpad ", 0) == 0) {
    std::string alt = "num " + t.substr(7);
    if (name_set().count(alt)) return alt;
  }
  return std::nullopt;
}

bool is_key(std::string_view name) { return canonical(name).has_value(); }

bool is_modifier(std::string_view n) {
  static const std::unordered_set<std::string_view> m = {
      "shift", "left shift", "right shift", "ctrl",    "left ctrl",     "right ctrl",
      "alt",   "left alt",   "right alt",   "alt gr",  "windows",       "left windows",
      "right windows"};
  return m.count(n) > 0;
}

std::vector<std::string> split(std::string_view combination) {
  std::vector<std::string> parts;
  if (tidy(combination).empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = combination.find('+', start);
    parts.push_back(tidy(combination.substr(start, plus == std::string_view::npos ? std::string_view::npos
                                                                                   : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return parts;
}

ParseResult parse(std::string_view combination) {
  ParseResult r;
  const std::string text(combination);
  for (const std::string& part : split(combination)) {
    if (part.empty()) {
      r.keys.clear();
      r.error = "empty key name in '" + text + "'";
      return r;
    }
    auto c = canonical(part);
    if (!c) {
      r.keys.clear();
      r.error = "unknown key name '" + part + "' in '" + text + "'";
      return r;
    }
    if (std::find(r.keys.begin(), r.keys.end(), *c) != r.keys.end()) {
      r.keys.clear();
      r.error = "key '" + *c + "' given twice in '" + text + "'";
      return r;
    }
    r.keys.push_back(*c);
  }
  return r;
}

std::vector<std::string> parse_or_throw(std::string_view combination) {
  ParseResult r = parse(combination);
  if (!r.ok()) throw KeyError(r.error);
  return r.keys;
}

std::string normalize(std::string_view combination) {
  std::string out;
  for (const std::string& k : parse_or_throw(combination)) {
    if (!out.empty()) out += " + ";
    out += k;
  }
  return out;
}

std::optional<Stroke> stroke_for(char c) {
  if (c >= 'a' && c <= 'z') return Stroke{std::string(1, c), false};
  if (c >= 'A' && c <= 'Z') return Stroke{std::string(1, text::to_lower(c)), true};
  if (c >= '0' && c <= '9') return Stroke{std::string(1, c), false};
  switch (c) {
    case ' ': return Stroke{"space", false};
    case '\n': return Stroke{"enter", false};
    case '\t': return Stroke{"tab", false};
    default: break;
  }
  for (const auto& [base, up] : shifted()) {
    if (c == base) return Stroke{std::string(1, base), false};
    if (c == up) return Stroke{std::string(1, base), true};
  }
  return std::nullopt;
}

std::optional<char> char_for(std::string_view n, bool shift) {
  if (n == "space") return ' ';
  if (n.size() != 1) return std::nullopt;
  const char c = n[0];
  if (c >= 'a' && c <= 'z') return shift ? text::to_upper(c) : c;
  if (!shift) {
    if ((c >= '0' && c <= '9') || shifted().count(c)) return c;
    return std::nullopt;
  }
  if (auto it = shifted().find(c); it != shifted().end()) return it->second;
  return std::nullopt;
}

}  // namespace grindle::platform::keys
