#include "gnip/expression.h"

#include "gnip/aliases.h"
#include "gnip/errors.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <cmath>
#include <unordered_map>

namespace grindle::gnip {

namespace {

struct SlotRegistry {
  std::unordered_map<std::string, int> stats;
  std::unordered_map<std::string, int> flags;
};

const SlotRegistry& registry() {
  static const SlotRegistry r = [] {
    SlotRegistry out;
    for (const auto& [w, v] : NTIPAliasStat().rows()) out.stats.emplace(v, static_cast<int>(out.stats.size()));
    for (const auto& [w, v] : NTIPAliasFlag().rows()) out.flags.emplace(v, static_cast<int>(out.flags.size()));
    return out;
  }();
  return r;
}

enum Cmp : uint8_t { kGT, kLT, kLE, kGE, kEQ, kNE };
enum Arith : uint8_t { kAdd, kSub, kMul, kDiv };

Cmp cmp_of(TokenType t) {
  switch (t) {
    case TokenType::GT: return kGT;
    case TokenType::LT: return kLT;
    case TokenType::LE: return kLE;
    case TokenType::GE: return kGE;
    case TokenType::EQ: return kEQ;
    default: return kNE;
  }
}

bool compare(double a, uint8_t op, double b) {
  switch (op) {
    case kGT: return a > b;
    case kLT: return a < b;
    case kLE: return a <= b;
    case kGE: return a >= b;
    case kEQ: return a == b;
    default: return a != b;
  }
}

bool truthy(double v) { return v != 0 && !std::isnan(v); }

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool parse_int(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

constexpr int kMaxDepth = 100;

}  // namespace

int stat_slot(const std::string& key) {
  const auto& s = registry().stats;
  auto it = s.find(key);
  return it == s.end() ? -1 : it->second;
}
int stat_slot_count() { return static_cast<int>(registry().stats.size()); }
int flag_bit(const std::string& key) {
  const auto& f = registry().flags;
  auto it = f.find(key);
  return it == f.end() ? -1 : it->second;
}

PreparedItem::PreparedItem(const ItemRecord& item) {
  class_id = item.NTIPAliasClassID.value_or(-1);
  item_class = item.NTIPAliasClass.value_or(0);
  quality = item.NTIPAliasQuality.value_or(0);
  for (int t : item.NTIPAliasType) {
    if (t >= 0 && t < 128 && !types.test(static_cast<size_t>(t))) {
      types.set(static_cast<size_t>(t));
      type_list.push_back(t);
    }
  }
  for (const auto& [k, v] : item.NTIPAliasFlag) {
    int b = flag_bit(k);
    if (b >= 0 && v) flags |= (1u << b);
  }
  if (item.NTIPAliasIdName) idname = lower(*item.NTIPAliasIdName);
  // One slot per nameable stat; slots the item does not carry read 0.
  stats_buf_.assign(static_cast<size_t>(stat_slot_count()), 0.0);
  if (item.NTIPAliasStat)
    for (const auto& [k, v] : *item.NTIPAliasStat) {
      int s = stat_slot(k);
      if (s >= 0) stats_buf_[static_cast<size_t>(s)] = v;
    }
  stats = stats_buf_.data();
}

PreparedItem::~PreparedItem() = default;

// ---------------------------------------------------------------- compiler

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
  int add_nary(Op op, const std::vector<int>& kids, const std::vector<uint8_t>& ops) {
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
    std::vector<int> kids{parse_and(depth)};
    while (at(TokenType::OR)) {
      ++pos_;
      kids.push_back(parse_and(depth));
    }
    return kids.size() == 1 ? kids[0] : add_nary(Op::any_of, kids, {});
  }

  int parse_and(int depth) {
    std::vector<int> kids{parse_compare(depth)};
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
    std::vector<int> kids{parse_add(depth)};
    std::vector<uint8_t> ops{0};
    while (pos_ < end_ && is_comparison(t_[pos_].type)) {
      ops.push_back(cmp_of(t_[pos_].type));
      ++pos_;
      kids.push_back(parse_add(depth));
    }
    return kids.size() == 1 ? kids[0] : add_nary(Op::compare, kids, ops);
  }

  int parse_add(int depth) {
    std::vector<int> kids{parse_mul(depth)};
    std::vector<uint8_t> ops{0};
    while (at(TokenType::PLUS) || at(TokenType::MINUS)) {
      ops.push_back(at(TokenType::PLUS) ? kAdd : kSub);
      ++pos_;
      kids.push_back(parse_mul(depth));
    }
    return kids.size() == 1 ? kids[0] : add_nary(Op::arith, kids, ops);
  }

  int parse_mul(int depth) {
    std::vector<int> kids{parse_unary(depth)};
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
    if (!key) fail(codes::kBadValue, fmt::format("Flag value '{}' must be written without brackets", v->value));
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

Predicate Predicate::constant(bool value) {
  Predicate p;
  Node n{Op::constant};
  n.number = value ? 1 : 0;
  p.nodes_.push_back(n);
  p.root_ = 0;
  return p;
}

// ---------------------------------------------------------------- evaluation

double Predicate::eval(int node, const PreparedItem& item) const {
  const Node& n = nodes_[static_cast<size_t>(node)];
  switch (n.op) {
    case Op::constant: return n.number;
    case Op::stat: return item.stats[n.index];
    case Op::class_id: return item.class_id;
    case Op::item_class: return item.item_class;
    case Op::quality: return item.quality;
    case Op::type_test: {
      double t = n.number;
      bool member = t >= 0 && t < 128 && item.types.test(static_cast<size_t>(t));
      return compare(member ? t : -1, n.cmp, t) ? 1 : 0;
    }
    case Op::flag_test: {
      bool set = n.index >= 0 && (item.flags & (1u << n.index)) != 0;
      return (n.cmp == kEQ ? set : !set) ? 1 : 0;
    }
    case Op::idname_keep: return item.idname == strings_[static_cast<size_t>(n.index)] ? 1 : 0;
    case Op::neg: return -eval(kids_[static_cast<size_t>(n.first)], item);
    case Op::arith: {
      double acc = eval(kids_[static_cast<size_t>(n.first)], item);
      for (int i = 1; i < n.count; ++i) {
        size_t k = static_cast<size_t>(n.first + i);
        double v = eval(kids_[k], item);
        switch (kid_ops_[k]) {
          case kAdd: acc += v; break;
          case kSub: acc -= v; break;
          case kMul: acc *= v; break;
          default: acc = v == 0 ? std::nan("") : acc / v; break;  // no meaning: every test of it fails
        }
      }
      return acc;
    }
    case Op::compare: {
      double prev = eval(kids_[static_cast<size_t>(n.first)], item);
      for (int i = 1; i < n.count; ++i) {
        size_t k = static_cast<size_t>(n.first + i);
        double v = eval(kids_[k], item);
        if (!compare(prev, kid_ops_[k], v)) return 0;
        prev = v;
      }
      return 1;
    }
    case Op::all: {
      double v = 1;
      for (int i = 0; i < n.count; ++i) {
        v = eval(kids_[static_cast<size_t>(n.first + i)], item);
        if (!truthy(v)) return v;
      }
      return v;
    }
    case Op::any_of: {
      double v = 0;
      for (int i = 0; i < n.count; ++i) {
        v = eval(kids_[static_cast<size_t>(n.first + i)], item);
        if (truthy(v)) return v;
      }
      return v;
    }
  }
  return 0;
}

double Predicate::value(const PreparedItem& item) const { return root_ < 0 ? 0 : eval(root_, item); }
bool Predicate::test(const PreparedItem& item) const { return root_ >= 0 && truthy(eval(root_, item)); }

// ---------------------------------------------------------------- index filter

Predicate::Filter Predicate::filter() const {
  if (root_ < 0) return Filter{Filter::classes, {}};
  return filter_of(root_);
}

Predicate::Filter Predicate::filter_of(int node) const {
  const Node& n = nodes_[static_cast<size_t>(node)];
  auto kid = [&](int i) { return kids_[static_cast<size_t>(n.first + i)]; };
  switch (n.op) {
    case Op::constant:
      if (!truthy(n.number)) return Filter{Filter::classes, {}};
      return Filter{};
    case Op::type_test:
      if (n.cmp == kEQ && n.number >= 0 && n.number < 128) return Filter{Filter::types, {static_cast<int>(n.number)}};
      return Filter{};
    case Op::compare: {
      if (n.count != 2 || kid_ops_[static_cast<size_t>(n.first + 1)] != kEQ) return Filter{};
      const Node& a = nodes_[static_cast<size_t>(kid(0))];
      const Node& b = nodes_[static_cast<size_t>(kid(1))];
      const Node* c = a.op == Op::class_id && b.op == Op::constant ? &b
                      : b.op == Op::class_id && a.op == Op::constant ? &a
                                                                      : nullptr;
      if (!c) return Filter{};
      if (c->number != std::floor(c->number)) return Filter{Filter::classes, {}};
      return Filter{Filter::classes, {static_cast<int>(c->number)}};
    }
    case Op::all: {
      std::optional<Filter> cls, typ;
      for (int i = 0; i < n.count; ++i) {
        Filter f = filter_of(kid(i));
        if (f.kind == Filter::classes) {
          if (!cls) {
            cls = f;
          } else {
            std::vector<int> both;
            for (int v : cls->values)
              if (std::find(f.values.begin(), f.values.end(), v) != f.values.end()) both.push_back(v);
            cls->values = both;
          }
        } else if (f.kind == Filter::types) {
          if (!typ || f.values.size() < typ->values.size()) typ = f;
        }
      }
      if (cls) return *cls;
      if (typ) return *typ;
      return Filter{};
    }
    case Op::any_of: {
      Filter out;
      for (int i = 0; i < n.count; ++i) {
        Filter f = filter_of(kid(i));
        if (f.kind == Filter::any) return Filter{};
        if (f.kind == Filter::classes && f.values.empty()) continue;  // never true: adds nothing
        if (out.kind != Filter::any && out.kind != f.kind) return Filter{};
        out.kind = f.kind;
        for (int v : f.values)
          if (std::find(out.values.begin(), out.values.end(), v) == out.values.end()) out.values.push_back(v);
      }
      if (out.kind == Filter::any) return Filter{Filter::classes, {}};  // every branch is never true
      return out;
    }
    default: return Filter{};
  }
}

}  // namespace grindle::gnip
