// The rule compiler: tokens to the typed expression tree, refusing what has no meaning.
#include "gnip/aliases.h"
#include "gnip/errors.h"
#include "gnip/expression.h"
#include "gnip/expression_ops.h"

#include <fmt/format.h>

#include <vector>

namespace grindle::gnip {

using namespace detail;

namespace {
constexpr int kMaxDepth = 100;
}  // namespace

class Compiler {
 public:
  Compiler(Predicate& p, const std::vector<Token>& tokens, Form form, const std::string& rule)
      : p_(p), t_(tokens), form_(form), rule_(rule) {}

  void run() {
    // Sections are split at "#" and joined by AND; empty sections (max-quantity) add nothing.
    std::vector<int> groups;
    size_t start = 0;
    for (size_t i = 0; i <= t_.size(); ++i) {
      if (i == t_.size() || t_[i].type == TokenType::SECTIONAND) {
        end_ = i;
        pos_ = start;
        if (pos_ < end_ && t_[pos_].type == TokenType::NOTIFICATION) ++pos_;
        if (pos_ < end_) {
          groups.push_back(parse_or(0));
          if (pos_ != end_) unexpected();
        }
        start = i + 1;
      }
    }
    if (groups.empty())
      p_.root_ = add_const(1);
    else if (groups.size() == 1)
      p_.root_ = groups[0];
    else
      p_.root_ = add_nary(Predicate::Op::all, groups, {});
  }

 private:
  using Op = Predicate::Op;

  [[noreturn]] void fail(const char* code, const std::string& message) {
    throw GNipSyntaxError(code, message, rule_);
  }
  [[noreturn]] void unexpected() {
    if (pos_ >= end_) fail(codes::kUnexpectedToken, "Unexpected end of expression");
    if (t_[pos_].type == TokenType::RPAREN) fail("GNIP_0x7", "unopened parenthesis");
    fail(codes::kUnexpectedToken, fmt::format("Unexpected token '{}'", t_[pos_].value_text()));
  }
  bool at(TokenType t) const { return pos_ < end_ && t_[pos_].type == t; }
  const Token* peek() const { return pos_ < end_ ? &t_[pos_] : nullptr; }

  int add(Predicate::Node n) {
    p_.nodes_.push_back(n);
    return static_cast<int>(p_.nodes_.size()) - 1;
  }
  int add_const(double v) {
    Predicate::Node n{Op::constant};
    n.number = v;
    return add(n);
  }
  int add_nary(Op op, const std::vector<int>& kids_in, const std::vector<uint8_t>& ops) {
    // A field or stat compared with a number is the most common test: make it one node.
    if (op == Op::compare && kids_in.size() == 2) {
      const Predicate::Node a = p_.nodes_[static_cast<size_t>(kids_in[0])];
      const Predicate::Node b = p_.nodes_[static_cast<size_t>(kids_in[1])];
      if (b.op == Op::constant && (a.op == Op::stat || a.op == Op::class_id || a.op == Op::item_class || a.op == Op::quality)) {
        Predicate::Node n{a.op == Op::stat ? Op::stat_cmp : Op::field_cmp};
        n.cmp = ops[1];
        n.number = b.number;
        n.index = a.op == Op::stat ? a.index : a.op == Op::class_id ? 0 : a.op == Op::item_class ? 1 : 2;
        return add(n);
      }
    }
    // Nested conjunctions (or disjunctions) read as one: a && (b && c) is a && b && c.
    std::vector<int> kids;
    for (int k : kids_in) {
      const Predicate::Node& c = p_.nodes_[static_cast<size_t>(k)];
      if ((op == Op::all || op == Op::any_of) && c.op == op) {
        for (int i = 0; i < c.count; ++i) kids.push_back(p_.kids_[child_index(c.first, i)]);
      } else {
        kids.push_back(k);
      }
    }
    Predicate::Node n{op};
    n.first = static_cast<int>(p_.kids_.size());
    n.count = static_cast<int>(kids.size());
    for (size_t i = 0; i < kids.size(); ++i) {
      p_.kids_.push_back(kids[i]);
      p_.kid_ops_.push_back(i < ops.size() ? ops[i] : 0);
    }
    return add(n);
  }

  int parse_or(int depth) {
    int first = parse_and(depth);
    if (!at(TokenType::OR)) return first;
    std::vector<int> kids{first};
    while (at(TokenType::OR)) {
      ++pos_;
      kids.push_back(parse_and(depth));
    }
    return kids.size() == 1 ? kids[0] : add_nary(Op::any_of, kids, {});
  }

  int parse_and(int depth) {
    int first = parse_compare(depth);
    if (!at(TokenType::AND)) return first;
    std::vector<int> kids{first};
    while (at(TokenType::AND)) {
      ++pos_;
      kids.push_back(parse_compare(depth));
    }
    return kids.size() == 1 ? kids[0] : add_nary(Op::all, kids, {});
  }

  int parse_compare(int depth) {
    if (const Token* k = peek()) {
      if (k->type == TokenType::KeywordNTIPAliasType) return parse_type_test();
      if (k->type == TokenType::KeywordNTIPAliasFlag) return parse_flag_test();
      if (k->type == TokenType::KeywordNTIPAliasIDName) return parse_idname_test();
    }
    int first = parse_add(depth);
    if (!(pos_ < end_ && is_comparison(t_[pos_].type))) return first;
    std::vector<int> kids{first};
    std::vector<uint8_t> ops{0};
    while (pos_ < end_ && is_comparison(t_[pos_].type)) {
      ops.push_back(cmp_of(t_[pos_].type));
      ++pos_;
      kids.push_back(parse_add(depth));
    }
    return kids.size() == 1 ? kids[0] : add_nary(Op::compare, kids, ops);
  }

  int parse_add(int depth) {
    int first = parse_mul(depth);
    if (!at(TokenType::PLUS) && !at(TokenType::MINUS)) return first;
    std::vector<int> kids{first};
    std::vector<uint8_t> ops{0};
    while (at(TokenType::PLUS) || at(TokenType::MINUS)) {
      ops.push_back(at(TokenType::PLUS) ? kAdd : kSub);
      ++pos_;
      kids.push_back(parse_mul(depth));
    }
    return kids.size() == 1 ? kids[0] : add_nary(Op::arith, kids, ops);
  }

  int parse_mul(int depth) {
    int first = parse_unary(depth);
    if (pos_ < end_ && (t_[pos_].type == TokenType::MODULO || t_[pos_].type == TokenType::POW))
      fail(codes::kUnsupportedOperator, fmt::format("Unsupported operator '{}'", t_[pos_].value));
    if (!at(TokenType::MULTIPLY) && !at(TokenType::DIVIDE)) return first;
    std::vector<int> kids{first};
    std::vector<uint8_t> ops{0};
    while (pos_ < end_) {
      TokenType t = t_[pos_].type;
      if (t == TokenType::MODULO || t == TokenType::POW)
        fail(codes::kUnsupportedOperator, fmt::format("Unsupported operator '{}'", t_[pos_].value));
      if (t != TokenType::MULTIPLY && t != TokenType::DIVIDE) break;
      ops.push_back(t == TokenType::MULTIPLY ? kMul : kDiv);
      ++pos_;
      kids.push_back(parse_unary(depth));
    }
    return kids.size() == 1 ? kids[0] : add_nary(Op::arith, kids, ops);
  }

  int parse_unary(int depth) {
    if (depth > kMaxDepth) fail(codes::kTooDeep, "Expression nested too deeply");
    if (at(TokenType::MINUS) || at(TokenType::PLUS)) {
      bool neg = at(TokenType::MINUS);
      ++pos_;
      int c = parse_unary(depth + 1);
      if (!neg) return c;
      Predicate::Node n{Op::neg};
      n.first = static_cast<int>(p_.kids_.size());
      n.count = 1;
      p_.kids_.push_back(c);
      p_.kid_ops_.push_back(0);
      return add(n);
    }
    return parse_primary(depth);
  }

  double value_number(const Token& tok) {
    long long n = 0;
    if (parse_int(tok.value, n)) return static_cast<double>(n);
    const AliasTable* table = nullptr;
    switch (tok.type) {
      case TokenType::ValueNTIPAliasClass: table = &NTIPAliasClass(); break;
      case TokenType::ValueNTIPAliasQuality: table = &NTIPAliasQuality(); break;
      case TokenType::ValueNTIPAliasClassID: table = &NTIPAliasClassID(); break;
      case TokenType::ValueNTIPAliasType: table = &NTIPAliasType(); break;
      default: break;
    }
    const std::string* v = table ? table->find(tok.value) : nullptr;
    if (v && parse_int(*v, n)) return static_cast<double>(n);
    fail(codes::kBadValue, fmt::format("Invalid value '{}'", tok.value));
  }

  int parse_primary(int depth) {
    const Token* tok = peek();
    if (!tok) unexpected();
    switch (tok->type) {
      case TokenType::NUMBER: ++pos_; return add_const(tok->number);
      case TokenType::LPAREN: {
        ++pos_;
        if (at(TokenType::RPAREN)) fail(codes::kUnexpectedToken, "Empty parentheses");
        int inner = parse_or(depth + 1);
        if (!at(TokenType::RPAREN)) {
          if (pos_ >= end_) fail("GNIP_0x6", "unclosed parenthesis");
          unexpected();
        }
        ++pos_;
        return inner;
      }
      case TokenType::KeywordNTIPAliasStat: {
        ++pos_;
        Predicate::Node n{Op::stat};
        n.index = stat_slot(tok->value);
        if (n.index < 0) return add_const(0);
        return add(n);
      }
      case TokenType::KeywordNTIPAliasName: ++pos_; return add(Predicate::Node{Op::class_id});
      case TokenType::KeywordNTIPAliasClass: ++pos_; return add(Predicate::Node{Op::item_class});
      case TokenType::KeywordNTIPAliasQuality: ++pos_; return add(Predicate::Node{Op::quality});
      case TokenType::ValueNTIPAliasClass:
      case TokenType::ValueNTIPAliasQuality:
      case TokenType::ValueNTIPAliasClassID:
      case TokenType::ValueNTIPAliasType: ++pos_; return add_const(value_number(*tok));
      case TokenType::ValueNTIPAliasStat:
        fail(codes::kBareStat,
             fmt::format("Stat '{}' must be written in brackets: [{}]", tok->value, tok->value));
      case TokenType::ValueNTIPAliasFlag:
        fail(codes::kBadValue, fmt::format("Flag '{}' can only be compared with [flag]", tok->value));
      case TokenType::UNKNOWN: ++pos_; return add_const(0);
      case TokenType::KeywordNTIPAliasType:
      case TokenType::KeywordNTIPAliasFlag:
      case TokenType::KeywordNTIPAliasIDName:
        fail(codes::kUnexpectedToken,
             fmt::format("[{}] must stand at the start of its own comparison", tok->value));
      default: unexpected();
    }
  }

  // keyword, comparison, value of the expected kind
  const Token& expect_comparison(const char* keyword, bool equality_only, bool eq_only = false) {
    ++pos_;
    const Token* op = peek();
    if (!op || !is_comparison(op->type))
      fail(codes::kBadComparison, fmt::format("[{}] must be followed by a comparison", keyword));
    if ((equality_only && op->type != TokenType::EQ && op->type != TokenType::NE) ||
        (eq_only && op->type != TokenType::EQ))
      fail(codes::kBadComparison,
           fmt::format("Operator '{}' cannot compare [{}]; use {}", op->value, keyword, eq_only ? "==" : "== or !="));
    ++pos_;
    return *op;
  }

  int parse_type_test() {
    const Token& op = expect_comparison("type", false);
    const Token* v = peek();
    if (!v || v->type != TokenType::ValueNTIPAliasType)
      fail(codes::kBadValue, "[type] must be compared with a type word");
    ++pos_;
    Predicate::Node n{Op::type_test};
    n.cmp = cmp_of(op.type);
    n.number = value_number(*v);
    return add(n);
  }

  int parse_flag_test() {
    const Token& op = expect_comparison("flag", true);
    const Token* v = peek();
    if (!v || v->type != TokenType::ValueNTIPAliasFlag)
      fail(codes::kBadValue, "[flag] must be compared with a flag word");
    const std::string* key = NTIPAliasFlag().find(v->value);
    if (!key) {
      // A bracketed flag word reaches here as its table value ("0x400000"): name the word.
      std::string word = v->value;
      for (const auto& [w, value] : NTIPAliasFlag().rows())
        if (value == v->value) {
          word = w;
          break;
        }
      fail(codes::kBadValue, fmt::format("Flag '[{}]' must be written without brackets: [flag] == {}", word, word));
    }
    ++pos_;
    Predicate::Node n{Op::flag_test};
    n.cmp = cmp_of(op.type);
    n.index = flag_bit(*key);
    return add(n);
  }

  int parse_idname_test() {
    expect_comparison("idname", true, true);
    const Token* v = peek();
    if (!v || v->type != TokenType::ValueNTIPAliasIDName)
      fail(codes::kBadValue, "[idname] must be compared with an item name");
    ++pos_;
    if (form_ == Form::keep) {
      Predicate::Node n{Op::idname_keep};
      n.index = static_cast<int>(p_.strings_.size());
      p_.strings_.push_back(v->value);
      return add(n);
    }
    // Pickup form: the label shows the base and the quality colour only.
    auto [base, kind] = find_unique_or_set_base(v->value);
    const std::string* cid = base.empty() ? nullptr : NTIPAliasClassID().find(base);
    long long id = 0;
    if (!cid || !parse_int(*cid, id)) return add_const(0);
    int class_node = add(Predicate::Node{Op::class_id});
    int class_value = add_const(static_cast<double>(id));
    int c1 = add_nary(Op::compare, {class_node, class_value}, {0, kEQ});
    int q_node = add(Predicate::Node{Op::quality});
    int q_value = add_const(kind == "unique" ? 7 : 5);
    int c2 = add_nary(Op::compare, {q_node, q_value}, {0, kEQ});
    return add_nary(Op::all, {c1, c2}, {});
  }

  Predicate& p_;
  const std::vector<Token>& t_;
  Form form_;
  const std::string& rule_;
  size_t pos_ = 0, end_ = 0;
};

Predicate Predicate::compile(const std::vector<Token>& tokens, Form form, const std::string& rule_text) {
  Predicate p;
  Compiler(p, tokens, form, rule_text).run();
  return p;
}

}  // namespace grindle::gnip
