#pragma once
// Tokens of the rule language.
#include <nlohmann/json.hpp>

#include <string>

namespace grindle::gnip {

enum class GNipSections { PROP = 1, STAT = 2, MAXQUANTITY = 3 };
const char* section_name(GNipSections s);  // "PROP", "STAT", "MAXQUANTITY"

enum class TokenType {
  NUMBER = 1,
  NUMBERPERCENT,
  PLUS,
  MINUS,
  MULTIPLY,
  DIVIDE,
  MODULO,
  POW,
  LPAREN,
  RPAREN,
  GT,
  LT,
  LE,
  GE,
  EQ,
  NE,
  AND,
  OR,
  KeywordNTIPAliasClass,
  KeywordNTIPAliasFlag,
  KeywordNTIPAliasIDName,
  KeywordNTIPAliasName,
  KeywordNTIPAliasQuality,
  KeywordNTIPAliasType,
  KeywordNTIPAliasStat,
  KeywordNTIPAliasMaxQuantity,
  ValueNTIPAliasClass,
  ValueNTIPAliasClassID,
  ValueNTIPAliasFlag,
  ValueNTIPAliasIDName,
  ValueNTIPAliasQuality,
  ValueNTIPAliasStat,
  ValueNTIPAliasType,
  WHITESPACE,
  COMMENT,
  SECTIONAND,
  NOTIFICATION,
  UNKNOWN,
};

const char* token_type_name(TokenType t);

// The text the transpiler gives the logical operators.
inline constexpr const char* kConjunction = "and";
inline constexpr const char* kDisjunction = "or";

struct Token {
  TokenType type = TokenType::UNKNOWN;
  std::string value;   // text value (operators, words, table values)
  double number = 0;   // the value of a NUMBER

  bool is_number() const { return type == TokenType::NUMBER; }
  // "NUMBER : 5", "NUMBER : 0.5", "EQ : =="
  std::string str() const;
  std::string value_text() const;
  nlohmann::json data() const;  // {"type": name, "value": value}
};

bool is_keyword(TokenType t);        // any KeywordNTIPAlias...
bool is_value(TokenType t);          // any ValueNTIPAlias...
bool is_math_operator(TokenType t);  // + - * / backslash ^
bool is_comparison(TokenType t);     // > < <= >= == !=
bool is_logical(TokenType t);        // && || comparisons and #

}  // namespace grindle::gnip
