#include "item_data/item_data.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

#include "utils/text.h"

namespace grindle::item_data {

namespace generated {
extern const char kTablesJson[];
extern const std::size_t kTablesJsonSize;
}  // namespace generated

namespace {

struct Tables {
  ItemTable armor, weapons, misc, uniques, sets;
  WordList class_ids, types, stats;
  std::vector<UniqueAndSetEntry> unique_and_set;
  std::unordered_map<std::string, std::vector<std::string>> type_data;
  std::vector<StatPattern> patterns;
  std::unordered_map<std::string, size_t> patterns_no_ints;
  std::vector<std::string> base_names;
  std::vector<GameStat> game_stats;
  std::vector<std::string> runewords;
};

ItemRecord record_from(const std::string& key, const nlohmann::ordered_json& j) {
  ItemRecord r;
  r.key = key;
  r.display_name = j.at("DisplayName").get<std::string>();
  r.ntip_alias_class_id = j.at("NTIPAliasClassID").get<int>();
  r.ntip_alias_type = j.value("NTIPAliasType", 0);
  if (j.contains("NTIPAliasClass")) r.ntip_alias_class = j["NTIPAliasClass"].get<int>();
  if (j.contains("dimensions")) r.dimensions = {j["dimensions"][0].get<int>(), j["dimensions"][1].get<int>()};
  if (j.contains("uniques")) r.uniques = j["uniques"].get<std::vector<std::string>>();
  if (j.contains("sets")) r.sets = j["sets"].get<std::vector<std::string>>();
  if (j.contains("NTIPAliasStatProps")) r.ntip_alias_stat_props = j["NTIPAliasStatProps"];
  return r;
}

ItemTable table_from(const nlohmann::ordered_json& j) {
  ItemTable t;
  for (const auto& [k, v] : j.items()) t.emplace(k, record_from(k, v));
  return t;
}

WordList words_from(const nlohmann::ordered_json& j) {
  WordList w;
  w.reserve(j.size());
  for (const auto& row : j) w.emplace_back(row[0].get<std::string>(), row[1].get<std::string>());
  return w;
}

const Tables& tables() {
  static const Tables t = [] {
    Tables out;
    const auto doc = nlohmann::ordered_json::parse(generated::kTablesJson,
                                                   generated::kTablesJson + generated::kTablesJsonSize);
    out.armor = table_from(doc.at("armor"));
    out.weapons = table_from(doc.at("weapons"));
    out.misc = table_from(doc.at("misc"));
    out.uniques = table_from(doc.at("unique"));
    out.sets = table_from(doc.at("set"));
    out.class_ids = words_from(doc.at("class_ids"));
    out.types = words_from(doc.at("types"));
    out.stats = words_from(doc.at("stats"));
    for (const auto& e : doc.at("unique_and_set"))
      out.unique_and_set.push_back({e[0].get<std::string>(), e[1].get<std::vector<std::string>>(),
                                    e[2].get<std::vector<std::string>>()});
    for (const auto& [name, words] : doc.at("type_data").items())
      out.type_data.emplace(name, words.get<std::vector<std::string>>());
    for (const auto& row : doc.at("stat_patterns")) {
      StatPattern p;
      p.pattern = row[0].get<std::string>();
      for (const auto& f : row[1]) {
        if (f.is_array())
          p.fields.push_back(f.get<std::vector<std::string>>());
        else
          p.fields.push_back({f.get<std::string>()});
      }
      out.patterns.push_back(std::move(p));
    }
    for (size_t i = 0; i < out.patterns.size(); ++i) out.patterns_no_ints[pattern_key(out.patterns[i].pattern)] = i;
    out.base_names = doc.at("base_names").get<std::vector<std::string>>();
    for (const auto& row : doc.at("game_stats")) {
      GameStat g;
      g.id = row[0].get<int>();
      if (row.size() == 3) g.range = std::pair{row[1].get<long long>(), row[2].get<long long>()};
      out.game_stats.push_back(g);
    }
    out.runewords = doc.at("runewords").get<std::vector<std::string>>();
    return out;
  }();
  return t;
}

}  // namespace

nlohmann::ordered_json ItemRecord::to_json() const {
  nlohmann::ordered_json j;
  j["DisplayName"] = display_name;
  j["NTIPAliasClassID"] = ntip_alias_class_id;
  j["NTIPAliasType"] = ntip_alias_type;
  j["NTIPAliasStatProps"] = ntip_alias_stat_props;
  if (dimensions) j["dimensions"] = {dimensions->first, dimensions->second};
  if (ntip_alias_class) j["NTIPAliasClass"] = *ntip_alias_class;
  if (!uniques.empty()) j["uniques"] = uniques;
  if (!sets.empty()) j["sets"] = sets;
  return j;
}

const ItemTable& item_armor() { return tables().armor; }
const ItemTable& item_weapons() { return tables().weapons; }
const ItemTable& item_misc() { return tables().misc; }
const ItemTable& item_unique_items() { return tables().uniques; }
const ItemTable& item_set_items() { return tables().sets; }
const WordList& class_id_words() { return tables().class_ids; }
const WordList& type_words() { return tables().types; }
const WordList& stat_words() { return tables().stats; }
const std::vector<UniqueAndSetEntry>& unique_and_set_data() { return tables().unique_and_set; }
const std::unordered_map<std::string, std::vector<std::string>>& gnip_item_type_data() { return tables().type_data; }
const std::vector<StatPattern>& gnip_alias_stat_patterns() { return tables().patterns; }
const std::unordered_map<std::string, size_t>& gnip_alias_stat_patterns_no_ints() {
  return tables().patterns_no_ints;
}

std::string pattern_key(const std::string& line) {
  std::string s;
  for (char c : line)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-') s += c;
  for (size_t pos; (pos = s.find("{:d}")) != std::string::npos;) s.erase(pos, 4);
  return text::to_upper(s);
}

const std::vector<std::string>& generated_base_names() { return tables().base_names; }

const std::vector<GameStat>& game_stats() { return tables().game_stats; }

const GameStat* game_stat(int id) {
  const auto& all = tables().game_stats;
  auto it = std::lower_bound(all.begin(), all.end(), id, [](const GameStat& g, int v) { return g.id < v; });
  return it != all.end() && it->id == id ? &*it : nullptr;
}

const std::vector<std::string>& runeword_names() { return tables().runewords; }

}  // namespace grindle::item_data
