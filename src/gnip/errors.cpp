#include "gnip/errors.h"

#include "utils/text.h"

namespace grindle::gnip {

namespace {
std::string join(const std::string& code, const std::string& message, const std::string& rule) {
  std::string s = code + ":" + message;
  if (!rule.empty()) s += ":" + rule;
  return s;
}

}  // namespace

GNipError::GNipError(std::string code, std::string message, const std::string& rule_text)
    : std::runtime_error(join(code, message, text::trim(rule_text))),
      error_code_(std::move(code)),
      error_message_(std::move(message)),
      additional_info_(text::trim(rule_text)) {}

std::string GNipError::text() const { return join(error_code_, error_message_, additional_info_); }

std::string GNipError::coloured() const {
  std::string s = "\x1b[31m" + error_code_ + "\x1b[0m:\x1b[36m" + error_message_;
  if (!additional_info_.empty()) s += "\x1b[0m:\x1b[33m" + additional_info_;
  return s + "\x1b[0m";
}

}  // namespace grindle::gnip
