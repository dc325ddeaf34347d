#pragma once
// Errors of the rule language. A rule line that cannot be read raises a GNipSyntaxError; the
// loader reports it with the file and line and goes on. Evaluation never raises.
#include <stdexcept>
#include <string>
#include <utility>

namespace grindle::gnip {

class GNipError : public std::runtime_error {
 public:
  GNipError(std::string code, std::string message, const std::string& rule_text);

  const std::string& error_code() const { return error_code_; }
  const std::string& error_message() const { return error_message_; }
  const std::string& additional_info() const { return additional_info_; }  // the rule text, stripped
  // A suggestion beside the message, such as the closest known word; empty when none.
  const std::string& hint() const { return hint_; }
  void set_hint(std::string hint) { hint_ = std::move(hint); }

  // "CODE:message:rule text" (the rule text part only when there is one).
  std::string text() const;
  // The same with the code red, the message cyan and the rule text yellow.
  std::string coloured() const;

 private:
  std::string error_code_, error_message_, additional_info_, hint_;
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
inline constexpr const char* kUnknownStatNumber = "GNIP_0x29";  // [999]: the game has no stat 999
}  // namespace codes

// Lines that load but can never do what they seem to say: the rule checker warns of them.
namespace warning_codes {
inline constexpr const char* kUnknownName = "GNIP_W1";    // [idname] or [name] naming no item
inline constexpr const char* kNeverRead = "GNIP_W2";      // a stat no tooltip line fills
inline constexpr const char* kConstantStats = "GNIP_W3";  // a stat section reading no stat
inline constexpr const char* kOutOfRange = "GNIP_W4";     // [fcr] >= 200: no item carries that
}  // namespace warning_codes

}  // namespace grindle::gnip
