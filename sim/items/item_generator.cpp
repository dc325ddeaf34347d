#include "sim/items/item_generator.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "item_data/item_data.h"
#include "utils/text.h"

namespace grindle::sim::items {

namespace idata = grindle::item_data;

const char* colour_name(TextColour c) {
  switch (c) {
    case TextColour::white: return "white";
    case TextColour::gray: return "gray";
    case TextColour::blue: return "blue";
    case TextColour::green: return "green";
    case TextColour::yellow: return "yellow";
    case TextColour::gold: return "gold";
    case TextColour::orange: return "orange";
    case TextColour::red: return "red";
  }
  return "white";
}

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::normal: return "normal";
    case Kind::superior: return "superior";
    case Kind::low_quality: return "low_quality";
    case Kind::socketed: return "socketed";
    case Kind::magic: return "magic";
    case Kind::rare: return "rare";
    case Kind::set: return "set";
    case Kind::unique: return "unique";
    case Kind::crafted: return "crafted";
    case Kind::runeword: return "runeword";
    case Kind::rune: return "rune";
    case Kind::gem: return "gem";
    case Kind::potion: return "potion";
    case Kind::gold: return "gold";
  }
  return "normal";
}

namespace {

std::string d2data_dir_value = GRINDLE_SIM_D2DATA_DIR;
std::mutex d2data_mutex;

std::string key_word(const std::string& s) {
  std::string out;
  for (unsigned char c : s)
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
  return out;
}

nlohmann::json read_json(const std::string& dir, const std::string& file) {
  std::ifstream in(dir + "/" + file);
  if (!in) throw std::runtime_error("the simulated game's item generator cannot read " + dir + "/" + file);
  return nlohmann::json::parse(in);
}

// A property the generator writes on magic, rare and crafted items: a pattern and a range for
// each of its numbers.
struct Affix {
  std::string pattern;
  std::vector<std::pair<int, int>> ranges;
};

const std::vector<Affix>& affix_table() {
  static const std::vector<Affix> t{
      {"{:d} to Strength", {{1, 20}}},
      {"{:d} to Dexterity", {{1, 20}}},
      {"{:d} to Vitality", {{1, 20}}},
      {"{:d} to Energy", {{1, 20}}},
      {"{:d} to Life", {{5, 60}}},
      {"{:d} to Mana", {{5, 60}}},
      {"Fire Resist {:d}%", {{5, 40}}},
      {"Cold Resist {:d}%", {{5, 40}}},
      {"Lightning Resist {:d}%", {{5, 40}}},
      {"Poison Resist {:d}%", {{5, 40}}},
      {"All Resistances {:d}", {{3, 20}}},
      {"{:d}% Enhanced Defense", {{10, 100}}},
      {"{:d}% Enhanced Damage", {{10, 200}}},
      {"{:d} to Attack Rating", {{10, 150}}},
      {"{:d} Defense", {{5, 60}}},
      {"{:d}% Better Chance of Getting Magic Items", {{5, 40}}},
      {"{:d}% Extra Gold from Monsters", {{10, 80}}},
      {"{:d}% Faster Run/Walk", {{10, 40}}},
      {"{:d}% Increased Attack Speed", {{10, 40}}},
      {"{:d}% Faster Cast Rate", {{10, 20}}},
      {"{:d}% Faster Hit Recovery", {{10, 24}}},
      {"{:d} to Light Radius", {{1, 3}}},
      {"{:d}% Life stolen per hit", {{2, 8}}},
      {"{:d}% Mana stolen per hit", {{2, 8}}},
      {"Replenish Life {:d}", {{3, 15}}},
      {"Attacker Takes Damage of {:d}", {{1, 30}}},
      {"Adds {:d}-{:d} Fire Damage", {{1, 20}, {21, 60}}},
      {"Adds {:d}-{:d} Lightning Damage", {{1, 10}, {11, 90}}},
      {"Adds {:d}-{:d} Cold Damage", {{1, 20}, {21, 40}}},
      {"{:d} to Sorceress Skill Levels", {{1, 2}}},
      {"{:d} to Paladin Skill Levels", {{1, 2}}},
      {"{:d} to Fire Skills (Sorceress Only)", {{1, 3}}},
      {"{:d} to Combat Skills (Paladin Only)", {{1, 3}}},
      {"{:d}% to Enemy Fire Resistance", {{5, 20}}},
      {"{:d}% to Enemy Lightning Resistance", {{5, 20}}},
      {"Damage Reduced by {:d}", {{1, 10}}},
      {"Magic Damage Reduced by {:d}", {{1, 5}}},
      {"{:d} to Maximum Damage", {{1, 15}}},
      {"{:d} to Minimum Damage", {{1, 10}}},
      {"{:d}% Chance of Crushing Blow", {{5, 25}}},
      {"{:d}% Deadly Strike", {{5, 25}}},
      {"{:d} to All Skills", {{1, 2}}},
      {"Increase Maximum Life {:d}%", {{5, 10}}},
      {"{:d}% Chance to cast level {:d} Frost Nova when struck", {{5, 20}, {1, 15}}},
      {"{:d}% Chance to cast level {:d} Amplify Damage on striking", {{5, 20}, {1, 15}}},
      {"Level {:d} Teleport ({:d}/{:d} Charges)", {{1, 9}, {10, 40}, {41, 60}}},
  };
  return t;
}

}  // namespace

void set_d2data_dir(const std::string& dir) {
  std::lock_guard lk(d2data_mutex);
  d2data_dir_value = dir;
}

struct ItemGenerator::Data {
  std::vector<const idata::ItemRecord*> equipment;   // armour and weapon bases
  std::vector<const idata::ItemRecord*> jewellery;   // rings, amulets, charms, jewels
  std::map<std::string, const idata::ItemRecord*> by_key;
  std::map<std::string, const idata::ItemRecord*> unique_base, set_base;  // record key -> base
  std::vector<std::string> unique_keys, set_keys;
  std::vector<std::string> magic_prefixes, magic_suffixes, rare_prefixes, rare_suffixes, low_quality;
  std::vector<std::pair<std::string, int>> runewords;  // name, runes
  std::vector<const idata::ItemRecord*> runes, gems, potions;
  std::map<std::string, std::size_t> pattern_index;
  std::map<std::string, std::size_t> pattern_of_key;  // single-number patterns by their one stat key
  std::vector<std::size_t> affixes;                    // indexes into affix_table() that the table knows
  std::set<std::string> base_names;                    // upper-case base names
};

namespace {

std::vector<std::string> type_words(const idata::ItemRecord& r) {
  const auto& t = idata::gnip_item_type_data();
  auto it = t.find(r.display_name);
  return it == t.end() ? std::vector<std::string>{} : it->second;
}

bool is_armour_or_weapon(const idata::ItemRecord& r) {
  const auto words = type_words(r);
  if (words.empty() || !r.dimensions) return false;
  for (const auto& w : words)
    if (w == "quest" || w == "throwingpotion" || w == "potion") return false;
  return true;
}

// True when the name holds another base name ending where this one starts, so a magic prefix
// could run into it (the generator avoids such names so that the truth is unambiguous).
bool prefix_joins_base(const std::set<std::string>& bases, const std::string& prefix, const std::string& base) {
  const std::string joined = text::to_upper(prefix) + " " + base;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (i > 0 && joined[i - 1] != ' ') continue;
    const std::string tail = joined.substr(i);
    if (tail == base) return false;
    if (bases.count(tail)) return true;
  }
  return false;
}

}  // namespace

const ItemGenerator::Data& ItemGenerator::data() const {
  static std::once_flag once;
  static std::unique_ptr<Data> d;
  std::call_once(once, [] {
    auto out = std::make_unique<Data>();
    std::string dir;
    {
      std::lock_guard lk(d2data_mutex);
      dir = d2data_dir_value;
    }
    for (const auto& n : idata::generated_base_names()) out->base_names.insert(n);
    auto keep_sorted = [](std::vector<const idata::ItemRecord*>& v) {
      std::sort(v.begin(), v.end(), [](auto* a, auto* b) { return a->key < b->key; });
    };
    for (const auto* t : {&idata::item_armor(), &idata::item_weapons()})
      for (const auto& [k, r] : *t) {
        out->by_key[k] = &r;
        const std::string shown = text::to_upper(r.display_name);
        if (is_armour_or_weapon(r) && out->base_names.count(shown) && shown.find(" OF ") == std::string::npos &&
            shown.find("POTION") == std::string::npos)
          out->equipment.push_back(&r);
      }
    for (const auto& [k, r] : idata::item_misc()) {
      out->by_key[k] = &r;
      if (k == "ring" || k == "amulet" || k == "smallcharm" || k == "largecharm" || k == "grandcharm" || k == "jewel")
        out->jewellery.push_back(&r);
      if (k.size() > 4 && k.compare(k.size() - 4, 4, "rune") == 0) out->runes.push_back(&r);
    }
    for (const char* grade : {"chipped", "flawed", "", "flawless", "perfect"})
      for (const char* kind : {"ruby", "sapphire", "topaz", "emerald", "diamond", "amethyst", "skull"}) {
        auto it = idata::item_misc().find(std::string(grade) + kind);
        if (it != idata::item_misc().end()) out->gems.push_back(&it->second);
      }
    for (const char* p : {"minorhealingpotion", "lighthealingpotion", "healingpotion", "greaterhealingpotion",
                          "superhealingpotion", "minormanapotion", "lightmanapotion", "manapotion",
                          "greatermanapotion", "supermanapotion", "rejuvenationpotion", "fullrejuvenationpotion",
                          "staminapotion", "antidotepotion", "thawingpotion"}) {
      auto it = idata::item_misc().find(p);
      if (it != idata::item_misc().end()) out->potions.push_back(&it->second);
    }
    keep_sorted(out->equipment);
    keep_sorted(out->jewellery);
    keep_sorted(out->runes);
    // Unique and set items by the base that lists them.
    auto link = [&](const idata::ItemTable& records, bool unique) {
      std::map<std::string, const idata::ItemRecord*> by_norm;
      for (const auto& [k, r] : records) by_norm[text::to_upper(k)] = &r;
      std::vector<const idata::ItemRecord*> bases = out->equipment;
      bases.insert(bases.end(), out->jewellery.begin(), out->jewellery.end());
      for (const auto* b : bases)
        for (const auto& n : unique ? b->uniques : b->sets) {
          std::string norm;
          for (char c : n)
            if (std::isalnum(static_cast<unsigned char>(c))) norm += c;
          auto it = by_norm.find(norm);
          if (it == by_norm.end()) continue;
          auto& dest = unique ? out->unique_base : out->set_base;
          if (dest.emplace(it->second->key, b).second) (unique ? out->unique_keys : out->set_keys).push_back(it->second->key);
        }
    };
    link(idata::item_unique_items(), true);
    link(idata::item_set_items(), false);
    std::sort(out->unique_keys.begin(), out->unique_keys.end());
    std::sort(out->set_keys.begin(), out->set_keys.end());
    // Affix and rare names from the game's tables.
    auto names = [&](const char* file, const char* field, std::vector<std::string>& dest, bool spawnable_only) {
      const auto j = read_json(dir, file);
      std::set<std::string> seen;
      for (const auto& [k, v] : j.items()) {
        if (!v.is_object() || !v.contains(field) || !v[field].is_string()) continue;
        if (spawnable_only && !(v.contains("spawnable") && v["spawnable"] == 1)) continue;
        std::string n = text::to_upper(v[field].get<std::string>());
        if (n.empty() || !seen.insert(n).second) continue;
        dest.push_back(n);
      }
    };
    names("magicprefix.json", "Name", out->magic_prefixes, true);
    names("magicsuffix.json", "Name", out->magic_suffixes, true);
    names("rareprefix.json", "name", out->rare_prefixes, false);
    names("raresuffix.json", "name", out->rare_suffixes, false);
    const auto low_quality = read_json(dir, "lowqualityitems.json");
    for (const auto& [k, v] : low_quality.items())
      if (v.is_string()) out->low_quality.push_back(text::to_upper(v.get<std::string>()));
    const auto runes = read_json(dir, "runes.json");
    for (const auto& [k, v] : runes.items()) {
      if (!v.is_object() || !v.contains("complete") || v["complete"] != 1) continue;
      int n = 0;
      for (int i = 1; i <= 6; ++i)
        if (v.contains("Rune" + std::to_string(i))) ++n;
      const bool named = v.contains("*Rune Name") && v["*Rune Name"].is_string();
      out->runewords.emplace_back(named ? v["*Rune Name"].get<std::string>() : k, std::max(n, 1));
    }
    // Patterns.
    const auto& patterns = idata::gnip_alias_stat_patterns();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      out->pattern_index.emplace(patterns[i].pattern, i);
      const auto& f = patterns[i].fields;
      if (f.size() == 1 && f[0].size() == 1 && patterns[i].pattern.find("{:d}") != std::string::npos)
        out->pattern_of_key.emplace(f[0][0], i);
    }
    for (std::size_t i = 0; i < affix_table().size(); ++i)
      if (out->pattern_index.count(affix_table()[i].pattern)) out->affixes.push_back(i);
    d = std::move(out);
  });
  return *d;
}

namespace {

// The line as the game writes it: numbers in the fields, a "+" before a leading number of a bonus,
// a "-" before the enemy-resistance reduction, upper case.
std::string write_line(const std::string& pattern, const std::vector<int>& numbers) {
  std::string out;
  std::size_t n = 0, pos = 0;
  const bool enemy = pattern.find("% to Enemy") != std::string::npos;
  while (true) {
    const std::size_t at = pattern.find("{:d}", pos);
    if (at == std::string::npos) {
      out += pattern.substr(pos);
      break;
    }
    out += pattern.substr(pos, at - pos);
    const int v = n < numbers.size() ? numbers[n] : 0;
    ++n;
    const std::string rest = pattern.substr(at + 4);
    std::string sign;
    if (enemy) {
      sign = "-";
    } else if (at == 0 && (rest.rfind(" to ", 0) == 0 || (rest.rfind("% ", 0) == 0 && rest.find("Chance") == std::string::npos))) {
      sign = "+";
    } else if (rest.empty() || rest == "%") {
      sign = pattern.find("Resist") != std::string::npos || pattern.find("Resistances") != std::string::npos ? "+" : "";
    }
    out += sign + std::to_string(v);
    pos = at + 4;
  }
  return text::to_upper(out);
}

bool is_weapon(const idata::ItemRecord& r) { return idata::item_weapons().count(r.key) > 0; }
bool is_jewellery(const idata::ItemRecord& r) {
  return r.key == "ring" || r.key == "amulet" || r.key == "smallcharm" || r.key == "largecharm" ||
         r.key == "grandcharm" || r.key == "jewel";
}

int max_sockets(const idata::ItemRecord& r) {
  const auto& p = r.ntip_alias_stat_props;
  if (p.contains("194") && p["194"].is_object() && p["194"].contains("max") && p["194"]["max"].is_number_integer())
    return std::max(0, p["194"]["max"].get<int>());
  return 0;
}

bool can_be_ethereal(const idata::ItemRecord& r) {
  const auto& p = r.ntip_alias_stat_props;
  return !is_jewellery(r) && (!p.contains("0x400000") || p["0x400000"] != false);
}

}  // namespace

ItemGenerator::ItemGenerator(std::uint64_t seed) : rng_(seed) {}
ItemGenerator::~ItemGenerator() = default;

Item ItemGenerator::next() {
  static const std::vector<std::pair<Kind, int>> mix{
      {Kind::normal, 10}, {Kind::superior, 6}, {Kind::low_quality, 4}, {Kind::socketed, 8}, {Kind::magic, 18},
      {Kind::rare, 11},   {Kind::set, 7},      {Kind::unique, 9},      {Kind::crafted, 3},  {Kind::runeword, 4},
      {Kind::rune, 7},    {Kind::gem, 4},      {Kind::potion, 3},      {Kind::gold, 6}};
  int total = 0;
  for (const auto& [k, w] : mix) total += w;
  int r = std::uniform_int_distribution<int>(0, total - 1)(rng_);
  for (const auto& [k, w] : mix) {
    if (r < w) return make(k);
    r -= w;
  }
  return make(Kind::normal);
}

Item ItemGenerator::gold(long amount) {
  Item it;
  it.kind = Kind::gold;
  it.amount = amount;
  it.base = "GOLD";
  it.base_key = "gold";
  finish(it);
  return it;
}

Item ItemGenerator::make(Kind kind) {
  const Data& d = data();
  auto pick = [&](const auto& v) -> decltype(v.front()) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng_)];
  };
  switch (kind) {
    case Kind::gold: {
      // Piles of every width: 1 to 5 digits.
      const int digits = std::uniform_int_distribution<int>(1, 5)(rng_);
      long lo = 1;
      for (int i = 1; i < digits; ++i) lo *= 10;
      return gold(std::uniform_int_distribution<long>(digits == 1 ? 1 : lo, lo * 10 - 1)(rng_));
    }
    case Kind::rune: return make(kind, pick(d.runes)->key);
    case Kind::gem: return make(kind, pick(d.gems)->key);
    case Kind::potion: return make(kind, pick(d.potions)->key);
    case Kind::unique: return named(kind, pick(d.unique_keys));
    case Kind::set: return named(kind, pick(d.set_keys));
    case Kind::runeword: {
      const auto& rw = pick(d.runewords);
      std::vector<const idata::ItemRecord*> fit;
      for (const auto* b : d.equipment)
        if (max_sockets(*b) >= rw.second) fit.push_back(b);
      return runeword(rw.first, fit.empty() ? pick(d.equipment)->key : pick(fit)->key);
    }
    case Kind::magic:
    case Kind::rare:
    case Kind::crafted: {
      const bool jewel = std::uniform_int_distribution<int>(0, 5)(rng_) == 0;
      return make(kind, (jewel ? pick(d.jewellery) : pick(d.equipment))->key);
    }
    case Kind::socketed: {
      std::vector<const idata::ItemRecord*> fit;
      for (const auto* b : d.equipment)
        if (max_sockets(*b) > 0 || can_be_ethereal(*b)) fit.push_back(b);
      return make(kind, pick(fit)->key);
    }
    default: return make(kind, pick(d.equipment)->key);
  }
}

Item ItemGenerator::make(Kind kind, const std::string& key) {
  const Data& d = data();
  auto it = d.by_key.find(key);
  if (it == d.by_key.end()) throw std::invalid_argument("the game data has no item '" + key + "'");
  const idata::ItemRecord& base = *it->second;
  if (kind == Kind::unique || kind == Kind::set) {
    // The first unique or set item the game builds on this base.
    for (const auto& [record, b] : kind == Kind::unique ? d.unique_base : d.set_base)
      if (b == &base) return named(kind, record);
    throw std::invalid_argument("no " + std::string(kind_name(kind)) + " item on '" + key + "'");
  }
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; };
  auto pick = [&](const auto& v) -> decltype(v.front()) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng_)];
  };
  Item item;
  item.kind = kind;
  item.base = text::to_upper(base.display_name);
  item.base_key = base.key;
  if (base.dimensions) item.size = {base.dimensions->first, base.dimensions->second};
  switch (kind) {
    case Kind::rune:
    case Kind::gem:
    case Kind::potion:
    case Kind::gold: break;
    case Kind::normal: break;
    case Kind::superior:
      item.prefix = "SUPERIOR";
      if (chance(0.3)) item.sockets = std::min(max_sockets(base), std::uniform_int_distribution<int>(1, 3)(rng_));
      break;
    case Kind::low_quality: item.prefix = pick(d.low_quality); break;
    case Kind::socketed: {
      const int ms = max_sockets(base);
      if (ms > 0 && (!can_be_ethereal(base) || chance(0.7))) item.sockets = std::uniform_int_distribution<int>(1, ms)(rng_);
      if (can_be_ethereal(base) && (item.sockets == 0 || chance(0.3))) item.ethereal = true;
      if (item.sockets == 0 && !item.ethereal) item.sockets = 1;
      break;
    }
    case Kind::magic: {
      item.identified = chance(identified_chance_);
      std::string prefix, suffix;
      for (int tries = 0; tries < 20; ++tries) {
        prefix = chance(0.7) ? pick(d.magic_prefixes) : "";
        if (prefix.empty() || !prefix_joins_base(d.base_names, prefix, item.base)) break;
        prefix.clear();
      }
      if (prefix.empty() || chance(0.6)) suffix = pick(d.magic_suffixes);
      item.name = (prefix.empty() ? "" : prefix + " ") + item.base + (suffix.empty() ? "" : " " + suffix);
      break;
    }
    case Kind::rare:
    case Kind::crafted: {
      item.identified = chance(identified_chance_);
      item.name = pick(d.rare_prefixes) + " " + pick(d.rare_suffixes);
      break;
    }
    default: throw std::invalid_argument(std::string("make(kind, key) cannot make a ") + kind_name(kind) + " item");
  }
  if (kind == Kind::rune || kind == Kind::gem || kind == Kind::potion) {
    item.name = item.base;
    item.size = {1, 1};
  }
  if (kind == Kind::magic || kind == Kind::rare || kind == Kind::crafted) {
    // Properties from the affix table, each stat key at most once.
    const int count = kind == Kind::magic ? std::uniform_int_distribution<int>(1, 2)(rng_)
                                          : std::uniform_int_distribution<int>(3, 6)(rng_);
    std::set<std::string> used;
    for (int tries = 0; static_cast<int>(item.stats.size()) < count && tries < 40; ++tries) {
      const Affix& a = affix_table()[pick(d.affixes)];
      const std::size_t pi = d.pattern_index.at(a.pattern);
      bool clash = false;
      for (const auto& f : idata::gnip_alias_stat_patterns()[pi].fields)
        for (const auto& k : f) clash = clash || used.count(k);
      if (clash) continue;
      for (const auto& f : idata::gnip_alias_stat_patterns()[pi].fields)
        for (const auto& k : f) used.insert(k);
      StatLine s;
      s.pattern = pi;
      for (const auto& [lo, hi] : a.ranges) s.numbers.push_back(std::uniform_int_distribution<int>(lo, hi)(rng_));
      s.text = write_line(a.pattern, s.numbers);
      item.stats.push_back(std::move(s));
    }
  }
  finish(item);
  return item;
}

Item ItemGenerator::named(Kind kind, const std::string& record_key) {
  const Data& d = data();
  if (kind != Kind::unique && kind != Kind::set) throw std::invalid_argument("named() makes unique and set items");
  const auto& records = kind == Kind::unique ? idata::item_unique_items() : idata::item_set_items();
  const auto& bases = kind == Kind::unique ? d.unique_base : d.set_base;
  auto r = records.find(record_key);
  auto b = bases.find(record_key);
  if (r == records.end() || b == bases.end()) throw std::invalid_argument("no base for the item '" + record_key + "'");
  Item item;
  item.kind = kind;
  item.base = text::to_upper(b->second->display_name);
  item.base_key = b->second->key;
  item.record_name = r->second.display_name;
  item.name = text::to_upper(r->second.display_name);
  if (b->second->dimensions) item.size = {b->second->dimensions->first, b->second->dimensions->second};
  item.identified = std::uniform_real_distribution<double>(0, 1)(rng_) < identified_chance_;
  // The record's own numeric properties, where a pattern writes them.
  std::set<std::string> used;
  for (const auto& [key, v] : r->second.ntip_alias_stat_props.items()) {
    auto p = d.pattern_of_key.find(key);
    if (p == d.pattern_of_key.end() || used.count(key) || key == "194" || key == "72" || key == "73" || key == "31" ||
        key == "92")
      continue;
    int lo = 0, hi = 0;
    if (v.is_number_integer()) {
      lo = hi = v.get<int>();
    } else if (v.is_object() && v.contains("min") && v.contains("max") && v["min"].is_number_integer() &&
               v["max"].is_number_integer() && !v.contains("par")) {
      lo = v["min"].get<int>();
      hi = v["max"].get<int>();
    } else {
      continue;
    }
    if (lo > hi) std::swap(lo, hi);
    if (lo <= 0 && hi <= 0) continue;
    used.insert(key);
    StatLine s;
    s.pattern = p->second;
    s.numbers = {std::uniform_int_distribution<int>(std::max(lo, 1), std::max(hi, 1))(rng_)};
    s.text = write_line(idata::gnip_alias_stat_patterns()[s.pattern].pattern, s.numbers);
    item.stats.push_back(std::move(s));
    if (item.stats.size() >= 8) break;
  }
  finish(item);
  return item;
}

Item ItemGenerator::runeword(const std::string& name, const std::string& base_key) {
  const Data& d = data();
  auto b = d.by_key.find(base_key);
  if (b == d.by_key.end()) throw std::invalid_argument("the game data has no item '" + base_key + "'");
  int runes = 2;
  for (const auto& [n, count] : d.runewords)
    if (key_word(n) == key_word(name)) runes = count;
  Item item;
  item.kind = Kind::runeword;
  item.base = text::to_upper(b->second->display_name);
  item.base_key = b->second->key;
  item.record_name = name;
  item.name = text::to_upper(name);
  item.sockets = std::max(runes, 1);
  if (b->second->dimensions) item.size = {b->second->dimensions->first, b->second->dimensions->second};
  std::set<std::string> used;
  const int count = std::uniform_int_distribution<int>(2, 4)(rng_);
  for (int tries = 0; static_cast<int>(item.stats.size()) < count && tries < 40; ++tries) {
    const Affix& a = affix_table()[d.affixes[std::uniform_int_distribution<std::size_t>(0, d.affixes.size() - 1)(rng_)]];
    const std::size_t pi = d.pattern_index.at(a.pattern);
    bool clash = false;
    for (const auto& f : idata::gnip_alias_stat_patterns()[pi].fields)
      for (const auto& k : f) clash = clash || used.count(k);
    if (clash) continue;
    for (const auto& f : idata::gnip_alias_stat_patterns()[pi].fields)
      for (const auto& k : f) used.insert(k);
    StatLine s;
    s.pattern = pi;
    for (const auto& [lo, hi] : a.ranges) s.numbers.push_back(std::uniform_int_distribution<int>(lo, hi)(rng_));
    s.text = write_line(a.pattern, s.numbers);
    item.stats.push_back(std::move(s));
  }
  finish(item);
  return item;
}

// Writes the tooltip and the ground label from the item's facts.
void ItemGenerator::finish(Item& item) {
  const Data& d = data();
  using C = TextColour;
  const idata::ItemRecord* base = nullptr;
  if (auto it = d.by_key.find(item.base_key); it != d.by_key.end()) base = it->second;
  const std::string plain = (item.prefix.empty() ? "" : item.prefix + " ") + item.base;
  const bool grey = item.sockets > 0 || item.ethereal;
  auto& tt = item.tooltip;
  auto& lb = item.label;
  tt.clear();
  lb.clear();
  auto header_stat = [&](const std::string& pattern, std::vector<int> numbers, C colour = C::white) {
    auto p = d.pattern_index.find(pattern);
    if (p == d.pattern_index.end()) throw std::logic_error("the item data lacks the pattern " + pattern);
    StatLine s;
    s.pattern = p->second;
    s.numbers = std::move(numbers);
    s.text = write_line(pattern, s.numbers);
    tt.push_back({s.text, colour});
    item.stats.push_back(std::move(s));
  };
  switch (item.kind) {
    case Kind::gold:
      item.name = std::to_string(item.amount) + " GOLD";
      tt.push_back({item.name, C::white});
      lb.push_back({item.name, C::white});
      return;
    case Kind::rune:
      tt.push_back({item.name, C::orange});
      tt.push_back({"CAN BE INSERTED INTO SOCKETED ITEMS", C::white});
      lb.push_back({item.name, C::orange});
      return;
    case Kind::gem:
      tt.push_back({item.name, C::white});
      tt.push_back({"CAN BE INSERTED INTO SOCKETED ITEMS", C::white});
      lb.push_back({item.name, C::white});
      return;
    case Kind::potion:
      tt.push_back({item.name, C::white});
      tt.push_back({"SHIFT + LEFT CLICK TO ADD TO BELT", C::white});
      lb.push_back({item.name, C::white});
      return;
    default: break;
  }
  // Name lines.
  std::vector<StatLine> props = std::move(item.stats);
  item.stats.clear();
  switch (item.kind) {
    case Kind::normal:
    case Kind::superior:
    case Kind::low_quality:
    case Kind::socketed:
      item.name = plain;
      tt.push_back({plain, grey ? C::gray : C::white});
      lb.push_back({plain, grey ? C::gray : C::white});
      break;
    case Kind::magic:
      tt.push_back({item.identified ? item.name : item.base, C::blue});
      lb.push_back({item.identified ? item.name : item.base, C::blue});
      break;
    case Kind::rare:
    case Kind::crafted: {
      const C c = item.kind == Kind::rare ? C::yellow : C::orange;
      if (item.identified) tt.push_back({item.name, c});
      tt.push_back({item.base, c});
      lb.push_back({item.base, c});
      break;
    }
    case Kind::set:
    case Kind::unique: {
      const C c = item.kind == Kind::set ? C::green : C::gold;
      if (item.identified) tt.push_back({item.name, c});
      tt.push_back({item.base, c});
      if (item.identified && item.kind == Kind::unique) lb.push_back({item.name, c});
      lb.push_back({item.base, c});
      break;
    }
    case Kind::runeword:
      tt.push_back({item.name, C::gold});
      tt.push_back({item.base, C::gray});
      lb.push_back({item.name, C::gold});
      lb.push_back({item.base, C::gray});
      break;
    default: break;
  }
  // Base properties.
  if (base && !is_jewellery(*base)) {
    std::uniform_int_distribution<int> small(2, 40), extra(3, 30), dur(8, 40), lvl(1, 70);
    if (is_weapon(*base)) {
      const int lo = small(rng_);
      header_stat("One-Hand Damage: {:d} to {:d}", {lo, lo + extra(rng_)});
    } else {
      header_stat("Defense: {:d}", {std::uniform_int_distribution<int>(3, 250)(rng_)});
    }
    const int max_dur = dur(rng_);
    header_stat("Durability: {:d} of {:d}", {std::uniform_int_distribution<int>(1, max_dur)(rng_), max_dur});
    header_stat("Required Level: {:d}", {lvl(rng_)});
  } else if (base) {
    header_stat("Required Level: {:d}", {std::uniform_int_distribution<int>(1, 70)(rng_)});
  }
  const bool shows_props = item.identified || item.kind == Kind::runeword;
  if (shows_props) {
    for (auto& s : props) {
      tt.push_back({s.text, C::blue});
      item.stats.push_back(std::move(s));
    }
  }
  if (item.ethereal && item.sockets > 0) {
    header_stat("ETHEREAL (CANNOT BE REPAIRED), SOCKETED ({:d})", {item.sockets}, C::blue);
  } else if (item.ethereal) {
    tt.push_back({"ETHEREAL (CANNOT BE REPAIRED)", C::blue});
  } else if (item.sockets > 0) {
    header_stat("Socketed ({:d})", {item.sockets}, C::blue);
  }
  if (!item.identified) tt.push_back({"UNIDENTIFIED", C::red});
}

}  // namespace grindle::sim::items
