#pragma once
// The game's item data: base, miscellaneous, unique and set item tables, the rule-alias word
// lists they feed, the tooltip stat-line patterns and the rule types of every item name.
// Everything is generated at build time from data/d2data and parsed once, on first use; the
// tables are read-only afterwards and safe to read from any thread.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace grindle::item_data {

struct ItemRecord {
  std::string key;  // key word: display name lower-cased, letters and digits only
  std::string display_name;
  int ntip_alias_class_id = -1;
  int ntip_alias_type = 0;
  std::optional<int> ntip_alias_class;  // 0 normal, 1 exceptional, 2 elite (bases only)
  std::optional<std::pair<int, int>> dimensions;  // width, height in inventory slots
  std::vector<std::string> uniques;  // unique items on this base (upper-case, no blanks)
  std::vector<std::string> sets;
  nlohmann::ordered_json ntip_alias_stat_props = nlohmann::ordered_json::object();

  // The record in the form the pickup screenshots' JSON carries it.
  nlohmann::ordered_json to_json() const;
};

// Maps from key word to record.
using ItemTable = std::unordered_map<std::string, ItemRecord>;

const ItemTable& item_armor();
const ItemTable& item_weapons();
const ItemTable& item_misc();
const ItemTable& item_unique_items();
const ItemTable& item_set_items();

// Word lists in definition order (word, value text); a word occurs once.
using WordList = std::vector<std::pair<std::string, std::string>>;
const WordList& class_id_words();  // item code and name word -> class number
const WordList& type_words();      // rule type word -> type number
const WordList& stat_words();      // rule stat word -> stat key text ("0", "188,3", ...)

// Unique and set items by base, keyed by the base's class-id name word, in the game's item order.
struct UniqueAndSetEntry {
  std::string base;
  std::vector<std::string> uniques;
  std::vector<std::string> sets;
};
const std::vector<UniqueAndSetEntry>& unique_and_set_data();

// Display name -> rule type words, most specific first.
const std::unordered_map<std::string, std::vector<std::string>>& gnip_item_type_data();

// A tooltip line with each number replaced by "{:d}", and for each field the stat keys it fills.
struct StatPattern {
  std::string pattern;
  std::vector<std::vector<std::string>> fields;
};
const std::vector<StatPattern>& gnip_alias_stat_patterns();
// Pattern key (digits, "+", "-" and "{:d}" removed, upper-cased) -> index into the patterns;
// where two patterns give the same key, the later one wins.
const std::unordered_map<std::string, size_t>& gnip_alias_stat_patterns_no_ints();
std::string pattern_key(const std::string& line);

// Stats whose value carries a skill number (skill-casting and charged skills).
inline constexpr int PROPS_TO_SKILLID[] = {195, 196, 197, 198, 199, 201, 204};

// The game's stats by number; `range` is the span of the value an item saves (none for stats
// that are never saved on an item).
struct GameStat {
  int id = 0;
  std::optional<std::pair<long long, long long>> range;
};
const std::vector<GameStat>& game_stats();  // ascending by id
const GameStat* game_stat(int id);         // null when the game has no stat of this number

// The names of the runewords the game completes ("Enigma", "Heart of the Oak").
const std::vector<std::string>& runeword_names();

// The base names as the generator wrote them to base_items.txt.
const std::vector<std::string>& generated_base_names();

}  // namespace grindle::item_data
