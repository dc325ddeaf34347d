#include "gnip/lexer.h"

#include "utils/logger.h"
#include "gnip/aliases.h"
#include "gnip/stat_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace grindle::gnip {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_word_char(char c) { return is_alpha(c) || is_digit(c) || c == '_'; }
bool is_word_start(char c) { return is_alpha(c) || c == '_' || c == '\''; }
bool is_number_start(char c) { return is_digit(c) || c == '.' || c == '-'; }
bool is_logical_start(char c) {
  return c == '>' || c == '<' || c == '=' || c == '!' || c == ',' || c == '&' || c == '|' || c == '#';
}
bool is_math(char c) {
  return c == '(' || c == ')' || c == '^' || c == '*' || c == '/' || c == '\\' || c == '+' || c == '-';
}

class Lexer {
 public:
  Lexer(std::string_view text, GNipSections section) : text_(text), section_(section) {}

  std::vector<Token> run() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '-') {
        if (!tokens_.empty() && (is_keyword(tokens_.back().type) || tokens_.back().is_number())) {
          emit(TokenType::MINUS, "-");
          ++pos_;
        } else {
          read_number();
        }
      } else if (is_number_start(c)) {
        read_number();
      } else if (is_space(c)) {
        ++pos_;
      } else if (is_logical_start(c)) {
        read_logical();
      } else if (is_math(c)) {
        static const TokenType kinds[] = {TokenType::LPAREN, TokenType::RPAREN, TokenType::POW,
                                          TokenType::MULTIPLY, TokenType::DIVIDE, TokenType::MODULO,
                                          TokenType::PLUS, TokenType::MINUS};
        static const char chars[] = "()^*/\\+-";
        for (int i = 0; i < 8; ++i)
          if (chars[i] == c) emit(kinds[i], std::string(1, c));
        ++pos_;
      } else if (c == '[') {
        read_keyword();
      } else if (is_word_start(c)) {
        read_word();
      } else if (c == '@' && pos_ == 0 && section_ == GNipSections::PROP) {
        emit(TokenType::NOTIFICATION, "@");
        ++pos_;
      } else {
        throw GNipSyntaxError("GNIP_0x1", fmt::format("Unknown token: '{}'", character_at(pos_)), std::string(text_));
      }
    }
    return std::move(tokens_);
  }

 private:
  // The character at p: a whole UTF-8 sequence ("é", not half of it); a byte that starts none
  // stands as itself.
  std::string character_at(size_t p) const {
    size_t e = p + 1;
    if (static_cast<unsigned char>(text_[p]) >= 0xC0)
      while (e < text_.size() && e - p < 4 && (static_cast<unsigned char>(text_[e]) & 0xC0) == 0x80) ++e;
    return std::string(text_.substr(p, e - p));
  }

  void emit(TokenType t, std::string value) { tokens_.push_back(Token{t, std::move(value), 0}); }

  void emit_number(std::string_view matched, std::string_view convert) {
    // Only a plain decimal with at most one leading "-" converts.
    std::string_view s = convert;
    bool neg = false;
    if (!s.empty() && s[0] == '-') {
      neg = true;
      s.remove_prefix(1);
    }
    bool ok = !s.empty() && s[0] != '-';
    for (char ch : s) ok = ok && (is_digit(ch) || ch == '.');
    if (!ok)
      throw GNipSyntaxError(codes::kBadNumber, fmt::format("Invalid number: '{}'", matched), std::string(text_));
    std::string buf(s);
    double v = std::strtod(buf.c_str(), nullptr);
    tokens_.push_back(Token{TokenType::NUMBER, std::string(matched), neg ? -v : v});
    pos_ += matched.size();
  }

  void read_number() {
    size_t p = pos_;
    while (p < text_.size() && text_[p] == '-') ++p;
    size_t after_minus = p;
    size_t d = p;
    while (d < text_.size() && is_digit(text_[d])) ++d;
    // decimal: -* digits . digits
    if (d > after_minus && d < text_.size() && text_[d] == '.' && d + 1 < text_.size() && is_digit(text_[d + 1])) {
      size_t e = d + 1;
      while (e < text_.size() && is_digit(text_[e])) ++e;
      auto m = text_.substr(pos_, e - pos_);
      return emit_number(m, m);
    }
    // short decimal: -* . digits
    if (d == after_minus && d < text_.size() && text_[d] == '.' && d + 1 < text_.size() && is_digit(text_[d + 1])) {
      size_t e = d + 1;
      while (e < text_.size() && is_digit(text_[e])) ++e;
      auto m = text_.substr(pos_, e - pos_);
      std::string conv = "0" + std::string(m);
      return emit_number(m, conv);
    }
    // whole number: -* digits
    if (d > after_minus) {
      auto m = text_.substr(pos_, d - pos_);
      return emit_number(m, m);
    }
    emit(TokenType::UNKNOWN, std::string(1, text_[pos_]));
    ++pos_;
  }

  void read_logical() {
    static const std::pair<const char*, TokenType> ops[] = {
        {">=", TokenType::GE}, {"<=", TokenType::LE}, {"==", TokenType::EQ},  {"!=", TokenType::NE},
        {"&&", TokenType::AND}, {"||", TokenType::OR}, {">", TokenType::GT},  {"<", TokenType::LT},
        {"#", TokenType::SECTIONAND}};
    for (const auto& [text, type] : ops) {
      std::string_view op(text);
      if (text_.substr(pos_, op.size()) == op) {
        std::string value(op);
        if (type == TokenType::AND || type == TokenType::SECTIONAND) value = kConjunction;
        if (type == TokenType::OR) value = kDisjunction;
        emit(type, value);
        pos_ += op.size();
        if (type == TokenType::SECTIONAND) {
          if (section_ == GNipSections::PROP)
            section_ = GNipSections::STAT;
          else if (section_ == GNipSections::STAT)
            section_ = GNipSections::MAXQUANTITY;
        }
        return;
      }
    }
    throw GNipSyntaxError("GNIP_0x5", fmt::format("Invalid logical operator: '{}'", text_[pos_]),
                          std::string(text_));
  }

  void read_keyword() {
    size_t p = pos_ + 1;
    while (p < text_.size() && is_word_char(text_[p])) ++p;
    if (p == pos_ + 1 || p >= text_.size() || text_[p] != ']')
      throw GNipSyntaxError("GNIP_0x2", "Missing ] after keyword", std::string(text_));
    std::string key;
    for (size_t i = pos_ + 1; i < p; ++i)
      if (is_alpha(text_[i]) || is_digit(text_[i])) key += text_[i];
    pos_ = p + 1;
    if (key.empty() || section_ == GNipSections::MAXQUANTITY) return emit(TokenType::UNKNOWN, key);
    if (section_ == GNipSections::STAT) {
      if (const auto* v = NTIPAliasStat().find(key)) return emit(TokenType::KeywordNTIPAliasStat, *v);
      // A stat by the game's number: [39] is fireresist, [188] the skill tab of parameter 0.
      if (std::all_of(key.begin(), key.end(), is_digit)) {
        std::string stat = stat_key_of_number(key);
        if (stat.empty())
          throw GNipSyntaxError(codes::kUnknownStatNumber,
                                fmt::format("Unknown stat number [{}]: the game has no such stat", key),
                                std::string(text_));
        return emit(TokenType::KeywordNTIPAliasStat, std::move(stat));
      }
      return emit(TokenType::UNKNOWN, key);
    }
    static const std::pair<const char*, TokenType> keywords[] = {
        {"name", TokenType::KeywordNTIPAliasName},       {"flag", TokenType::KeywordNTIPAliasFlag},
        {"class", TokenType::KeywordNTIPAliasClass},     {"quality", TokenType::KeywordNTIPAliasQuality},
        {"type", TokenType::KeywordNTIPAliasType},       {"idname", TokenType::KeywordNTIPAliasIDName}};
    for (const auto& [w, t] : keywords)
      if (key == w) return emit(t, key);
    const std::pair<const AliasTable*, TokenType> tables[] = {
        {&NTIPAliasClass(), TokenType::ValueNTIPAliasClass},     {&NTIPAliasQuality(), TokenType::ValueNTIPAliasQuality},
        {&NTIPAliasClassID(), TokenType::ValueNTIPAliasClassID}, {&NTIPAliasFlag(), TokenType::ValueNTIPAliasFlag},
        {&NTIPAliasType(), TokenType::ValueNTIPAliasType}};
    for (const auto& [table, type] : tables)
      if (const auto* v = table->find(key)) return emit(type, *v);
    logger::warning(fmt::format("Unknown property lookup: \"{}\" {}  {}", key, text_, section_name(section_)));
    emit(TokenType::UNKNOWN, key);
  }

  void read_word() {
    size_t p = pos_;
    while (p < text_.size() && is_word_char(text_[p])) ++p;
    if (p == pos_) {  // an apostrophe: no word follows it here
      emit(TokenType::UNKNOWN, std::string(1, text_[pos_]));
      ++pos_;
      return;
    }
    std::string word(text_.substr(pos_, p - pos_));
    pos_ = p;
    if (section_ == GNipSections::PROP) {
      if (tokens_.size() < 2)
        throw GNipSyntaxError("GNIP_0x20", fmt::format("Bad token sequence: {}", text_), std::string(text_));
      TokenType key = tokens_[tokens_.size() - 2].type;
      TokenType t = TokenType::UNKNOWN;
      if (key == TokenType::KeywordNTIPAliasClass && NTIPAliasClass().contains(word))
        t = TokenType::ValueNTIPAliasClass;
      else if (key == TokenType::KeywordNTIPAliasQuality && NTIPAliasQuality().contains(word))
        t = TokenType::ValueNTIPAliasQuality;
      else if (key == TokenType::KeywordNTIPAliasName && NTIPAliasClassID().contains(word))
        t = TokenType::ValueNTIPAliasClassID;
      else if (key == TokenType::KeywordNTIPAliasFlag && NTIPAliasFlag().contains(word))
        t = TokenType::ValueNTIPAliasFlag;
      else if (key == TokenType::KeywordNTIPAliasType && NTIPAliasType().contains(word))
        t = TokenType::ValueNTIPAliasType;
      else if (key == TokenType::KeywordNTIPAliasIDName)
        t = TokenType::ValueNTIPAliasIDName;
      return emit(t, word);
    }
    if (section_ == GNipSections::STAT && NTIPAliasStat().contains(word))
      return emit(TokenType::ValueNTIPAliasStat, word);
    emit(TokenType::UNKNOWN, word);
  }

  std::string_view text_;
  GNipSections section_;
  size_t pos_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> create_tokens(std::string_view expression, GNipSections starting_section) {
  return Lexer(expression, starting_section).run();
}

}  // namespace grindle::gnip
