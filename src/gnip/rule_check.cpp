#include "gnip/rule_check.h"

#include "gnip/aliases.h"
#include "gnip/errors.h"
#include "gnip/expression_ops.h"
#include "gnip/stat_keys.h"
#include "item_data/item_data.h"
#include "item_data/item_lookup.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace grindle::gnip {

using namespace detail;

namespace {

std::string word_of(const std::string& s) {
  std::string out;
  for (unsigned char c : s)
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
  return out;
}

// Names an item's first tooltip line can have, as an [idname] test writes them: unique, set and
// runeword names, and the names of bases and other items (a plain item shows its own name).
struct ItemNames {
  std::unordered_set<std::string> known;
  std::vector<std::string> suggestions;  // unique, set and runeword names: what [idname] is for
};

const ItemNames& item_names() {
  static const ItemNames names = [] {
    ItemNames n;
    auto add = [&](const std::string& name, bool suggest) {
      std::string w = word_of(name);
      if (w.empty() || !n.known.insert(w).second) return;
      if (suggest) n.suggestions.push_back(w);
    };
    for (const auto& e : UniqueAndSetData()) {
      for (const auto& u : e.uniques) add(u, true);
      for (const auto& s : e.sets) add(s, true);
    }
    for (const auto* t : {&item_data::item_unique_items(), &item_data::item_set_items()})
      for (const auto& [k, r] : *t) add(r.display_name, true);
    for (const auto& r : item_data::runeword_names()) add(r, true);
    for (const auto& [w, v] : NTIPAliasClassID().rows()) add(w, false);
    return n;
  }();
  return names;
}

std::string closest(const std::string& word, const std::vector<std::string>& candidates) {
  const std::string* best = nullptr;
  size_t best_distance = 0;
  for (const auto& c : candidates) {
    const size_t d = item_data::levenshtein(word, c);
    if (!best || d < best_distance) {
      best = &c;
      best_distance = d;
    }
  }
  return best ? *best : std::string();
}

bool names_a_class(double v) {
  if (v != std::floor(v) || v < 0 || v > 1e6) return false;
  static const std::unordered_set<std::string> values = [] {
    std::unordered_set<std::string> out;
    for (const auto& [w, value] : NTIPAliasClassID().rows()) out.insert(value);
    return out;
  }();
  return values.count(std::to_string(static_cast<long long>(v))) != 0;
}

// The stat as the rule writes it ("[fcr]", "[105]"), else by its first word, else by its key.
std::string stat_label(const std::string& rule, const std::string& key) {
  const size_t hash = rule.find('#');
  for (size_t open = rule.find('[', hash == std::string::npos ? 0 : hash); open != std::string::npos;
       open = rule.find('[', open + 1)) {
    const size_t close = rule.find(']', open);
    if (close == std::string::npos) break;
    std::string word;
    for (size_t i = open + 1; i < close; ++i)
      if (std::isalnum(static_cast<unsigned char>(rule[i]))) word += rule[i];
    const std::string* v = NTIPAliasStat().find(word);
    if ((v && *v == key) || (!v && stat_key_of_number(word) == key)) return rule.substr(open, close - open + 1);
  }
  const std::string& w = stat_word_of(key);
  return w.empty() ? "[stat " + key + "]" : "[" + w + "]";
}

// For a stat no tooltip line fills, the word of the stat the tooltip reader fills instead.
const char* read_instead(const std::string& key) {
  static const std::unordered_map<std::string, const char*> instead = {
      {"17", "enhanceddamage"},     {"18", "enhanceddamage"},     {"23", "weapmin"},
      {"24", "weapmax"},            {"159", "weapmin"},           {"160", "weapmax"},
      {"152", "itemindestructible"}, {"305", "passivecoldpierce"}, {"306", "passivefirepierce"},
      {"307", "passiveltngpierce"}, {"308", "passivepoispierce"}};
  auto it = instead.find(key);
  return it == instead.end() ? nullptr : it->second;
}

std::string number_text(double v) { return fmt::format("{}", v); }

}  // namespace

std::vector<RuleWarning> check_rule(const GNIPExpression& rule) {
  std::vector<RuleWarning> out;
  const auto& t = rule.tokens;
  size_t prop_end = t.size();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].type == TokenType::SECTIONAND) {
      prop_end = i;
      break;
    }

  // Names. A long chain of them gives one warning for the first few and a count of the rest.
  constexpr size_t kNamesTold = 3;
  size_t unknown_names = 0;
  for (size_t i = 0; i + 2 < prop_end; ++i) {
    if (!is_comparison(t[i + 1].type)) continue;
    if (t[i].type == TokenType::KeywordNTIPAliasIDName && t[i + 2].type == TokenType::ValueNTIPAliasIDName) {
      const std::string& w = t[i + 2].value;
      if (item_names().known.count(w)) continue;
      if (++unknown_names <= kNamesTold)
        out.push_back({warning_codes::kUnknownName,
                       fmt::format("[idname] {} names no item; closest: {}", w, closest(w, item_names().suggestions))});
    } else if (t[i].type == TokenType::KeywordNTIPAliasName && t[i + 2].is_number() &&
               !names_a_class(t[i + 2].number)) {
      out.push_back({warning_codes::kUnknownName,
                     fmt::format("[name] {} is the number of no item class", t[i + 2].value_text())});
    }
  }

  if (unknown_names > kNamesTold)
    out.push_back({warning_codes::kUnknownName,
                   fmt::format("{} more [idname] names name no item", unknown_names - kNamesTold)});

  // The stat section (the max-quantity section is gone by now).
  if (prop_end < t.size()) {
    size_t stat_end = t.size();
    for (size_t i = prop_end + 1; i < t.size(); ++i)
      if (t[i].type == TokenType::SECTIONAND) {
        stat_end = i;
        break;
      }
    bool reads_a_stat = false;
    std::unordered_set<std::string> told;
    for (size_t i = prop_end + 1; i < stat_end; ++i) {
      if (t[i].type != TokenType::KeywordNTIPAliasStat) continue;
      const std::string& key = t[i].value;
      // [gold] is answered from a gold pile's amount, not from a tooltip.
      if (stat_is_read(key) || key == "14") {
        reads_a_stat = true;
        continue;
      }
      if (!told.insert(key).second) continue;
      std::string message = fmt::format("{} is never read from an item: it is always 0", stat_label(rule.raw, key));
      if (const char* instead = read_instead(key)) message += fmt::format(" (the tooltip's value is [{}])", instead);
      out.push_back({warning_codes::kNeverRead, std::move(message)});
    }
    if (!reads_a_stat && told.empty()) {
      const std::vector<Token> stats(t.begin() + static_cast<std::ptrdiff_t>(prop_end) + 1,
                                     t.begin() + static_cast<std::ptrdiff_t>(stat_end));
      std::string verdict;
      try {
        const Predicate p = Predicate::compile(stats, Form::keep, rule.raw);
        const PreparedItem empty{ItemRecord{}};
        verdict = p.test(empty) ? "always true" : "always false";
      } catch (const GNipError&) {
        verdict = "a constant";
      }
      out.push_back({warning_codes::kConstantStats, "the stat section reads no stat: it is " + verdict});
    }
    // A stat compared with a number no item carries.
    auto is_arith = [](TokenType k) { return is_math_operator(k); };
    for (size_t i = prop_end + 1; i + 2 < stat_end; ++i) {
      const Token *stat = nullptr, *number = nullptr;
      bool stat_left = true;
      if (t[i].type == TokenType::KeywordNTIPAliasStat && is_comparison(t[i + 1].type) && t[i + 2].is_number()) {
        stat = &t[i];
        number = &t[i + 2];
      } else if (t[i].is_number() && is_comparison(t[i + 1].type) && t[i + 2].type == TokenType::KeywordNTIPAliasStat) {
        stat = &t[i + 2];
        number = &t[i];
        stat_left = false;
      } else {
        continue;
      }
      // Only a bare comparison: no arithmetic on either side.
      if (i > prop_end + 1 && is_arith(t[i - 1].type)) continue;
      if (i + 3 < stat_end && is_arith(t[i + 3].type)) continue;
      const auto range = stat_range(stat->value);
      if (!range) continue;
      const double v = number->number;
      const auto lo = static_cast<double>(range->first), hi = static_cast<double>(range->second);
      if (v >= lo && v <= hi) continue;
      const uint8_t op = cmp_of(t[i + 1].type);
      const bool result = stat_left ? compare(lo, op, v) : compare(v, op, lo);
      out.push_back({warning_codes::kOutOfRange,
                     fmt::format("{} is out of the range of {} ({} to {}): the test is always {}", number_text(v),
                                 stat_label(rule.raw, stat->value), range->first, range->second, result ? "true" : "false")});
    }
  }
  return out;
}

}  // namespace grindle::gnip
