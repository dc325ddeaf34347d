#include "items/stat_lines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "utils/logger.h"
#include "item_data/item_data.h"
#include "utils/text.h"

namespace grindle::d2r_image {

namespace idata = grindle::item_data;

namespace {

// A pattern split into literal parts and number fields, compiled once per pattern.
struct Compiled {
  std::vector<std::string> literals;  // literals[i] precedes field i; the last follows the last field
};

Compiled compile(std::string_view pattern) {
  Compiled c;
  std::string cur;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 4, "{:d}") == 0) {
      c.literals.push_back(cur);
      cur.clear();
      i += 4;
    } else {
      cur += static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[i])));
      ++i;
    }
  }
  c.literals.push_back(cur);
  return c;
}

const Compiled& compiled(std::string_view pattern) {
  static std::mutex m;
  static std::unordered_map<std::string, Compiled> cache;
  std::lock_guard lk(m);
  auto [it, fresh] = cache.try_emplace(std::string(pattern));
  if (fresh) it->second = compile(pattern);
  return it->second;
}

bool match_from(const Compiled& c, std::string_view line, std::size_t field, std::size_t pos, std::vector<int>& out) {
  const std::string& lit = c.literals[field];
  if (line.size() - pos < lit.size()) return false;
  for (std::size_t k = 0; k < lit.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(line[pos + k])) != static_cast<unsigned char>(lit[k])) return false;
  pos += lit.size();
  if (field + 1 == c.literals.size()) return pos == line.size();
  // A signed integer; the shortest digit runs are tried last so that a literal digit after a
  // field can still match.
  std::size_t start = pos;
  if (start < line.size() && (line[start] == '+' || line[start] == '-')) ++start;
  std::size_t end = start;
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  for (std::size_t e = end; e > start; --e) {
    long long v = 0;
    auto r = std::from_chars(line.data() + start, line.data() + e, v);
    if (r.ec != std::errc() || v > 1'000'000'000) continue;
    if (line[pos] == '-') v = -v;
    out.push_back(static_cast<int>(v));
    if (match_from(c, line, field + 1, e, out)) return true;
    out.pop_back();
  }
  return false;
}

std::string line_key(std::string_view line) {
  std::string out;
  for (char ch : line)
    if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-')
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

const std::set<std::string>& pierce_keys() {
  static const std::set<std::string> keys = [] {
    std::set<std::string> k;
    for (const auto& [word, value] : idata::stat_words())
      if (word == "passivefirepierce" || word == "passiveltngpierce" || word == "passivecoldpierce" ||
          word == "passivepoispierce")
        k.insert(value);
    return k;
  }();
  return keys;
}

}  // namespace

std::optional<std::vector<int>> match_stat_pattern(std::string_view pattern, std::string_view line) {
  std::vector<int> out;
  if (!match_from(compiled(pattern), line, 0, 0, out)) return std::nullopt;
  return out;
}

namespace {

std::string without_parentheses(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '(' && c != ')') out += c;
  return out;
}

// The patterns by their key with parentheses left out too: the OCR's dictionary pass drops the
// parentheses of "(SORCERESS ONLY)" and the like, which are no words of its word list.
const std::unordered_map<std::string, size_t>& patterns_without_parentheses() {
  static const std::unordered_map<std::string, size_t> index = [] {
    std::unordered_map<std::string, size_t> m;
    const auto& patterns = idata::gnip_alias_stat_patterns();
    for (size_t i = 0; i < patterns.size(); ++i) m[idata::pattern_key(without_parentheses(patterns[i].pattern))] = i;
    return m;
  }();
  return index;
}

}  // namespace

std::map<std::string, int> find_gnip_pattern_match(const std::vector<std::string>& lines) {
  const auto& patterns = idata::gnip_alias_stat_patterns();
  const auto& no_ints = idata::gnip_alias_stat_patterns_no_ints();
  std::map<std::string, int> stats;
  for (const auto& line : lines) {
    std::optional<std::vector<int>> numbers;
    const idata::StatPattern* found = nullptr;
    if (auto it = no_ints.find(line_key(line)); it != no_ints.end()) {
      found = &patterns[it->second];
      numbers = match_stat_pattern(found->pattern, line);
    } else {
      const std::string bare = without_parentheses(line);
      auto loose = patterns_without_parentheses().find(line_key(bare));
      if (loose == patterns_without_parentheses().end()) continue;
      found = &patterns[loose->second];
      numbers = match_stat_pattern(without_parentheses(found->pattern), bare);
    }
    if (!numbers) continue;
    const auto& p = *found;
    if (p.pattern.find("{:d}") == std::string::npos) {
      for (const auto& f : p.fields)
        for (const auto& k : f) stats[k] = 1;
      continue;
    }
    const bool enemy = text::to_lower(line).find("% to enemy") != std::string::npos;
    for (std::size_t i = 0; i < numbers->size() && i < p.fields.size(); ++i) {
      for (const auto& key : p.fields[i]) {
        int v = (*numbers)[i];
        if (enemy && pierce_keys().count(key)) v = -v;
        stats[key] = v;
      }
    }
  }
  // Combined keys "N,P" also set the plain stat N.
  std::map<std::string, int> plain;
  for (const auto& [key, value] : stats) {
    const auto comma = key.find(',');
    if (comma == std::string::npos) continue;
    int stat = 0, param = 0;
    if (std::from_chars(key.data(), key.data() + comma, stat).ec != std::errc() ||
        std::from_chars(key.data() + comma + 1, key.data() + key.size(), param).ec != std::errc()) {
      logger::error(fmt::format("stat key {} is not a stat number and a parameter", key));
      continue;
    }
    const bool skill = std::find(std::begin(idata::PROPS_TO_SKILLID), std::end(idata::PROPS_TO_SKILLID), stat) !=
                       std::end(idata::PROPS_TO_SKILLID);
    plain[key.substr(0, comma)] = skill ? param : value;
  }
  for (const auto& [k, v] : plain) stats[k] = v;
  return stats;
}

std::vector<int> basename_to_types(const std::string& display_name) {
  const auto& data = idata::gnip_item_type_data();
  auto it = data.find(display_name);
  if (it == data.end()) {
    logger::error(fmt::format("basename: {} does not exist in GNIP_ITEM_TYPE_DATA", display_name));
    return {};
  }
  static const std::unordered_map<std::string, int> numbers = [] {
    std::unordered_map<std::string, int> m;
    for (const auto& [word, value] : idata::type_words()) {
      int v = 0;
      if (std::from_chars(value.data(), value.data() + value.size(), v).ec == std::errc()) m.emplace(word, v);
    }
    return m;
  }();
  std::vector<int> out;
  for (const auto& name : it->second) {
    auto n = numbers.find(name);
    if (n == numbers.end()) {
      logger::error(fmt::format("type: {} does not exist in gnip.NTIPAliasType", name));
      continue;
    }
    out.push_back(n->second);
  }
  return out;
}

}  // namespace grindle::d2r_image
