#pragma once
// Errors of the rule language. A rule line that cannot be read raises a GNipSyntaxError; the
// loader reports it with the file and line and goes on. Evaluation never raises.
#include <stdexcept>
#include <string>

namespace grindle::gnip {

class GNipError : public std::runtime_error {
 public:
  GNipError(std::string code, std::string message, std::string rule_text);

  const std::string& error_code() const { return error_code_; }
  const std::string& error_message() const { return error_message_; }
  const std::string& additional_info() const { return additional_info_; }  // the rule text, stripped

  // "CODE:message:rule text" (the rule text part only when there is one).
  std::string text() const;
  // The same with the code red, the message cyan and the rule text yellow.
  std::string coloured() const;

 private:
  std::string error_code_, error_message_, additional_info_;
};

class GNipSyntaxError : public GNipError {
 public:
  using GNipError::GNipError;
};

class GNipWarning : public GNipError {
 public:
  using GNipError::GNipError;
};

// Codes beyond the lexer's and the validation's own: constructs the language leaves without a
// meaning are refused when the rule is loaded.
namespace codes {
inline constexpr const char* kBadNumber = "GNIP_0x21";          // "--5", "-.5"
inline constexpr const char* kUnsupportedOperator = "GNIP_0x22";  // ^ and backslash
inline constexpr const char* kBareStat = "GNIP_0x23";           // a stat word without brackets
inline constexpr const char* kBadComparison = "GNIP_0x24";      // [flag] > ..., [idname] != ...
inline constexpr const char* kBadValue = "GNIP_0x25";           // [type] == 5, [flag] == [eth], ...
inline constexpr const char* kEmptyProperty = "GNIP_0x26";      // "# [strength] > 1"
inline constexpr const char* kUnexpectedToken = "GNIP_0x27";    // "[name] == ring [quality] == rare"
inline constexpr const char* kTooDeep = "GNIP_0x28";            // parentheses nested too deeply
}  // namespace codes

}  // namespace grindle::gnip
