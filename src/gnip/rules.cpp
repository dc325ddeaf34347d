// One rule made ready for the questions, the rule index, and the three questions.
#include "gnip/rules.h"

#include "utils/logger.h"
#include "gnip/expression_ops.h"
#include "gnip/lexer.h"
#include "utils/paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace grindle::gnip {

namespace fs = std::filesystem;

namespace {

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// The path below "config/" with forward slashes, or the path as given.

bool is_and_or(TokenType t) { return t == TokenType::AND || t == TokenType::OR; }

// The property section without its tests of the ethereal flag, and without the operator that
// joined each to the rest (the one before it, or the one after it when it comes first).
// One pass, then one tidying pass for what the removal left: empty parentheses and dangling
// operators. Linear in the rule's length.
std::vector<Token> without_ethereal(const std::vector<Token>& t) {
  std::vector<Token> cut;
  cut.reserve(t.size());
  bool drop_next_operator = false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i + 2 < t.size() && t[i].type == TokenType::KeywordNTIPAliasFlag &&
        (t[i + 1].type == TokenType::EQ || t[i + 1].type == TokenType::NE) &&
        t[i + 2].type == TokenType::ValueNTIPAliasFlag && t[i + 2].value == "ethereal") {
      if (!cut.empty() && is_and_or(cut.back().type))
        cut.pop_back();
      else
        drop_next_operator = true;
      i += 2;
      continue;
    }
    if (drop_next_operator && is_and_or(t[i].type)) {
      drop_next_operator = false;
      continue;
    }
    drop_next_operator = false;
    cut.push_back(t[i]);
  }
  std::vector<Token> out;
  out.reserve(cut.size());
  for (auto& tok : cut) {
    if (is_and_or(tok.type)) {
      if (out.empty() || out.back().type == TokenType::LPAREN || out.back().type == TokenType::NOTIFICATION ||
          is_and_or(out.back().type))
        continue;
    } else if (tok.type == TokenType::RPAREN) {
      while (!out.empty() && is_and_or(out.back().type)) out.pop_back();
      if (!out.empty() && out.back().type == TokenType::LPAREN) {
        out.pop_back();  // "()" left by the removal
        continue;
      }
    }
    out.push_back(std::move(tok));
  }
  while (!out.empty() && is_and_or(out.back().type)) out.pop_back();
  return out;
}

fs::path g_rule_dir = kRuleFolder;
fs::path g_default_file = kDefaultRuleFile;

}  // namespace

// ---------------------------------------------------------------- one rule

bool RuleSet::add_rule(std::string_view line, const std::string& file, int line_number) {
  auto expr = generate_expression_object(line);
  if (!expr) return false;
  Rule r;
  r.expr = std::move(*expr);
  r.file = file;
  r.line = line_number;
  const std::string& raw = r.expr.raw;
  r.has_hash = raw.find('#') != std::string::npos;
  r.has_idname = raw.find("[idname]") != std::string::npos;
  const auto& tokens = r.expr.tokens;

  r.gold_rule = raw.find("[gold]") != std::string::npos;
  if (r.gold_rule) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].type != TokenType::KeywordNTIPAliasStat || tokens[i].value != "14") continue;
      r.gold_test = true;
      if (i + 2 >= tokens.size() || !is_comparison(tokens[i + 1].type) || !tokens[i + 2].is_number()) {
        r.gold_error = "[gold] must be followed by a comparison with a number";
      } else {
        r.gold_op = static_cast<int>(tokens[i + 1].type);
        r.gold_number = detail::to_integer(tokens[i + 2].number);
      }
      break;
    }
  }

  // Section boundaries, without copying the tokens.
  size_t prop_end = tokens.size(), stat_end = tokens.size();
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].type == TokenType::SECTIONAND) {
      if (prop_end == tokens.size())
        prop_end = i;
      else {
        stat_end = i;
        break;
      }
    }
  const size_t stat_begin = std::min(prop_end + 1, tokens.size());
  r.mentions_ethereal = raw.find("ethereal") != std::string::npos;
  if (r.mentions_ethereal) {
    for (size_t i = 0; i < prop_end; ++i)
      if (tokens[i].type == TokenType::ValueNTIPAliasFlag && tokens[i].value == "ethereal") {
        r.ethereal_wish = (i > 0 && tokens[i - 1].type == TokenType::EQ) ? 1 : -1;
        break;
      }
  }
  if (count_of(raw, "[sockets]") == 1) {
    for (size_t i = stat_begin; i < stat_end; ++i) {
      if (tokens[i].type != TokenType::KeywordNTIPAliasStat || tokens[i].value != "194") continue;
      if (i + 2 < stat_end && tokens[i + 2].is_number()) {
        const long long n = detail::to_integer(tokens[i + 2].number);
        const TokenType op = tokens[i + 1].type;
        bool wants = (n > 0 && !(n == 1 && op == TokenType::LT)) || (n == 0 && op == TokenType::GT);
        r.socket_wish = wants ? 1 : -1;
      }
      break;
    }
  }
  r.ignore_white = r.ethereal_wish == 1 || r.socket_wish == 1;
  r.ignore_gray = r.ethereal_wish == -1 && r.socket_wish == -1;
  if (r.mentions_ethereal) {
    auto rest = without_ethereal(std::vector<Token>(tokens.begin(), tokens.begin() + static_cast<long>(prop_end)));
    bool empty = std::all_of(rest.begin(), rest.end(), [](const Token& t) { return t.type == TokenType::NOTIFICATION; });
    if (empty) {
      r.pickup_without_ethereal = Predicate::constant(true);
    } else {
      try {
        r.pickup_without_ethereal = Predicate::compile(rest, Form::pickup, raw);
      } catch (const GNipError&) {
        r.pickup_without_ethereal.reset();  // what remains is no rule of its own: keep the rule's own test
      }
    }
  }
  rules_.push_back(std::move(r));
  return true;
}

void RuleSet::Index::clear(size_t rules) {
  any.clear();
  by_class.clear();
  by_idname.clear();
  for (auto& v : by_type) v.clear();
  quality_mask.assign(rules, 0);
}

void RuleSet::Index::add(int rule, const Predicate& p) { add(rule, p.filter(), p.quality_mask()); }

void RuleSet::Index::add(int rule, const Predicate::Filter& f, uint32_t mask) {
  quality_mask[static_cast<size_t>(rule)] = mask;
  switch (f.kind) {
    case Predicate::Filter::any: any.push_back(rule); break;
    case Predicate::Filter::classes:
      for (int c : f.values) by_class[c].push_back(rule);
      break;
    case Predicate::Filter::idnames:
      for (const auto& n : f.names) by_idname[n].push_back(rule);
      break;
    case Predicate::Filter::types:
      for (int t : f.values)
        if (t >= 0 && t < 128) by_type[static_cast<size_t>(t)].push_back(rule);
      break;
  }
}

void RuleSet::finish() {
  // Shortest first, equal lengths in loading order; each rule is moved once.
  std::vector<size_t> order(rules_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return rules_[a].expr.raw.size() < rules_[b].expr.raw.size();
  });
  std::vector<Rule> sorted;
  sorted.reserve(rules_.size());
  for (size_t i : order) sorted.push_back(std::move(rules_[i]));
  rules_ = std::move(sorted);
  for (Index* ix : {&keep_, &id_, &pickup_, &pickup_white_, &pickup_gray_}) ix->clear(rules_.size());
  gold_rules_.clear();
  first_idname_ = -1;
  keep_pred_.clear();
  pickup_pred_.clear();
  keep_pred_.reserve(rules_.size());
  pickup_pred_.reserve(rules_.size());
  for (const Rule& r : rules_) {
    keep_pred_.push_back(r.expr.transpiled);
    pickup_pred_.push_back(r.expr.should_pickup);
  }
  for (int i = 0; i < static_cast<int>(rules_.size()); ++i) {
    const Rule& r = rules_[static_cast<size_t>(i)];
    keep_.add(i, r.expr.transpiled);
    if (r.has_idname && first_idname_ < 0) first_idname_ = i;
    if (!r.has_hash) id_.add(i, r.expr.should_id_transpiled);
    const Predicate::Filter pickup_filter = r.expr.should_pickup.filter();
    const uint32_t pickup_mask = r.expr.should_pickup.quality_mask();
    pickup_.add(i, pickup_filter, pickup_mask);
    const bool own = !r.pickup_without_ethereal;
    const Predicate::Filter wg_filter = own ? pickup_filter : r.pickup_without_ethereal->filter();
    const uint32_t wg_mask = own ? pickup_mask : r.pickup_without_ethereal->quality_mask();
    if (!r.ignore_white) pickup_white_.add(i, wg_filter, wg_mask);
    if (!r.ignore_gray) pickup_gray_.add(i, wg_filter, wg_mask);
    if (r.gold_rule) gold_rules_.push_back(i);
  }
}

// ---------------------------------------------------------------- questions

template <typename Visit>
void RuleSet::walk(const Index& index, const PreparedItem& item, const std::vector<int>* extra, Visit&& visit) const {
  if (!use_index_) {
    for (int i = 0; i < static_cast<int>(rules_.size()); ++i)
      if (visit(i)) return;
    return;
  }
  // Merge the candidate lists (each sorted) and visit each rule once, in order.
  const std::vector<int>* lists[133];
  size_t pos[133];
  size_t n = 0;
  lists[n++] = &index.any;
  if (auto it = index.by_class.find(item.class_id); it != index.by_class.end()) lists[n++] = &it->second;
  if (!item.idname.empty())
    if (auto it = index.by_idname.find(item.idname); it != index.by_idname.end()) lists[n++] = &it->second;
  for (int t : item.type_list)
    if (!index.by_type[static_cast<size_t>(t)].empty()) lists[n++] = &index.by_type[static_cast<size_t>(t)];
  if (extra && !extra->empty()) lists[n++] = extra;
  for (size_t k = 0; k < n; ++k) pos[k] = 0;
  for (;;) {
    int best = -1;
    for (size_t k = 0; k < n; ++k)
      if (pos[k] < lists[k]->size()) {
        int v = (*lists[k])[pos[k]];
        if (best < 0 || v < best) best = v;
      }
    if (best < 0) return;
    for (size_t k = 0; k < n; ++k)
      if (pos[k] < lists[k]->size() && (*lists[k])[pos[k]] == best) ++pos[k];
    // The rule's quality condition, read without evaluating it. Gold rules (the extra list) are
    // always asked: their amount test comes first.
    const bool quality_known = item.quality >= 0 && item.quality < 32;
    if (quality_known && !(index.quality_mask[static_cast<size_t>(best)] & (1u << item.quality)) &&
        !(extra && std::binary_search(extra->begin(), extra->end(), best)))
      continue;
    if (visit(best)) return;
  }
}

Decision RuleSet::should_keep(const ItemRecord& item) const {
  const int i = keep_rule(PreparedItem(item));
  return i < 0 ? Decision{false, ""} : Decision{true, rules_[static_cast<size_t>(i)].expr.raw};
}

int RuleSet::keep_rule(const PreparedItem& p) const {
  int found = -1;
  walk(keep_, p, nullptr, [&](int i) {
    if (!keep_pred_[static_cast<size_t>(i)].test(p)) return false;
    found = i;
    return true;
  });
  return found;
}

bool RuleSet::should_id(const ItemRecord& item) const { return needs_id(PreparedItem(item)); }

Verdict RuleSet::judge(const ItemRecord& item) const {
  const PreparedItem p(item);
  Verdict v;
  if (const int k = keep_rule(p); k >= 0) {
    v.keep = true;
    v.keep_rule = &rules_[static_cast<size_t>(k)];
  }
  v.identify = needs_id(p);
  const auto [pickup, rule] = pickup_rule(p, item);
  v.pickup = pickup;
  if (rule >= 0) v.pickup_rule = &rules_[static_cast<size_t>(rule)];
  return v;
}

bool RuleSet::needs_id(const PreparedItem& p) const {
  // A rule naming an item by [idname] needs the name, so everything is identified from there on,
  // unless an earlier rule of properties only already wants the item.
  const int limit = first_idname_ < 0 ? static_cast<int>(rules_.size()) : first_idname_;
  bool wanted = false;
  walk(id_, p, nullptr, [&](int i) {
    if (i >= limit) return true;
    const Rule& r = rules_[static_cast<size_t>(i)];
    if (r.has_hash || r.expr.should_id_transpiled.empty()) return false;
    if (r.expr.should_id_transpiled.test(p)) {
      wanted = true;
      return true;
    }
    return false;
  });
  return !wanted;
}

std::optional<bool> RuleSet::gold_answer(const Rule& r, const ItemRecord& item) const {
  if (!r.gold_test || !item.amount) return std::nullopt;
  if (!r.gold_error.empty()) {
    logger::warning(fmt::format("Error evaluating gold pickup condition: {}", r.gold_error));
    return std::nullopt;
  }
  const long long a = *item.amount, n = r.gold_number;
  switch (static_cast<TokenType>(r.gold_op)) {
    case TokenType::GT: return a > n;
    case TokenType::LT: return a < n;
    case TokenType::GE: return a >= n;
    case TokenType::LE: return a <= n;
    case TokenType::EQ: return a == n;
    default: return a != n;
  }
}

Decision RuleSet::should_pickup(const ItemRecord& item) const {
  const auto [pickup, rule] = pickup_rule(PreparedItem(item), item);
  return {pickup, rule < 0 ? std::string() : rules_[static_cast<size_t>(rule)].expr.raw};
}

std::pair<bool, int> RuleSet::pickup_rule(const PreparedItem& p, const ItemRecord& item) const {
  const bool gold = item.base_name == "Gold";
  const bool white = item.color == "white";
  const bool gray = item.color == "gray" || item.color == "grey";
  const Index& index = white ? pickup_white_ : gray ? pickup_gray_ : pickup_;
  std::pair<bool, int> d{false, -1};
  walk(index, p, gold ? &gold_rules_ : nullptr, [&](int i) {
    const Rule& r = rules_[static_cast<size_t>(i)];
    if (gold && r.gold_rule) {
      if (auto answer = gold_answer(r, item)) {
        d = {*answer, i};
        return true;
      }
    }
    const Predicate* test = &pickup_pred_[static_cast<size_t>(i)];
    if (white || gray) {
      if ((white && r.ignore_white) || (gray && r.ignore_gray)) return false;
      if (r.mentions_ethereal && r.pickup_without_ethereal) test = &*r.pickup_without_ethereal;
    }
    if (!test->test(p)) return false;
    d = {true, i};
    return true;
  });
  return d;
}

// ---------------------------------------------------------------- the program's rule set

void set_rule_paths(const fs::path& rule_dir, const fs::path& default_file) {
  g_rule_dir = rule_dir;
  g_default_file = default_file;
}

const RuleSet& rules() {
  static const RuleSet set = [] {
    RuleSet r;
    r.load(paths::resolve(g_rule_dir), paths::resolve(g_default_file));  // below the base folder
    return r;
  }();
  return set;
}

Decision should_keep(const ItemRecord& item) { return rules().should_keep(item); }
Decision should_pickup(const ItemRecord& item) { return rules().should_pickup(item); }
bool should_id(const ItemRecord& item) { return rules().should_id(item); }

}  // namespace grindle::gnip
