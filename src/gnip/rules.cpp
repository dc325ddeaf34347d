#include "gnip/rules.h"

#include "core/logger.h"
#include "gnip/lexer.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace grindle::gnip {

namespace fs = std::filesystem;

namespace {

std::string strip(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// The path below "config/" with forward slashes, or the path as given.
std::string display_path(const fs::path& p) {
  std::string s = p.lexically_normal().generic_string();
  for (const std::string marker : {"config/"}) {
    size_t at = s.rfind(marker);
    if (at != std::string::npos && (at == 0 || s[at - 1] == '/')) return s.substr(at + marker.size());
  }
  return s;
}

bool is_and_or(TokenType t) { return t == TokenType::AND || t == TokenType::OR; }

// The property section without its tests of the ethereal flag, and without the operator that
// joined each to the rest.
std::vector<Token> without_ethereal(std::vector<Token> t) {
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i + 2 < t.size(); ++i) {
      if (t[i].type == TokenType::KeywordNTIPAliasFlag &&
          (t[i + 1].type == TokenType::EQ || t[i + 1].type == TokenType::NE) &&
          t[i + 2].type == TokenType::ValueNTIPAliasFlag && t[i + 2].value == "ethereal") {
        size_t from = i, to = i + 3;
        if (i > 0 && is_and_or(t[i - 1].type))
          from = i - 1;
        else if (to < t.size() && is_and_or(t[to].type))
          ++to;
        t.erase(t.begin() + static_cast<long>(from), t.begin() + static_cast<long>(to));
        changed = true;
        break;
      }
    }
  }
  // Tidy what the removal left: empty parentheses and dangling operators.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < t.size(); ++i) {
      bool drop_pair = t[i].type == TokenType::LPAREN && i + 1 < t.size() && t[i + 1].type == TokenType::RPAREN;
      if (drop_pair) {
        t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(i) + 2);
        changed = true;
        break;
      }
      if (is_and_or(t[i].type)) {
        bool at_edge = i == 0 || i + 1 == t.size() || t[i - 1].type == TokenType::LPAREN ||
                       t[i - 1].type == TokenType::NOTIFICATION;
        bool before_close = i + 1 < t.size() && (t[i + 1].type == TokenType::RPAREN || is_and_or(t[i + 1].type));
        if (at_edge || before_close) {
          t.erase(t.begin() + static_cast<long>(i));
          changed = true;
          break;
        }
      }
    }
  }
  return t;
}

// fnmatch-style match of one path component: * ? [set] [!set].
bool match_component(const char* p, const char* s) {
  for (; *p; ++p, ++s) {
    if (*p == '*') {
      while (p[1] == '*') ++p;
      if (!p[1]) return true;
      for (const char* t = s; *t; ++t)
        if (match_component(p + 1, t)) return true;
      return match_component(p + 1, s + std::char_traits<char>::length(s));
    }
    if (!*s) return false;
    if (*p == '?') continue;
    if (*p == '[') {
      const char* q = p + 1;
      bool negate = *q == '!';
      if (negate) ++q;
      bool found = false;
      const char* start = q;
      while (*q && (*q != ']' || q == start)) {
        if (q[1] == '-' && q[2] && q[2] != ']') {
          found = found || (*s >= q[0] && *s <= q[2]);
          q += 3;
        } else {
          found = found || *s == *q;
          ++q;
        }
      }
      if (!*q) {  // no closing bracket: a literal "["
        if (*s != '[') return false;
        continue;
      }
      if (found == negate) return false;
      p = q;
      continue;
    }
    if (*p != *s) return false;
  }
  return !*s;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!cur.empty() && cur != ".") out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() && cur != ".") out.push_back(cur);
  return out;
}

bool match_parts(const std::vector<std::string>& pat, size_t pi, const std::vector<std::string>& path, size_t qi) {
  if (pi == pat.size()) return qi == path.size();
  if (pat[pi] == "**") {
    for (size_t k = qi; k <= path.size(); ++k)
      if (match_parts(pat, pi + 1, path, k)) return true;
    return false;
  }
  if (qi == path.size()) return false;
  return match_component(pat[pi].c_str(), path[qi].c_str()) && match_parts(pat, pi + 1, path, qi + 1);
}

fs::path g_rule_dir = kRuleFolder;
fs::path g_default_file = kDefaultRuleFile;

}  // namespace

std::string LineError::text() const {
  return fmt::format("{}:{}: {}: {}: {}", file, line, code, message, rule_text);
}

bool ignore_pattern_matches(const std::string& pattern, const std::string& relative_path) {
  auto pat = components(pattern);
  if (pat.empty()) return false;
  auto path = components(relative_path);
  // Matched at any depth below the rule folder.
  for (size_t start = 0; start < path.size(); ++start)
    if (match_parts(pat, 0, path, start)) return true;
  return false;
}

std::vector<fs::path> collect_rule_files(const fs::path& rule_dir) {
  std::vector<fs::path> gnip, nip;
  std::error_code ec;
  if (!fs::is_directory(rule_dir, ec)) return {};
  for (fs::recursive_directory_iterator it(rule_dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (ends_with(name, ".gnip"))
      gnip.push_back(it->path());
    else if (ends_with(name, ".nip"))
      nip.push_back(it->path());
  }
  std::sort(gnip.begin(), gnip.end());
  std::sort(nip.begin(), nip.end());
  gnip.insert(gnip.end(), nip.begin(), nip.end());

  std::vector<std::string> patterns;
  std::ifstream ignore(rule_dir / ".nipignore");
  for (std::string line; std::getline(ignore, line);) {
    line = strip(line);
    if (!line.empty()) patterns.push_back(line);
  }
  std::vector<fs::path> out;
  for (const auto& f : gnip) {
    const std::string rel = f.lexically_relative(rule_dir).generic_string();
    bool skip = std::any_of(patterns.begin(), patterns.end(),
                            [&](const std::string& p) { return ignore_pattern_matches(p, rel); });
    if (!skip) out.push_back(f);
  }
  return out;
}

// ---------------------------------------------------------------- loading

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
        r.gold_number = static_cast<long long>(tokens[i + 2].number);
      }
      break;
    }
  }

  auto sections = get_section_from_tokens(tokens);
  r.mentions_ethereal = raw.find("ethereal") != std::string::npos;
  if (r.mentions_ethereal) {
    const auto& prop = sections[GNipSections::PROP];
    for (size_t i = 0; i < prop.size(); ++i)
      if (prop[i].type == TokenType::ValueNTIPAliasFlag && prop[i].value == "ethereal") {
        r.ethereal_wish = (i > 0 && prop[i - 1].type == TokenType::EQ) ? 1 : -1;
        break;
      }
  }
  if (count_of(raw, "[sockets]") == 1) {
    const auto& stat = sections[GNipSections::STAT];
    for (size_t i = 0; i < stat.size(); ++i) {
      if (stat[i].type != TokenType::KeywordNTIPAliasStat || stat[i].value != "194") continue;
      if (i + 2 < stat.size() && stat[i + 2].is_number()) {
        const long long n = static_cast<long long>(stat[i + 2].number);
        const TokenType op = stat[i + 1].type;
        bool wants = (n > 0 && !(n == 1 && op == TokenType::LT)) || (n == 0 && op == TokenType::GT);
        r.socket_wish = wants ? 1 : -1;
      }
      break;
    }
  }
  r.ignore_white = r.ethereal_wish == 1 || r.socket_wish == 1;
  r.ignore_gray = r.ethereal_wish == -1 && r.socket_wish == -1;
  if (r.mentions_ethereal) {
    auto rest = without_ethereal(sections[GNipSections::PROP]);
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

void RuleSet::load_file(const fs::path& path, LoadResult& result) {
  std::ifstream in(path, std::ios::binary);
  const std::string shown = show_given_paths_ ? path.generic_string() : display_path(path);
  if (!in) {
    LineError e{shown, 0, "GNIP_0x0", "Cannot read the rule file", ""};
    if (report_) logger::error(fmt::format("{}:GNIP_0x0:Cannot read the rule file", shown));
    result.errors.push_back(e);
    return;
  }
  int number = 0;
  for (std::string raw_line; std::getline(in, raw_line);) {
    ++number;
    if (number == 1 && raw_line.rfind("\xEF\xBB\xBF", 0) == 0) raw_line.erase(0, 3);
    const std::string line = strip(raw_line);
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    try {
      add_rule(line, shown, number);
    } catch (const GNipError& e) {
      result.errors.push_back({shown, number, e.error_code(), e.error_message(), line});
      if (report_) logger::error(fmt::format("{}:{}:line {}", shown, e.text(), number));
    } catch (const std::exception& e) {
      result.errors.push_back({shown, number, "GNIP_0x0", e.what(), line});
      if (report_) logger::error(fmt::format("{}:GNIP_0x0:{}:{}:line {}", shown, e.what(), line, number));
    }
  }
}

LoadResult RuleSet::load_files(const std::vector<fs::path>& files) {
  LoadResult result;
  for (const auto& f : files) load_file(f, result);
  result.files = static_cast<int>(files.size());
  finish();
  result.rules = rules_.size();
  if (report_)
    logger::info(fmt::format("Loaded {} nip files with {} total expressions.", result.files, result.rules));
  return result;
}

LoadResult RuleSet::load(const fs::path& rule_dir, const fs::path& default_file) {
  auto files = collect_rule_files(rule_dir);
  if (!files.empty()) return load_files(files);
  logger::warning("No .gnip files in config/nip/, fallback to default.gnip");
  std::error_code ec;
  if (!fs::is_regular_file(default_file, ec))
    throw std::runtime_error("The default rule file " + default_file.string() + " is missing");
  LoadResult r = load_files({default_file});
  r.used_default = true;
  return r;
}

void RuleSet::Index::clear() {
  any.clear();
  by_class.clear();
  for (auto& v : by_type) v.clear();
}

void RuleSet::Index::add(int rule, const Predicate::Filter& f) {
  switch (f.kind) {
    case Predicate::Filter::any: any.push_back(rule); break;
    case Predicate::Filter::classes:
      for (int c : f.values) by_class[c].push_back(rule);
      break;
    case Predicate::Filter::types:
      for (int t : f.values)
        if (t >= 0 && t < 128) by_type[static_cast<size_t>(t)].push_back(rule);
      break;
  }
}

void RuleSet::finish() {
  std::stable_sort(rules_.begin(), rules_.end(),
                   [](const Rule& a, const Rule& b) { return a.expr.raw.size() < b.expr.raw.size(); });
  for (Index* ix : {&keep_, &id_, &pickup_, &pickup_white_, &pickup_gray_}) ix->clear();
  gold_rules_.clear();
  first_idname_ = -1;
  for (int i = 0; i < static_cast<int>(rules_.size()); ++i) {
    const Rule& r = rules_[static_cast<size_t>(i)];
    keep_.add(i, r.expr.transpiled.filter());
    if (r.has_idname && first_idname_ < 0) first_idname_ = i;
    if (!r.has_hash) id_.add(i, r.expr.should_id_transpiled.filter());
    pickup_.add(i, r.expr.should_pickup.filter());
    const Predicate& wg = r.pickup_without_ethereal ? *r.pickup_without_ethereal : r.expr.should_pickup;
    if (!r.ignore_white) pickup_white_.add(i, wg.filter());
    if (!r.ignore_gray) pickup_gray_.add(i, wg.filter());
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
  const std::vector<int>* lists[132];
  size_t pos[132];
  size_t n = 0;
  lists[n++] = &index.any;
  if (auto it = index.by_class.find(item.class_id); it != index.by_class.end()) lists[n++] = &it->second;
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
    if (visit(best)) return;
  }
}

Decision RuleSet::should_keep(const ItemRecord& item) const {
  PreparedItem p(item);
  Decision d{false, ""};
  walk(keep_, p, nullptr, [&](int i) {
    const Rule& r = rules_[static_cast<size_t>(i)];
    if (!r.expr.transpiled.test(p)) return false;
    d = {true, r.expr.raw};
    return true;
  });
  return d;
}

bool RuleSet::should_id(const ItemRecord& item) const {
  // A rule naming an item by [idname] needs the name, so everything is identified from there on,
  // unless an earlier rule of properties only already wants the item.
  PreparedItem p(item);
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
  PreparedItem p(item);
  const bool gold = item.base_name == "Gold";
  const bool white = item.color == "white";
  const bool gray = item.color == "gray" || item.color == "grey";
  const Index& index = white ? pickup_white_ : gray ? pickup_gray_ : pickup_;
  Decision d{false, ""};
  walk(index, p, gold ? &gold_rules_ : nullptr, [&](int i) {
    const Rule& r = rules_[static_cast<size_t>(i)];
    if (gold && r.gold_rule) {
      if (auto answer = gold_answer(r, item)) {
        d = {*answer, r.expr.raw};
        return true;
      }
    }
    const Predicate* test = &r.expr.should_pickup;
    if (white || gray) {
      if ((white && r.ignore_white) || (gray && r.ignore_gray)) return false;
      if (r.mentions_ethereal && r.pickup_without_ethereal) test = &*r.pickup_without_ethereal;
    }
    if (!test->test(p)) return false;
    d = {true, r.expr.raw};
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
    r.load(g_rule_dir, g_default_file);
    return r;
  }();
  return set;
}

Decision should_keep(const ItemRecord& item) { return rules().should_keep(item); }
Decision should_pickup(const ItemRecord& item) { return rules().should_pickup(item); }
bool should_id(const ItemRecord& item) { return rules().should_id(item); }

}  // namespace grindle::gnip
