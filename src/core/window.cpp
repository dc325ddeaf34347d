#include "core/window.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <iostream>
#include <memory>

#include "utils/logger.h"
#include "utils/text.h"

namespace grindle::window {
namespace {

std::string quoted(const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "None"; }

}  // namespace

bool full_match(const std::string& pattern, const std::string& text) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF, &err, &offset, nullptr),
      &pcre2_code_free);
  if (!code) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(err, buf, sizeof buf);
    logger::error("Invalid regular expression '" + pattern + "': " + reinterpret_cast<const char*>(buf));
    return false;
  }
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                             PCRE2_ANCHORED | PCRE2_ENDANCHORED, md.get(), nullptr);
  return rc >= 0;
}

bool WindowSpec::match(const platform::WindowInfo& window) const {
  if (!title_regex && !process_name_regex) return false;
  bool result = true;
  if (title_regex) result = result && full_match(*title_regex, text::trim(window.title, " \t\r\n"));
  if (process_name_regex && window.pid > 0) result = result && full_match(*process_name_regex, window.process_name);
  return result;
}

std::string WindowSpec::to_string() const {
  return "WindowSpec(title_regex=" + quoted(title_regex) + ", process_name_regex=" + quoted(process_name_regex) + ")";
}

std::optional<platform::Point> find_d2r_window(platform::Windows& windows, const WindowSpec& wanted,
                                               platform::Point offset) {
  for (const platform::WindowInfo& w : windows.list()) {
    if (wanted.match(w)) return platform::Point{w.client.x + offset.x, w.client.y + offset.y};
  }
  return std::nullopt;
}

std::optional<platform::Point> find_d2r_window(const WindowSpec& wanted, platform::Point offset) {
  return find_d2r_window(platform::get().windows(), wanted, offset);
}

namespace {
void set_topmost_all(bool topmost, const char* message) {
  auto& windows = platform::get().windows();
  for (const platform::WindowInfo& w : windows.list()) {
    if (w.title != kD2rTitle) continue;
    if (windows.set_topmost(w.handle, topmost)) {
      std::cout << message << std::endl;
    } else {
      logger::warning(std::string("Could not change the z-order of the window '") + kD2rTitle + "'");
    }
  }
}
}  // namespace

void set_d2r_always_on_top() { set_topmost_all(true, "Set D2R to be always on top"); }
void restore_d2r_window_visibility() { set_topmost_all(false, "Restored D2R window visibility"); }

}  // namespace grindle::window
