#include "core/ini.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

#include "utils/paths.h"

namespace grindle::config::ini {
namespace {

constexpr int kMaxInterpolationDepth = 10;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::size_t indent_of(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  return i;
}

void rstrip(std::string& s) {
  while (!s.empty() && is_blank(s.back())) s.pop_back();
}

void interpolate_into(const File& file, const Section& section, const std::string& key, const std::string& rest_in,
                      std::string& out, int depth) {
  if (depth > kMaxInterpolationDepth) {
    throw Error(Error::Kind::interpolation,
                fmt::format("{} [{}] {}: percent references nest deeper than {} levels (a reference loop?)",
                            file.path, section.name, key, kMaxInterpolationDepth));
  }
  std::string_view rest = rest_in;
  while (!rest.empty()) {
    const std::size_t p = rest.find('%');
    if (p == std::string_view::npos) {
      out.append(rest);
      return;
    }
    out.append(rest.substr(0, p));
    rest.remove_prefix(p);
    const char c = rest.size() > 1 ? rest[1] : '\0';
    if (c == '%') {
      out.push_back('%');
      rest.remove_prefix(2);
    } else if (c == '(') {
      const std::size_t close = rest.find(')');
      if (close == std::string_view::npos || close == 2 || close + 1 >= rest.size() || rest[close + 1] != 's') {
        throw Error(Error::Kind::interpolation,
                    fmt::format("{} [{}] {}: bad percent reference '{}' in '{}' (write %(key)s, or %% for a percent sign)",
                                file.path, section.name, key, std::string(rest), rest_in),
                    key,
                    fmt::format("{} [{}] {}: bad percent reference in the value (write %(key)s, or %% for a "
                                "percent sign; value not shown)",
                                file.path, section.name, key));
      }
      const std::string name = to_lower(std::string(rest.substr(2, close - 2)));
      rest.remove_prefix(close + 2);
      const Entry* ref = section.find(name);
      if (ref == nullptr) {
        throw Error(Error::Kind::interpolation,
                    fmt::format("{} [{}] {}: the reference %({})s names no key of section '{}'", file.path,
                                section.name, key, name, section.name));
      }
      if (ref->raw.find('%') != std::string::npos) {
        // A fault inside the referenced value is reported for the key that holds it.
        interpolate_into(file, section, ref->key, ref->raw, out, depth + 1);
      } else {
        out.append(ref->raw);
      }
    } else {
      throw Error(Error::Kind::interpolation,
                  fmt::format("{} [{}] {}: a single percent sign in '{}' (write %% for a percent sign)", file.path,
                              section.name, key, rest_in),
                  key,
                  fmt::format("{} [{}] {}: a single percent sign in the value (write %% for a percent sign; value "
                              "not shown)",
                              file.path, section.name, key));
    }
  }
}

}  // namespace

const Entry* Section::find(const std::string& key) const {
  const std::string k = to_lower(key);
  for (const auto& e : entries)
    if (e.key == k) return &e;
  return nullptr;
}

const Section* File::section(const std::string& name) const {
  for (const auto& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

std::optional<std::string> File::get(const std::string& section_name, const std::string& key) const {
  const Section* s = section(section_name);
  if (s == nullptr) return std::nullopt;
  const Entry* e = s->find(key);
  if (e == nullptr) return std::nullopt;
  return interpolate(*this, *s, e->key, e->raw);
}

std::vector<std::pair<std::string, std::string>> File::items(const std::string& section_name) const {
  std::vector<std::pair<std::string, std::string>> out;
  const Section* s = section(section_name);
  if (s == nullptr) return out;
  for (const auto& e : s->entries) out.emplace_back(e.key, interpolate(*this, *s, e.key, e.raw));
  return out;
}

std::string interpolate(const File& file, const Section& section, const std::string& key, const std::string& raw) {
  if (raw.find('%') == std::string::npos) return raw;
  std::string out;
  interpolate_into(file, section, key, raw, out, 1);
  return out;
}

File parse(const std::string& text, const std::string& path) {
  File file;
  file.path = path;
  file.exists = true;

  std::set<std::string> seen_sections;
  Section* current = nullptr;
  // The entry being read (for continuation lines) and the lines of its value.
  Entry* entry = nullptr;
  std::vector<std::string> value_lines;
  std::size_t entry_indent = std::numeric_limits<std::size_t>::max();

  auto finish_entry = [&] {
    if (entry == nullptr) return;
    while (!value_lines.empty() && value_lines.back().empty()) value_lines.pop_back();
    std::string joined;
    for (std::size_t i = 0; i < value_lines.size(); ++i) {
      if (i) joined.push_back('\n');
      joined += value_lines[i];
    }
    rstrip(joined);
    entry->raw = std::move(joined);
    entry = nullptr;
    value_lines.clear();
  };

  std::istringstream in(text);
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (lineno == 1 && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // BOM
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string stripped = trim(line);
    if (!stripped.empty() && (stripped[0] == '#' || stripped[0] == ';')) continue;  // comment
    if (stripped.empty()) {
      if (entry != nullptr) value_lines.emplace_back();  // kept only if the value continues
      continue;
    }
    const std::size_t indent = indent_of(line);
    if (entry != nullptr && indent > entry_indent) {  // continuation of the current value
      value_lines.push_back(stripped);
      continue;
    }
    finish_entry();
    entry_indent = indent;

    if (stripped.front() == '[') {
      const std::size_t close = stripped.rfind(']');
      if (close != std::string::npos && close > 1) {
        const std::string name = stripped.substr(1, close - 1);
        if (seen_sections.count(name)) {
          throw Error(Error::Kind::duplicate,
                      fmt::format("{} line {}: section '{}' appears twice ('{}')", path, lineno, name, stripped));
        }
        seen_sections.insert(name);
        file.sections.push_back(Section{name, lineno, {}});
        current = &file.sections.back();
        continue;
      }
    }
    if (current == nullptr) {
      // The line itself is not quoted: without a section its key cannot be told secret or not.
      throw Error(Error::Kind::missing_section_header,
                  fmt::format("{} line {}: a setting before the first [section] header (every key = value line "
                              "belongs below a [section] line)",
                              path, lineno));
    }
    const std::size_t delim = stripped.find_first_of("=:");
    const std::string key = delim == std::string::npos ? std::string() : to_lower(trim(stripped.substr(0, delim)));
    if (delim == std::string::npos || key.empty()) {
      // The line is not quoted: with no '=' or ':' its key is unknown, and it may be a secret's
      // value written without its delimiter ("launch_options -password ...").
      throw Error(Error::Kind::syntax,
                  fmt::format("{} line {}: expected 'key = value' in section '{}' (the line has no '=' or ':'; its "
                              "text is not shown)",
                              path, lineno, current->name));
    }
    if (current->find(key) != nullptr) {
      throw Error(Error::Kind::duplicate,
                  fmt::format("{} line {}: key '{}' appears twice in section '{}' ('{}')", path, lineno, key,
                              current->name, stripped),
                  key,
                  fmt::format("{} line {}: key '{}' appears twice in section '{}'", path, lineno, key, current->name));
    }
    current->entries.push_back(Entry{key, {}, lineno});
    entry = &current->entries.back();
    value_lines.push_back(trim(stripped.substr(delim + 1)));
  }
  finish_entry();
  return file;
}

File read_file(const std::string& path) {
  std::ifstream in(paths::resolve(path), std::ios::binary);  // `path` as given stays the name in messages
  if (!in) {
    File empty;
    empty.path = path;
    return empty;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  return parse(buf.str(), path);
}

}  // namespace grindle::config::ini
