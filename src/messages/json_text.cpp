#include "messages/json_text.h"

#include <fmt/format.h>

namespace grindle::messages {

std::string fill_body_template(std::string_view templ, std::string_view value) {
  const std::string quoted = nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string_view escaped(quoted.data() + 1, quoted.size() - 2);
  constexpr std::string_view kField = "{msg}";
  std::string out;
  out.reserve(templ.size() + escaped.size());
  for (std::size_t i = 0; i < templ.size(); ++i) {
    const std::string_view rest = templ.substr(i);
    if (rest.starts_with("{{") || rest.starts_with("}}")) {
      out.push_back(templ[i]);
      ++i;
    } else if (rest.starts_with(kField)) {
      out.append(escaped);
      i += kField.size() - 1;
    } else {
      out.push_back(templ[i]);
    }
  }
  return out;
}

nlohmann::json parse_lenient(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\' && i + 1 < text.size()) {
        cleaned.push_back(c);
        cleaned.push_back(text[++i]);
        continue;
      }
      if (c == '"') in_string = false;
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20) {
        switch (c) {
          case '\n': cleaned += "\\n"; break;
          case '\r': cleaned += "\\r"; break;
          case '\t': cleaned += "\\t"; break;
          default: cleaned += fmt::format("\\u{:04x}", u); break;
        }
        continue;
      }
    } else if (c == '"') {
      in_string = true;
    }
    cleaned.push_back(c);
  }
  return nlohmann::json::parse(cleaned);
}

std::string dump_spaced(const nlohmann::json& value) {
  if (value.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [k, v] : value.items()) {  // nlohmann's default object keeps keys sorted
      if (!first) out += ", ";
      first = false;
      out += nlohmann::json(k).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ": " + dump_spaced(v);
    }
    return out + "}";
  }
  if (value.is_array()) {
    std::string out = "[";
    bool first = true;
    for (const auto& v : value) {
      if (!first) out += ", ";
      first = false;
      out += dump_spaced(v);
    }
    return out + "]";
  }
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace grindle::messages
