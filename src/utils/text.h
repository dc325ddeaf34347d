#pragma once
// Text helpers for the ASCII text the program handles (configuration keys and values, file,
// window and process names, rule words, OCR results): case changes, trimming and comparisons
// that do not depend on the C locale. Bytes outside ASCII (UTF-8 sequences) pass unchanged.
// Header-only, so that every layer, the platform back ends and build-time generators included,
// can use them.
#include <cstddef>
#include <string>
#include <string_view>

namespace grindle::text {

// What std::isspace counts as blank in the "C" locale.
inline constexpr std::string_view kWhitespace = " \t\n\v\f\r";

constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string to_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_lower(c);
  return out;
}

inline std::string to_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_upper(c);
  return out;
}

// `s` without the leading and trailing characters of `chars` (a view into `s`).
constexpr std::string_view trim_view(std::string_view s, std::string_view chars = kWhitespace) {
  const std::size_t b = s.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(chars) - b + 1);
}

inline std::string trim(std::string_view s, std::string_view chars = kWhitespace) {
  return std::string(trim_view(s, chars));
}

// Equal when ASCII letters are compared without case.
constexpr bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}

constexpr bool iends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && iequals(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace grindle::text
