#pragma once
// A compiled PCRE2 pattern for the OCR fix-ups: global substitution where look-behind and
// look-ahead test the text as it was before the substitution.
#include <string>

namespace grindle::ocr {

class Pattern {
 public:
  explicit Pattern(const std::string& expression);  // throws std::invalid_argument when malformed
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // Every match, left to right and not overlapping, replaced by `replacement` (literal text).
  std::string replace_all(const std::string& subject, const std::string& replacement) const;

 private:
  void* code_;  // pcre2_code_8
};

}  // namespace grindle::ocr
