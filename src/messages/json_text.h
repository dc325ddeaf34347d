#pragma once
// JSON text helpers of the notification back ends.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace grindle::messages {

// Fills a body template: "{msg}" is the only field, "{{" and "}}" are literal braces, and any
// other brace stands for itself (so both {{"content": "{msg}"}} and {"content": "{msg}"} work).
// `value` goes in JSON-escaped (quotes, backslashes and control characters as escapes), so a
// template with "{msg}" inside a JSON string stays valid JSON whatever the text holds.
std::string fill_body_template(std::string_view templ, std::string_view value);

// Parses JSON text, allowing raw control characters (line breaks, tabs) inside strings.
// Throws nlohmann::json::parse_error on invalid JSON.
nlohmann::json parse_lenient(std::string_view text);

// JSON text with keys sorted and a blank after each comma and colon: {"a": 1, "b": [1, 2]}.
// Bytes that are not UTF-8 (in keys or values) become U+FFFD, so it never throws.
std::string dump_spaced(const nlohmann::json& value);

}  // namespace grindle::messages
