#include "gnip/transpiler.h"

#include "gnip/aliases.h"
#include "gnip/lexer.h"
#include "item_data/item_lookup.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <cctype>

namespace grindle::gnip {

namespace {

std::vector<std::string> split_hash(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find('#', start);
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

[[noreturn]] void fail(const char* code, const std::string& message, std::string_view rule) {
  throw GNipSyntaxError(code, message, std::string(rule));
}

bool operand_kind(TokenType t) {
  return t == TokenType::NUMBER || is_value(t) || is_keyword(t);
}

// Operators a number may stand next to.
bool number_neighbour(TokenType t) {
  return is_math_operator(t) || t == TokenType::AND || t == TokenType::OR || is_comparison(t) ||
         t == TokenType::SECTIONAND || t == TokenType::LPAREN || t == TokenType::RPAREN;
}

bool paren_neighbour(TokenType t) {
  return t == TokenType::PLUS || t == TokenType::MINUS || t == TokenType::MULTIPLY || t == TokenType::DIVIDE ||
         is_comparison(t) || t == TokenType::AND || t == TokenType::OR || t == TokenType::SECTIONAND;
}

const char* value_kind_name(TokenType t) {
  switch (t) {
    case TokenType::ValueNTIPAliasClass: return "class word";
    case TokenType::ValueNTIPAliasQuality: return "quality word";
    case TokenType::ValueNTIPAliasClassID: return "item name";
    case TokenType::ValueNTIPAliasFlag: return "flag word";
    case TokenType::ValueNTIPAliasType: return "type word";
    default: return "word";
  }
}

// For [name], [class] and [quality] compared with a value of another kind: the kind it needs.
const char* expected_value_kind(TokenType keyword, TokenType value) {
  if (!is_value(value)) return nullptr;
  switch (keyword) {
    case TokenType::KeywordNTIPAliasName: return value == TokenType::ValueNTIPAliasClassID ? nullptr : "item name";
    case TokenType::KeywordNTIPAliasClass: return value == TokenType::ValueNTIPAliasClass ? nullptr : "class word";
    case TokenType::KeywordNTIPAliasQuality: return value == TokenType::ValueNTIPAliasQuality ? nullptr : "quality word";
    default: return nullptr;
  }
}

// For a word that is no value of the keyword before it: "closest: <the nearest word>".
std::string closest_value_word(TokenType keyword, const std::string& word) {
  const AliasTable* table = nullptr;
  switch (keyword) {
    case TokenType::KeywordNTIPAliasName: table = &NTIPAliasClassID(); break;
    case TokenType::KeywordNTIPAliasType: table = &NTIPAliasType(); break;
    case TokenType::KeywordNTIPAliasQuality: table = &NTIPAliasQuality(); break;
    case TokenType::KeywordNTIPAliasClass: table = &NTIPAliasClass(); break;
    case TokenType::KeywordNTIPAliasFlag: table = &NTIPAliasFlag(); break;
    default: return {};
  }
  const std::string* best = nullptr;
  size_t best_distance = 0;
  for (const auto& [w, v] : table->rows()) {
    const size_t d = item_data::levenshtein(word, w);
    if (!best || d < best_distance) {
      best = &w;
      best_distance = d;
    }
  }
  return best ? "closest: " + *best : std::string();
}

}  // namespace

namespace {
std::vector<Token> validated_tokens(std::string_view text);
std::string prepare(std::string_view text_in, std::vector<Token>* tokens_out);
}  // namespace

std::string prepare_gnip_expression(std::string_view text) { return prepare(text, nullptr); }

bool validate_gnip_expression_syntax(std::string_view text) {
  validated_tokens(text);
  return true;
}

namespace {
// Validates and returns the tokens of the validated sections (joined by SECTIONAND).
std::vector<Token> validated_tokens(std::string_view text) {
  const std::string s(text);
  auto parts = split_hash(s);
  std::vector<Token> tokens = create_tokens(parts[0], GNipSections::PROP);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.type != TokenType::ValueNTIPAliasStat && t.type != TokenType::UNKNOWN) continue;
    GNipSyntaxError e("GNIP_0x13", fmt::format("Invalid token '{}' in property section", t.value_text()),
                      std::string(text));
    if (i >= 2 && is_comparison(tokens[i - 1].type)) e.set_hint(closest_value_word(tokens[i - 2].type, t.value));
    throw e;
  }
  if (parts.size() > 1) {
    tokens.push_back(Token{TokenType::SECTIONAND, kConjunction, 0});
    for (auto& t : create_tokens(parts[1], GNipSections::STAT)) {
      if (t.type == TokenType::UNKNOWN || (is_value(t.type) && t.type != TokenType::ValueNTIPAliasStat))
        fail("GNIP_0x14", fmt::format("Invalid token '{}' in stats section", t.value_text()), text);
      tokens.push_back(std::move(t));
    }
  }
  if (parts.size() > 2) {
    tokens.push_back(Token{TokenType::SECTIONAND, kConjunction, 0});
    for (auto& t : create_tokens(parts[2], GNipSections::MAXQUANTITY)) {
      if (t.type == TokenType::UNKNOWN || is_value(t.type)) fail("GNIP_0x15", "Invalid maxquantity lookup", text);
      tokens.push_back(std::move(t));
    }
  }
  if (!tokens.empty() && tokens.back().type == TokenType::SECTIONAND)
    fail("GNIP_0x16", "unexpected sectionand (#) at end of expression", text);

  int open = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TokenType t = tokens[i].type;
    const Token* left = i > 0 ? &tokens[i - 1] : nullptr;
    const Token* right = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
    if (t == TokenType::EQ && !right) {
      fail("GNIP_0x17", "No value after equal sign", text);
    } else if (is_math_operator(t)) {
      auto ok = [](const Token* n) {
        return (operand_kind(n->type) && n->type != TokenType::KeywordNTIPAliasIDName &&
                n->type != TokenType::ValueNTIPAliasIDName) ||
               n->type == TokenType::LPAREN || n->type == TokenType::RPAREN;
      };
      if (left && !ok(left)) fail("GNIP_0x3", "unexpected token on left of math operator", text);
      if (right && !ok(right)) fail("GNIP_0x4", "unexpected token on right of math operator", text);
    } else if (t == TokenType::NUMBER || t == TokenType::UNKNOWN) {
      if (left && !number_neighbour(left->type)) fail("GNIP_0x8", "Expected operator on left of number", text);
      if (right && !number_neighbour(right->type)) fail("GNIP_0x9", "Expected operator on right of number", text);
    } else if (is_logical(t)) {
      if (left && !(operand_kind(left->type) || left->type == TokenType::RPAREN))
        fail("GNIP_0x10", "Expected token on left of logical operator", text);
      if (!right) fail("GNIP_0x12", "Expected token on right of logical operator", text);
      if (!(operand_kind(right->type) || right->type == TokenType::LPAREN))
        fail("GNIP_0x11", "Expected token on right of logical operator", text);
    }
    if (t == TokenType::LPAREN) {
      ++open;
      if (left && !(paren_neighbour(left->type) || left->type == TokenType::NOTIFICATION ||
                    left->type == TokenType::LPAREN))
        fail("GNIP_0x18", "unexpected token on left of parenthesis", text);
    } else if (t == TokenType::RPAREN) {
      if (right && !(paren_neighbour(right->type) || right->type == TokenType::RPAREN))
        fail("GNIP_0x19", "unexpected token on right of parenthesis", text);
      --open;
    }
    if (i + 1 == tokens.size()) {
      if (open > 0) fail("GNIP_0x6", "unclosed parenthesis", text);
      if (open < 0) fail("GNIP_0x7", "unopened parenthesis", text);
    }
  }
  // A bracketed word is looked up in the tables in a fixed order, so it may be of another kind
  // than the keyword it is compared with: "[quality] == [normal]" reads the class word normal (0),
  // "[name] == [unique]" the quality number 7. Such a test never means what it says: refused.
  for (size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (!is_comparison(tokens[i + 1].type)) continue;
    const Token* key = &tokens[i];
    const Token* value = &tokens[i + 2];
    if (is_keyword(value->type)) std::swap(key, value);
    const char* expected = expected_value_kind(key->type, value->type);
    if (expected)
      fail(codes::kBadValue,
           fmt::format("[{}] is compared with a {} in brackets; write the {} without brackets", key->value,
                       value_kind_name(value->type), expected),
           text);
  }
  // Constructs the language gives no meaning are refused here rather than misread later.
  for (const auto& tok : tokens) {
    if (tok.type == TokenType::POW || tok.type == TokenType::MODULO)
      fail(codes::kUnsupportedOperator, fmt::format("Unsupported operator '{}'", tok.value), text);
    if (tok.type == TokenType::ValueNTIPAliasStat)
      fail(codes::kBareStat, fmt::format("Stat '{}' must be written in brackets: [{}]", tok.value, tok.value), text);
  }
  return tokens;
}

// prepare_gnip_expression, also giving the tokens of the whole prepared rule.
std::string prepare(std::string_view text_in, std::vector<Token>* tokens_out) {
  std::string text(text_in);
  if (text.rfind("//", 0) == 0 || text.rfind("-", 0) == 0) return {};
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (c == '\'') continue;
    s += text::to_lower(c);
  }
  if (size_t c = s.find("//"); c != std::string::npos) s.erase(c);
  auto parts = split_hash(s);
  if (parts.size() == 3) s = parts[1].size() <= 1 ? parts[0] : parts[0] + "#" + parts[1];
  s = text::trim(s);
  // A "#" with nothing after it ends the property section: a rule without a stat section.
  if (s.size() > 1 && s.back() == '#') s = text::trim(s.substr(0, s.size() - 1));
  if (s.empty()) return {};
  std::vector<Token> tokens = validated_tokens(s);
  if (tokens_out) {
    // The sections validated are the sections of the rule, lexed alike, unless it has more than
    // three (the fourth and later are lexed only as part of the whole).
    if (split_hash(s).size() <= 3)
      *tokens_out = std::move(tokens);
    else
      *tokens_out = create_tokens(s);
  }
  return s;
}
}  // namespace

Predicate transpile_gnip_expression(const std::vector<Token>& tokens, bool is_pickup_phase, const std::string& rule) {
  return Predicate::compile(tokens, is_pickup_phase ? Form::pickup : Form::keep, rule);
}

Predicate transpile_gnip_expression(std::string_view text, bool is_pickup_phase) {
  std::string prepared = prepare_gnip_expression(text);
  if (prepared.empty()) return Predicate::constant(false);
  return transpile_gnip_expression(create_tokens(prepared), is_pickup_phase, prepared);
}

std::map<GNipSections, std::vector<Token>> get_section_from_tokens(const std::vector<Token>& tokens) {
  std::map<GNipSections, std::vector<Token>> out{
      {GNipSections::PROP, {}}, {GNipSections::STAT, {}}, {GNipSections::MAXQUANTITY, {}}};
  int section = 1;
  for (const auto& t : tokens) {
    if (t.type == TokenType::SECTIONAND) {
      if (section < 3) ++section;
      continue;
    }
    out[static_cast<GNipSections>(section)].push_back(t);
  }
  return out;
}

std::optional<GNIPExpression> generate_expression_object(std::string_view text) {
  GNIPExpression e;
  std::string prepared = prepare(text, &e.tokens);
  if (prepared.empty()) return std::nullopt;
  e.raw = prepared;
  e.transpiled = Predicate::compile(e.tokens, Form::keep, prepared);
  auto sections = get_section_from_tokens(e.tokens);
  const auto& prop = sections[GNipSections::PROP];
  bool has_prop = false;
  for (const auto& t : prop) has_prop = has_prop || t.type != TokenType::NOTIFICATION;
  if (!has_prop) fail(codes::kEmptyProperty, "Empty property section: a rule must say what the item is", prepared);
  e.should_id_transpiled = Predicate::compile(prop, Form::keep, prepared);
  e.should_pickup = Predicate::compile(prop, Form::pickup, prepared);
  return e;
}

}  // namespace grindle::gnip
