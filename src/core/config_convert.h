#pragma once
// Text-to-value conversions of configuration values. Each returns no value when the text does not
// convert; the configuration turns that into an error naming the file, section and key.
#include <optional>
#include <string>
#include <vector>

namespace grindle::config::convert {

// Decimal integer: optional sign, digits; surrounding blanks allowed.
std::optional<int> to_int(const std::string& text);
// Decimal number ("1", "-0.5", ".25", "1e3"); surrounding blanks allowed.
std::optional<double> to_float(const std::string& text);
// Integer text: 0 is false, any other integer true.
std::optional<bool> to_flag(const std::string& text);
// Comma-separated integers ("1, 2,3"); an empty text is an empty list.
std::optional<std::vector<int>> to_int_list(const std::string& text);
// Splits at commas and trims each part; empty parts are dropped.
std::vector<std::string> split_trimmed(const std::string& text, char separator = ',');
// Replaces every occurrence of `from` (non-empty) by `to`.
std::string replace_all(std::string text, const std::string& from, const std::string& to);

}  // namespace grindle::config::convert
