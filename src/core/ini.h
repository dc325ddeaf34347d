#pragma once
// A small INI reader with the semantics the configuration files use:
// - `[section]` headers (names case-sensitive), `key = value` or `key: value` entries (the first
//   `=` or `:` separates), keys lower-cased, blanks around keys and values trimmed;
// - whole-line comments starting with `#` or `;` (no end-of-line comments);
// - a value continues on following lines indented deeper than its key line (joined with "\n");
// - `%%` is a literal percent sign, `%(other)s` inserts the value of key `other` of the same
//   section (recursively, at most 10 levels deep);
// - a duplicated section or key inside one file is an error; a missing file reads as empty.
// Errors are thrown as ini::Error with a message that names the file and the line; a line whose key
// cannot be told (no delimiter, before the first section) is never quoted.
// Each error also carries the key whose written text it shows and the same message without that
// text, so that a caller can keep the values of sensitive keys out of its messages.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "utils/text.h"

namespace grindle::config::ini {

class Error : public std::runtime_error {
 public:
  enum class Kind { syntax, missing_section_header, duplicate, interpolation };
  Error(Kind kind, const std::string& message, std::string key = {}, std::string without_text = {})
      : std::runtime_error(message),
        kind_(kind),
        key_(std::move(key)),
        without_text_(without_text.empty() ? message : std::move(without_text)) {}
  Kind kind() const { return kind_; }
  // The (lower-cased) key whose written line or value the message quotes; empty when none.
  const std::string& key() const { return key_; }
  // The message with the quoted text left out.
  const std::string& without_text() const { return without_text_; }

 private:
  Kind kind_;
  std::string key_;
  std::string without_text_;
};

struct Entry {
  std::string key;  // lower-cased
  std::string raw;  // as written (continuation lines joined), before percent interpolation
  int line = 0;
};

struct Section {
  std::string name;
  int line = 0;
  std::vector<Entry> entries;  // in file order
  const Entry* find(const std::string& key) const;  // key compared lower-cased
};

struct File {
  std::string path;  // as used in messages, e.g. "config/params.ini"
  bool exists = false;
  std::vector<Section> sections;  // in file order

  const Section* section(const std::string& name) const;
  bool has_section(const std::string& name) const { return section(name) != nullptr; }
  // The interpolated value of `key` in `section`, or no value when either is absent.
  // Throws Error for a malformed percent sign or a reference to a missing key.
  std::optional<std::string> get(const std::string& section, const std::string& key) const;
  // Every key of `section` with its interpolated value, in file order (empty when absent).
  std::vector<std::pair<std::string, std::string>> items(const std::string& section) const;
};

// Parses `text`; `path` only names the file in error messages.
File parse(const std::string& text, const std::string& path);
// Reads and parses a file; a missing file gives an empty File (exists = false).
File read_file(const std::string& path);

// Percent interpolation of `raw`, the value of `key`, against the other keys of `section`.
std::string interpolate(const File& file, const Section& section, const std::string& key, const std::string& raw);

// The configuration code's names for the shared text helpers.
using text::to_lower;
using text::trim;

}  // namespace grindle::config::ini
