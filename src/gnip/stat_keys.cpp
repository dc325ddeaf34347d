#include "gnip/stat_keys.h"

#include "gnip/aliases.h"
#include "item_data/item_data.h"

#include <charconv>
#include <set>

namespace grindle::gnip {

namespace {

// The stat number of a key ("188" of "188,3"); -1 when it starts with none.
int stat_number_of(std::string_view key) {
  int n = -1;
  const auto comma = key.find(',');
  const std::string_view head = key.substr(0, comma);
  auto r = std::from_chars(head.data(), head.data() + head.size(), n);
  if (r.ec != std::errc() || r.ptr != head.data() + head.size()) return -1;
  return n;
}

// Stats whose keys carry a parameter here: those of any key "N,p" of the rule words or of the
// tooltip lines.
const std::set<int>& stats_with_parameter() {
  static const std::set<int> s = [] {
    std::set<int> out;
    auto add = [&](const std::string& key) {
      if (key.find(',') != std::string::npos) out.insert(stat_number_of(key));
    };
    for (const auto& [w, v] : NTIPAliasStat().rows()) add(v);
    for (const auto& p : item_data::gnip_alias_stat_patterns())
      for (const auto& field : p.fields)
        for (const auto& k : field) add(k);
    return out;
  }();
  return s;
}

const std::set<std::string>& read_keys() {
  static const std::set<std::string> s = [] {
    std::set<std::string> out;
    for (const auto& p : item_data::gnip_alias_stat_patterns())
      for (const auto& field : p.fields)
        for (const auto& k : field) {
          out.insert(k);
          if (auto comma = k.find(','); comma != std::string::npos) out.insert(k.substr(0, comma));
        }
    return out;
  }();
  return s;
}

bool is_skill_stat(int n) {
  for (int s : item_data::PROPS_TO_SKILLID)
    if (s == n) return true;
  return false;
}

}  // namespace

std::string stat_key_of_number(std::string_view digits) {
  int n = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || n < 0) return {};
  if (!item_data::game_stat(n)) return {};
  return stats_with_parameter().count(n) ? std::to_string(n) + ",0" : std::to_string(n);
}

bool stat_is_read(const std::string& key) { return read_keys().count(key) != 0; }

std::optional<std::pair<long long, long long>> stat_range(const std::string& key) {
  const int n = stat_number_of(key);
  if (n < 0) return std::nullopt;
  const bool combined = key.find(',') != std::string::npos;
  // The plain key of a skill-casting or charged-skill stat holds the skill's number, and a
  // charged skill's key its level (the game saves the charges): not the saved value.
  if (is_skill_stat(n) && (!combined || n == 204)) return std::nullopt;
  if (combined && key.find_first_not_of("0123456789", key.find(',') + 1) != std::string::npos) return std::nullopt;
  // Lines that show a total or a converted value: the defence with its bonuses, durability with
  // its bonus, poison and cold damage over time in seconds.
  static const std::set<int> shown_otherwise = {31, 56, 57, 58, 59, 72, 73};
  if (shown_otherwise.count(n)) return std::nullopt;
  const auto* g = item_data::game_stat(n);
  if (!g) return std::nullopt;
  return g->range;
}

}  // namespace grindle::gnip
