#include "gnip/token.h"

#include <fmt/format.h>

namespace grindle::gnip {

const char* section_name(GNipSections s) {
  switch (s) {
    case GNipSections::PROP: return "PROP";
    case GNipSections::STAT: return "STAT";
    case GNipSections::MAXQUANTITY: return "MAXQUANTITY";
  }
  return "?";
}

const char* token_type_name(TokenType t) {
  static const char* const names[] = {
      "NUMBER", "NUMBERPERCENT", "PLUS", "MINUS", "MULTIPLY", "DIVIDE", "MODULO", "POW", "LPAREN", "RPAREN",
      "GT", "LT", "LE", "GE", "EQ", "NE", "AND", "OR", "KeywordNTIPAliasClass", "KeywordNTIPAliasFlag",
      "KeywordNTIPAliasIDName", "KeywordNTIPAliasName", "KeywordNTIPAliasQuality", "KeywordNTIPAliasType",
      "KeywordNTIPAliasStat", "KeywordNTIPAliasMaxQuantity", "ValueNTIPAliasClass", "ValueNTIPAliasClassID",
      "ValueNTIPAliasFlag", "ValueNTIPAliasIDName", "ValueNTIPAliasQuality", "ValueNTIPAliasStat",
      "ValueNTIPAliasType", "WHITESPACE", "COMMENT", "SECTIONAND", "NOTIFICATION", "UNKNOWN"};
  int i = static_cast<int>(t) - 1;
  return (i >= 0 && i < 38) ? names[i] : "UNKNOWN";
}

std::string Token::value_text() const {
  if (type == TokenType::NUMBER) return fmt::format("{}", number);
  return value;
}

std::string Token::str() const { return std::string(token_type_name(type)) + " : " + value_text(); }

nlohmann::json Token::data() const {
  nlohmann::json j;
  j["type"] = token_type_name(type);
  if (type == TokenType::NUMBER)
    j["value"] = number;
  else
    j["value"] = value;
  return j;
}

bool is_keyword(TokenType t) { return t >= TokenType::KeywordNTIPAliasClass && t <= TokenType::KeywordNTIPAliasMaxQuantity; }
bool is_value(TokenType t) { return t >= TokenType::ValueNTIPAliasClass && t <= TokenType::ValueNTIPAliasType; }
bool is_math_operator(TokenType t) { return t >= TokenType::PLUS && t <= TokenType::POW; }
bool is_comparison(TokenType t) { return t >= TokenType::GT && t <= TokenType::NE; }
bool is_logical(TokenType t) {
  return (t >= TokenType::GT && t <= TokenType::OR) || t == TokenType::SECTIONAND;
}

}  // namespace grindle::gnip
