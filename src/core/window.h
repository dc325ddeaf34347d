#pragma once
// The game as a desktop window: finding its client area and keeping it above other windows.
// Works on every platform back end (the operating system's, or the simulated desktop).
#include <optional>
#include <string>

#include "platform/platform.h"

namespace grindle::window {

// The game window's title for the z-order operations.
inline constexpr const char* kD2rTitle = "Diablo II: Resurrected";

// Identifies the game window by regular expressions over its title and its process's image
// name. Both match the whole text (the title without blanks around it). Neither set: no window
// matches.
struct WindowSpec {
  std::optional<std::string> title_regex;
  std::optional<std::string> process_name_regex;

  bool match(const platform::WindowInfo& window) const;
  // "WindowSpec(title_regex='...', process_name_regex=None)"
  std::string to_string() const;
};

// Whole-text match of a regular expression (Python semantics: PCRE2). An invalid expression
// never matches and logs an error once per call.
bool full_match(const std::string& pattern, const std::string& text);

// Desktop position of the first matching window's client area (front to back), plus `offset`.
[[nodiscard]] std::optional<platform::Point> find_d2r_window(platform::Windows& windows, const WindowSpec& wanted,
                                               platform::Point offset = {0, 0});
// The same over the windows of the back end in use.
[[nodiscard]] std::optional<platform::Point> find_d2r_window(const WindowSpec& wanted, platform::Point offset = {0, 0});

// Every window titled exactly "Diablo II: Resurrected" becomes topmost (position and size kept);
// prints "Set D2R to be always on top" for each.
void set_d2r_always_on_top();
// The reverse; prints "Restored D2R window visibility" for each.
void restore_d2r_window_visibility();

}  // namespace grindle::window
