// The rule lexer: tokens, sections, and its errors.
#include "gnip/lexer.h"

#include <gtest/gtest.h>

namespace grindle::gnip {
namespace {

using T = TokenType;

std::vector<T> types_of(const std::vector<Token>& tokens) {
  std::vector<T> out;
  for (const auto& t : tokens) out.push_back(t.type);
  return out;
}

TEST(Lexer, TokenNumbering) {
  EXPECT_EQ(static_cast<int>(T::NUMBER), 1);
  EXPECT_EQ(static_cast<int>(T::POW), 8);
  EXPECT_EQ(static_cast<int>(T::OR), 18);
  EXPECT_EQ(static_cast<int>(T::KeywordNTIPAliasStat), 25);
  EXPECT_EQ(static_cast<int>(T::ValueNTIPAliasType), 33);
  EXPECT_EQ(static_cast<int>(T::SECTIONAND), 36);
  EXPECT_EQ(static_cast<int>(T::UNKNOWN), 38);
  EXPECT_STREQ(token_type_name(T::KeywordNTIPAliasIDName), "KeywordNTIPAliasIDName");
}

struct LexCase {
  const char* text;
  GNipSections section;
  std::vector<T> types;
  std::vector<std::string> values;  // value_text() of each token; empty: not checked
};

class LexerCases : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerCases, Tokens) {
  const auto& c = GetParam();
  auto tokens = create_tokens(c.text, c.section);
  EXPECT_EQ(types_of(tokens), c.types) << c.text;
  if (!c.values.empty()) {
    std::vector<std::string> values;
    for (const auto& t : tokens) values.push_back(t.value_text());
    EXPECT_EQ(values, c.values) << c.text;
  }
}

const GNipSections P = GNipSections::PROP, S = GNipSections::STAT;

INSTANTIATE_TEST_SUITE_P(
    Table, LexerCases,
    ::testing::Values(
        LexCase{"5-3", S, {T::NUMBER, T::MINUS, T::NUMBER}, {"5", "-", "3"}},
        LexCase{"[strength] == -3", S, {T::KeywordNTIPAliasStat, T::EQ, T::NUMBER}, {"0", "==", "-3"}},
        LexCase{"[strength]-3", S, {T::KeywordNTIPAliasStat, T::MINUS, T::NUMBER}, {}},
        LexCase{".5", S, {T::NUMBER}, {"0.5"}},
        LexCase{"2.25", S, {T::NUMBER}, {"2.25"}},
        // A class id whose word starts with a digit is only reachable in brackets.
        LexCase{"[name] == 2ax", P, {T::KeywordNTIPAliasName, T::EQ, T::NUMBER, T::UNKNOWN}, {"name", "==", "2", "ax"}},
        LexCase{"[name] == [2ax]", P, {T::KeywordNTIPAliasName, T::EQ, T::ValueNTIPAliasClassID}, {"name", "==", "2"}},
        LexCase{"[name] == ring", P, {T::KeywordNTIPAliasName, T::EQ, T::ValueNTIPAliasClassID}, {"name", "==", "ring"}},
        LexCase{"[quality] == [unique]", P, {T::KeywordNTIPAliasQuality, T::EQ, T::ValueNTIPAliasQuality}, {"quality", "==", "7"}},
        LexCase{"[quality] == unique", P, {T::KeywordNTIPAliasQuality, T::EQ, T::ValueNTIPAliasQuality}, {"quality", "==", "unique"}},
        // A word is read by the keyword two places back: "ring" after [quality] is nothing.
        LexCase{"[quality] == ring", P, {T::KeywordNTIPAliasQuality, T::EQ, T::UNKNOWN}, {}},
        LexCase{"[flag] != eth", P, {T::KeywordNTIPAliasFlag, T::NE, T::ValueNTIPAliasFlag}, {"flag", "!=", "eth"}},
        LexCase{"[idname] == anything_at_all", P, {T::KeywordNTIPAliasIDName, T::EQ, T::ValueNTIPAliasIDName}, {}},
        LexCase{"[type] == ring && [class] == elite || [name] == amulet", P,
                {T::KeywordNTIPAliasType, T::EQ, T::ValueNTIPAliasType, T::AND, T::KeywordNTIPAliasClass, T::EQ,
                 T::ValueNTIPAliasClass, T::OR, T::KeywordNTIPAliasName, T::EQ, T::ValueNTIPAliasClassID},
                {"type", "==", "ring", "and", "class", "==", "elite", "or", "name", "==", "amulet"}},
        // "#" moves property -> stat -> max-quantity.
        LexCase{"[name] == ring # [fcr] >= 10 # [fcr]", P,
                {T::KeywordNTIPAliasName, T::EQ, T::ValueNTIPAliasClassID, T::SECTIONAND, T::KeywordNTIPAliasStat, T::GE,
                 T::NUMBER, T::SECTIONAND, T::UNKNOWN},
                {"name", "==", "ring", "and", "105", ">=", "10", "and", "fcr"}},
        LexCase{"[fireskilltab] > 1 && strength", S, {T::KeywordNTIPAliasStat, T::GT, T::NUMBER, T::AND, T::ValueNTIPAliasStat},
                {"188,3", ">", "1", "and", "strength"}},
        LexCase{"[nosuchstat] > 1", S, {T::UNKNOWN, T::GT, T::NUMBER}, {}},
        LexCase{". 5", S, {T::UNKNOWN, T::NUMBER}, {".", "5"}},
        LexCase{"@[name] == ring", P, {T::NOTIFICATION, T::KeywordNTIPAliasName, T::EQ, T::ValueNTIPAliasClassID}, {}},
        LexCase{"\t[name]\v==\fring\r\n", P, {T::KeywordNTIPAliasName, T::EQ, T::ValueNTIPAliasClassID}, {}},
        LexCase{"( ) * / + ^ \\", S, {T::LPAREN, T::RPAREN, T::MULTIPLY, T::DIVIDE, T::PLUS, T::POW, T::MODULO}, {}},
        LexCase{"[strength]<=1||[dexterity]!=2&&[vitality]<3", S,
                {T::KeywordNTIPAliasStat, T::LE, T::NUMBER, T::OR, T::KeywordNTIPAliasStat, T::NE, T::NUMBER, T::AND,
                 T::KeywordNTIPAliasStat, T::LT, T::NUMBER},
                {}}));

struct LexError {
  const char* text;
  GNipSections section;
  const char* code;
  const char* message;
};

class LexerErrors : public ::testing::TestWithParam<LexError> {};

TEST_P(LexerErrors, FailFast) {
  const auto& c = GetParam();
  try {
    create_tokens(c.text, c.section);
    FAIL() << "no error for " << c.text;
  } catch (const GNipSyntaxError& e) {
    EXPECT_EQ(e.error_code(), c.code) << c.text;
    EXPECT_EQ(e.error_message(), c.message) << c.text;
    EXPECT_EQ(e.additional_info(), std::string(c.text));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LexerErrors,
    ::testing::Values(LexError{"ring == 5", P, "GNIP_0x20", "Bad token sequence: ring == 5"},
                      LexError{"[name] = ring", P, "GNIP_0x5", "Invalid logical operator: '='"},
                      LexError{"[name] == ring, [quality]", P, "GNIP_0x5", "Invalid logical operator: ','"},
                      LexError{"[name] | ring", P, "GNIP_0x5", "Invalid logical operator: '|'"},
                      LexError{"[name] == ring @", P, "GNIP_0x1", "Unknown token: '@'"},
                      LexError{"[strength] == 5 $", S, "GNIP_0x1", "Unknown token: '$'"},
                      LexError{"[name] == ring && \xC3\xA9", P, "GNIP_0x1", "Unknown token: '\xC3\xA9'"},
                      LexError{"[name] == ring \xE2\x80\x94 x", P, "GNIP_0x1", "Unknown token: '\xE2\x80\x94'"},
                      LexError{"[name == ring", P, "GNIP_0x2", "Missing ] after keyword"},
                      LexError{"[] == ring", P, "GNIP_0x2", "Missing ] after keyword"},
                      LexError{"[strength] == --5", S, "GNIP_0x21", "Invalid number: '--5'"},
                      LexError{"[strength] == -.5", S, "GNIP_0x21", "Invalid number: '-.5'"}));

TEST(Lexer, TokenForms) {
  auto t = create_tokens("[name] == ring && 5", GNipSections::PROP);
  EXPECT_EQ(t[0].str(), "KeywordNTIPAliasName : name");
  EXPECT_EQ(t[3].data(), (nlohmann::json{{"type", "AND"}, {"value", "and"}}));
  EXPECT_EQ(t[4].data(), (nlohmann::json{{"type", "NUMBER"}, {"value", 5.0}}));
}

TEST(Lexer, ApostrophesAndOddInputDoNotHang) {
  // Prepared text never holds apostrophes, but the lexer must still end on them.
  auto t = create_tokens("[idname] == 'x", GNipSections::PROP);
  EXPECT_EQ(t.back().value, "x");
  EXPECT_NO_THROW(create_tokens("''''", GNipSections::STAT));
  EXPECT_NO_THROW(create_tokens("- - -", GNipSections::STAT));
}

TEST(Errors, TextForms) {
  GNipSyntaxError e("GNIP_0x6", "unclosed parenthesis", "  ([name] == ring  ");
  EXPECT_EQ(e.text(), "GNIP_0x6:unclosed parenthesis:([name] == ring");
  EXPECT_EQ(GNipError("GNIP_0x1", "m", "").text(), "GNIP_0x1:m");
  EXPECT_NE(e.coloured().find("\x1b[31mGNIP_0x6"), std::string::npos);
}

}  // namespace
}  // namespace grindle::gnip
