// Build-time generator: turns the game's data tables (data/d2data/*.json) into the item and
// rule-alias tables the program carries. It writes one C++ source holding the processed tables
// as an embedded JSON document, and the base-name word list (base_items.txt).
//
//   grindle_item_data_gen <d2data folder> <out.cpp> <out base_items.txt>
//
// Everything game-specific comes from the data files; what is written here is how the rule
// language names things (its extra stat words, its type-word overrides) and the tooltip lines
// that the reader needs beyond the game's property list.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "utils/text.h"

using nlohmann::json;
using ordered_json = nlohmann::ordered_json;

namespace {

json load(const std::string& dir, const std::string& name) {
  std::ifstream in(dir + "/" + name);
  if (!in) throw std::runtime_error("cannot open " + dir + "/" + name);
  return json::parse(in);
}

// Lower-case, letters and digits only.
std::string word_of(const std::string& s) {
  std::string out;
  for (unsigned char c : s)
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
  return out;
}

// An insertion-ordered word table where a later definition of a word replaces the value.
struct WordTable {
  std::vector<std::pair<std::string, std::string>> rows;
  std::map<std::string, size_t> index;
  void set(const std::string& w, const std::string& v) {
    if (w.empty()) return;
    auto it = index.find(w);
    if (it != index.end()) {
      rows[it->second].second = v;
      return;
    }
    index[w] = rows.size();
    rows.emplace_back(w, v);
  }
  ordered_json to_json() const {
    ordered_json a = ordered_json::array();
    for (const auto& [w, v] : rows) a.push_back({w, v});
    return a;
  }
};

struct Ctx {
  json armor, weapons, misc, uniques, sets, itemtypes, stats, props, skills, skilldesc, locale, runes;
  std::map<std::string, int> stat_id;          // game stat name -> number
  std::map<std::string, int> type_number;      // item type code -> number
  std::map<int, std::string> type_word;        // number -> rule type word
  std::map<std::string, const json*> by_code;  // item code -> row
  std::map<std::string, std::string> table_of;  // item code -> "armor"/"weapons"/"misc"
  std::map<int, std::string> skill_name;       // class skill number -> display name
  std::map<int, std::string> skill_word;       // class skill number -> rule word
};

// The game's English string for a key (the last line: some strings carry a hint above the name).
std::string localized(const Ctx& c, const std::string& key) {
  auto it = c.locale.find(key);
  if (it == c.locale.end() || !it->is_string()) return {};
  std::string s = it->get<std::string>();
  auto nl = s.rfind('\n');
  if (nl != std::string::npos) s = s.substr(nl + 1);
  return s;
}

std::string display_name(const Ctx& c, const json& row) {
  return localized(c, row.value("namestr", std::string()));
}

int num(const json& row, const char* key, int fallback = 0) {
  auto it = row.find(key);
  if (it == row.end() || !it->is_number()) return fallback;
  return it->get<int>();
}

std::vector<const json*> rows_by_classid(const json& table) {
  std::vector<const json*> out;
  for (const auto& [k, v] : table.items()) out.push_back(&v);
  std::sort(out.begin(), out.end(),
            [](const json* a, const json* b) { return (*a)["classid"].get<int>() < (*b)["classid"].get<int>(); });
  return out;
}

// ---- rule type words (the item types of the game, named as the rule language names them)
void build_types(Ctx& c, WordTable& types) {
  std::vector<const json*> rows;
  for (const auto& [k, v] : c.itemtypes.items()) rows.push_back(&v);
  std::sort(rows.begin(), rows.end(),
            [](const json* a, const json* b) { return (*a)["lineNumber"].get<int>() < (*b)["lineNumber"].get<int>(); });
  // Numbers the data leaves out, and names the rule language spells its own way.
  const std::map<int, std::string> language_words = {
      {0, "any"}, {1, "none"}, {14, "notused"}, {17, "notused"}, {23, "notused"}, {58, "expansion"}, {89, "assassinclaw"}};
  std::map<int, std::string> words;
  for (const json* r : rows) {
    int n = (*r)["lineNumber"].get<int>();
    c.type_number[(*r)["Code"].get<std::string>()] = n;
    words[n] = word_of(r->value("ItemType", std::string()));
  }
  for (const auto& [n, w] : language_words) words[n] = w;
  for (const auto& [n, w] : words) {
    types.set(w, std::to_string(n));
    c.type_word[n] = w;
  }
}

// ---- stat words
void build_stats(Ctx& c, WordTable& stats) {
  std::vector<std::pair<int, std::string>> plain;
  for (const auto& [k, v] : c.stats.items()) {
    std::string name = v["Stat"].get<std::string>();
    int id = v["*ID"].get<int>();
    c.stat_id[name] = id;
    if (name.rfind("skill_", 0) == 0) continue;  // skill-internal states, never on an item
    plain.emplace_back(id, word_of(name));
  }
  // The rule language's own short words for common stats, and the program's pseudo-stats.
  const std::vector<std::pair<int, std::string>> language = {
      {16, "enhanceddefense"}, {21, "plusmindamage"}, {22, "plusmaxdamage"}, {31, "defense"},
      {60, "lifeleech"},       {62, "manaleech"},     {93, "ias"},           {96, "frw"},
      {99, "fhr"},             {102, "fbr"},          {105, "fcr"},          {194, "sockets"},
      {420, "allstats"},       {5000, "weapmin"},     {5001, "weapmax"},     {5003, "quantitymax"},
      {5006, "plusdefense"},   {5007, "enhanceddamage"}, {6969, "allres"},   {6969, "allresist"},
      {6969, "resistall"}};
  for (const auto& p : language) plain.push_back(p);
  std::stable_sort(plain.begin(), plain.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [id, w] : plain) stats.set(w, std::to_string(id));

  // Class skills: 83,<class>.
  const std::vector<std::vector<std::string>> class_forms = {
      {"amazon", "ama", "zon"},       {"sorceress", "sor", "sorc"}, {"necromancer", "nec", "necro"},
      {"paladin", "pal", "pali"},     {"barbarian", "bar", "barb"}, {"druid", "dru"},
      {"assassin", "ass", "sin"}};
  for (size_t cl = 0; cl < class_forms.size(); ++cl)
    for (const auto& f : class_forms[cl]) {
      stats.set(f + "skills", "83," + std::to_string(cl));
      stats.set("itemadd" + f + "skills", "83," + std::to_string(cl));
    }
  // Skill tabs: 188,<tab>.
  struct Tab {
    int number;
    std::string word;
    int cls;
    bool full_name_only;
    bool classless;
  };
  const std::vector<Tab> tabs = {
      {0, "bowandcrossbow", 0, false, true},     {1, "passiveandmagic", 0, false, true},
      {2, "javelinandspear", 0, false, true},    {3, "fire", 1, false, true},
      {4, "lightning", 1, false, true},          {5, "cold", 1, false, true},
      {6, "curses", 2, false, true},             {7, "poisonandbone", 2, false, true},
      {8, "combat", 2, false, false},            {9, "combat", 3, false, false},
      {10, "offensiveauras", 3, false, true},    {11, "defensiveauras", 3, false, true},
      {12, "combat", 4, false, true},            {13, "masteries", 4, false, true},
      {14, "warcries", 4, false, true},          {15, "summoning", 5, false, true},
      {16, "shapeshifting", 5, false, true},     {17, "elemental", 5, false, true},
      {18, "traps", 6, false, true},             {19, "shadowdisciplines", 6, false, true},
      {20, "martialarts", 6, false, true},       {21, "summoning", 2, true, false}};
  for (const auto& t : tabs) {
    const std::string v = "188," + std::to_string(t.number);
    const auto& forms = class_forms[static_cast<size_t>(t.cls)];
    for (size_t i = 0; i < forms.size(); ++i) {
      if (t.full_name_only && i > 0) break;
      stats.set(forms[i] + t.word + "skilltab", v);
      stats.set("itemadd" + forms[i] + t.word + "skilltab", v);
    }
    if (t.classless) {
      stats.set(t.word + "skilltab", v);
      stats.set("itemadd" + t.word + "skilltab", v);
    }
  }
  // Skills: 97 (any class), 107 (class skill), 204 (charges).
  for (const auto& [n, w] : c.skill_word) {
    stats.set("plusskill" + w, "97," + std::to_string(n));
    stats.set("skill" + w, "107," + std::to_string(n));
    stats.set("skill" + w + "charges", "204," + std::to_string(n));
  }
  // Auras when equipped: 151,<skill>.
  for (int n : {98, 103, 104, 113, 115, 119, 120, 122, 123, 124})
    stats.set(c.skill_word.at(n) + "aura", "151," + std::to_string(n));

  // Words of older rule files, each the stat it means here. Several name stats that no tooltip
  // line shows (skill-internal states, unused slots, the level of a skill cast or charged, which
  // the tooltip reader does not keep): they load, and the rule checker says they are never read.
  const std::vector<std::pair<std::string, std::string>> older_words = {
      {"poisondamage", "57"},  // the tooltip's "{:d} Poison Damage over {:d} Seconds" number
      {"plusskillshapeshifting", "97,224"}, {"plusskillarticblast", "97,230"},
      {"skillpoisonoverridelength", "101"}, {"skillbypassundead", "103"}, {"skillbypassdemons", "104"},
      {"skillbypassbeasts", "106"}, {"skillskeletalmage", "107,80"}, {"skillswordmastery", "107,127"},
      {"holyfireaura", "151,102"}, {"holyfreezeaura", "151,114"}, {"holyshockaura", "151,118"},
      {"itemindestructible", "5004"},  // the "Indestructible" line
      {"itemskillhandofathena", "161"}, {"itemskillstaminapercent", "162"},
      {"itemskillpassivestaminapercent", "163"}, {"itemskillconcentration", "164"}, {"itemskillenchant", "165"},
      {"itemskillpierce", "166"}, {"itemskillconviction", "167"}, {"itemskillchillingarmor", "168"},
      {"itemskillfrenzy", "169"}, {"itemskilldecrepify", "170"}, {"itemskillarmorpercent", "171"},
      {"unused185", "185"}, {"unused186", "186"},
      {"itemskillonattacklevel", "195,level"}, {"itemskillonkilllevel", "196,level"},
      {"itemskillondeathlevel", "197,level"}, {"itemskillonhitlevel", "198,level"},
      {"amplifydamageonhit", "198,66"},  // chance to cast amplify damage on striking
      {"itemskillonleveluplevel", "199,level"}, {"itemskillongethitlevel", "201,level"},
      {"itemchargedskilllevel", "204,level"}, {"teleportcharges", "204,54"},
      {"unused204", "205"}, {"unused205", "206"}, {"unused206", "207"}, {"unused207", "208"}, {"unused212", "213"}};
  for (const auto& [w, v] : older_words)
    if (!stats.index.count(w)) stats.set(w, v);
}

// ---- the game's stats: number and, for stats an item saves, the range of the saved value
ordered_json game_stats(const Ctx& c) {
  std::map<int, std::pair<long long, long long>> range;
  std::set<int> ids;
  for (const auto& [k, v] : c.stats.items()) {
    const int id = v["*ID"].get<int>();
    ids.insert(id);
    if (!v.contains("Save Bits") || !v["Save Bits"].is_number()) continue;
    const int bits = v["Save Bits"].get<int>();
    const long long add = v.contains("Save Add") && v["Save Add"].is_number() ? v["Save Add"].get<long long>() : 0;
    if (bits <= 0 || bits > 32) continue;
    const long long lo = -add, hi = (1LL << bits) - 1 - add;
    auto [it, fresh] = range.emplace(id, std::pair{lo, hi});
    if (!fresh) it->second = {std::min(it->second.first, lo), std::max(it->second.second, hi)};
  }
  ordered_json out = ordered_json::array();
  for (int id : ids) {
    auto r = range.find(id);
    if (r == range.end())
      out.push_back(ordered_json::array({id}));
    else
      out.push_back({id, r->second.first, r->second.second});
  }
  return out;
}

void build_skills(Ctx& c) {
  std::map<std::string, const json*> desc;
  for (const auto& [k, v] : c.skilldesc.items())
    if (v.contains("skilldesc")) desc[v["skilldesc"].get<std::string>()] = &v;
  // Where the English strings differ from the rule language's long-standing skill words, or
  // carry a wrong name, the rule word (and the tooltip name) is fixed here.
  const std::map<int, std::string> word_override = {{127, "blademastery"}, {222, "poisoncreeper"}};
  const std::map<int, std::string> name_override = {{222, "Poison Creeper"}};
  for (const auto& [k, v] : c.skills.items()) {
    if (!v.contains("charclass") || !v["charclass"].is_string()) continue;
    int n = v["*Id"].get<int>();
    if (n > 280) continue;
    std::string name;
    auto d = desc.find(v.value("skilldesc", std::string()));
    if (d != desc.end()) name = localized(c, d->second->value("str name", std::string()));
    if (name.empty()) name = v["skill"].get<std::string>();
    if (auto o = name_override.find(n); o != name_override.end()) name = o->second;
    c.skill_name[n] = name;
    auto w = word_override.find(n);
    c.skill_word[n] = w != word_override.end() ? w->second : word_of(name);
  }
}

// ---- item properties: the stat key under which a property is carried
ordered_json prop_value(const json& row, const std::string& idx, const std::string& stat_kind) {
  auto get = [&](const std::string& k) -> json {
    auto it = row.find(k);
    return it == row.end() ? json() : *it;
  };
  json mn = get("min" + idx), mx = get("max" + idx), par = get("par" + idx);
  ordered_json v;
  if (stat_kind == "cast") {
    v["chance"] = mn;
    v["level"] = mx;
    v["skill"] = par;
  } else if (stat_kind == "charges") {
    v["charges"] = mn;
    v["level"] = mx;
    v["skill"] = par;
  } else if (!par.is_null()) {
    v["min"] = mn;
    v["max"] = mx;
    v["par"] = par;
  } else if (mn == mx && !mn.is_null()) {
    return mn;
  } else {
    v["min"] = mn;
    v["max"] = mx;
  }
  return v;
}

std::string prop_stat_key(const Ctx& c, const std::string& code, std::string& kind) {
  kind.clear();
  static const std::map<std::string, std::string> special = {
      {"dmg%", "5007"}, {"dmg-min", "21"}, {"dmg-max", "22"}, {"indestruct", "152"},
      {"ethereal", "0x400000"}, {"res-all", "6969"}, {"all-stats", "420"}, {"sock", "194"}};
  if (auto s = special.find(code); s != special.end()) return s->second;
  auto p = c.props.find(code);
  if (p == c.props.end()) return {};
  std::string stat = p->value("stat1", std::string());
  auto id = c.stat_id.find(stat);
  if (id == c.stat_id.end()) return {};
  int func = num(*p, "func1");
  if (func == 11) kind = "cast";
  if (func == 19) kind = "charges";
  return std::to_string(id->second);
}

void add_props(const Ctx& c, const json& row, const std::string& prefix, ordered_json& out) {
  for (int i = 1; i <= 12; ++i) {
    const std::string idx = std::to_string(i);
    auto it = row.find(prefix + idx);
    if (it == row.end() || !it->is_string()) continue;
    std::string kind;
    std::string key = prop_stat_key(c, it->get<std::string>(), kind);
    if (key.empty()) continue;
    out[key] = prop_value(row, idx, kind);
  }
}

ordered_json base_props(const json& row, const std::string& table) {
  ordered_json p = ordered_json::object();
  int sockets = num(row, "gemsockets");
  if (sockets > 0) p["194"] = {{"min", 1}, {"max", sockets}};
  if (num(row, "nodurability") == 0 && num(row, "durability") > 0) {
    p["72"] = num(row, "durability");
    p["73"] = num(row, "durability");
  }
  if (table == "armor") {
    p["31"] = {{"min", num(row, "minac")}, {"max", num(row, "maxac")}};
  } else if (table == "weapons") {
    if (row.contains("mindam")) p["21"] = num(row, "mindam");
    if (row.contains("maxdam")) p["22"] = num(row, "maxdam");
    if (row.contains("2handmindam")) p["23"] = num(row, "2handmindam");
    if (row.contains("2handmaxdam")) p["24"] = num(row, "2handmaxdam");
  }
  p["0x400000"] = (num(row, "nodurability") == 0 && num(row, "durability") > 0) ? 1 : 0;
  return p;
}

int quality_class(const json& row) {
  const std::string code = row["code"].get<std::string>();
  if (row.value("ubercode", std::string()) == code && row.value("normcode", std::string()) != code) return 1;
  if (row.value("ultracode", std::string()) == code && row.value("normcode", std::string()) != code) return 2;
  return 0;
}

struct Output {
  ordered_json doc;
  std::vector<std::string> base_names;
};

Output generate(Ctx& c) {
  Output out;
  ordered_json& doc = out.doc;
  build_skills(c);
  WordTable types, stats, classids;
  build_types(c, types);
  build_stats(c, stats);

  // Every item class in the game's order (weapons, armour, miscellaneous).
  struct Cls {
    const json* row;
    std::string table, display, word;
    int id;
  };
  std::vector<Cls> classes;
  for (const char* t : {"weapons", "armor", "misc"}) {
    const json& table = std::string(t) == "weapons" ? c.weapons : std::string(t) == "armor" ? c.armor : c.misc;
    for (const json* r : rows_by_classid(table)) {
      Cls k{r, t, display_name(c, *r), {}, (*r)["classid"].get<int>()};
      k.word = word_of(k.display);
      classes.push_back(k);
      c.by_code[(*r)["code"].get<std::string>()] = r;
      c.table_of[(*r)["code"].get<std::string>()] = t;
    }
  }
  std::sort(classes.begin(), classes.end(), [](const Cls& a, const Cls& b) { return a.id < b.id; });
  for (const auto& k : classes) {
    classids.set((*k.row)["code"].get<std::string>(), std::to_string(k.id));
    classids.set(k.word, std::to_string(k.id));
  }
  // The word under which an item class is named: its display word, unless another class took it.
  auto class_word = [&](const Cls& k) {
    auto it = classids.index.find(k.word);
    if (!k.word.empty() && it != classids.index.end() && classids.rows[it->second].second == std::to_string(k.id))
      return k.word;
    return (*k.row)["code"].get<std::string>();
  };

  // Unique and set items by base code, in data order.
  std::map<std::string, std::vector<std::string>> uniques_of, sets_of;
  ordered_json unique_items = ordered_json::object(), set_items = ordered_json::object();
  auto add_named = [&](std::vector<std::string>& list, const std::string& n) {
    if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
  };
  std::vector<const json*> urows;
  for (const auto& [k, v] : c.uniques.items()) urows.push_back(&v);
  std::sort(urows.begin(), urows.end(),
            [](const json* a, const json* b) { return (*a)["lineNumber"].get<int>() < (*b)["lineNumber"].get<int>(); });
  for (const json* r : urows) {
    std::string code = r->value("code", std::string());
    if (code.empty() || !c.by_code.count(code)) continue;  // a retired row without a base
    std::string name = localized(c, (*r)["index"].get<std::string>());
    if (name.empty()) name = (*r)["index"].get<std::string>();
    const json& base = *c.by_code[code];
    ordered_json rec;
    rec["DisplayName"] = name;
    rec["NTIPAliasClassID"] = base["classid"];
    rec["NTIPAliasType"] = c.type_number[base.value("type", std::string())];
    ordered_json p = ordered_json::object();
    add_props(c, *r, "prop", p);
    rec["NTIPAliasStatProps"] = p;
    if (!unique_items.contains(word_of(name))) unique_items[word_of(name)] = rec;
    add_named(uniques_of[code], grindle::text::to_upper(word_of(name)));
  }
  std::vector<const json*> srows;
  for (const auto& [k, v] : c.sets.items()) srows.push_back(&v);
  std::sort(srows.begin(), srows.end(),
            [](const json* a, const json* b) { return (*a)["lineNumber"].get<int>() < (*b)["lineNumber"].get<int>(); });
  for (const json* r : srows) {
    std::string code = r->value("item", std::string());
    if (!c.by_code.count(code)) continue;
    std::string name = localized(c, (*r)["index"].get<std::string>());
    if (name.empty()) name = (*r)["index"].get<std::string>();
    const json& base = *c.by_code[code];
    ordered_json rec;
    rec["DisplayName"] = name;
    rec["NTIPAliasClassID"] = base["classid"];
    rec["NTIPAliasType"] = c.type_number[base.value("type", std::string())];
    ordered_json p = ordered_json::object();
    add_props(c, *r, "prop", p);
    rec["NTIPAliasStatProps"] = p;
    set_items[word_of(name)] = rec;
    add_named(sets_of[code], grindle::text::to_upper(word_of(name)));
  }

  // Item tables and the per-class data.
  ordered_json armor = ordered_json::object(), weapons = ordered_json::object(), misc = ordered_json::object();
  ordered_json unique_and_set = ordered_json::array();
  ordered_json type_data = ordered_json::object();
  for (const auto& k : classes) {
    const json& r = *k.row;
    const std::string code = r["code"].get<std::string>();
    if (uniques_of.count(code) || sets_of.count(code)) {
      ordered_json e;
      e.push_back(class_word(k));
      e.push_back(uniques_of.count(code) ? ordered_json(uniques_of[code]) : ordered_json::array());
      e.push_back(sets_of.count(code) ? ordered_json(sets_of[code]) : ordered_json::array());
      unique_and_set.push_back(e);
    }
    if (k.display.empty()) continue;  // no English name: never shown, not an item of the tables
    ordered_json rec;
    rec["DisplayName"] = k.display;
    rec["NTIPAliasClassID"] = k.id;
    const std::string type = r.value("type", std::string());
    rec["NTIPAliasType"] = c.type_number.count(type) ? c.type_number[type] : 0;
    if (k.table != "misc") rec["NTIPAliasStatProps"] = base_props(r, k.table);
    rec["dimensions"] = {num(r, "invwidth", 1), num(r, "invheight", 1)};
    if (k.table != "misc") rec["NTIPAliasClass"] = quality_class(r);
    if (uniques_of.count(code)) rec["uniques"] = uniques_of[code];
    if (sets_of.count(code)) rec["sets"] = sets_of[code];
    (k.table == "armor" ? armor : k.table == "weapons" ? weapons : misc)[k.word] = rec;

    // Rule types of the item, most specific first: its own type, then what that type counts as.
    ordered_json words = ordered_json::array();
    auto add_type = [&](const std::string& tc) {
      auto n = c.type_number.find(tc);
      if (n == c.type_number.end()) return;
      const std::string& w = c.type_word[n->second];
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    };
    add_type(type);
    if (c.itemtypes.contains(type)) {
      const json& t = c.itemtypes[type];
      for (const char* eq : {"Equiv1", "Equiv2"})
        if (t.contains(eq) && t[eq].is_string()) add_type(t[eq].get<std::string>());
    }
    type_data[k.display] = words;
    if (k.table != "misc") out.base_names.push_back(grindle::text::to_upper(k.display));
  }
  // Jewellery, charms, jewels, tomes, keys and essences count as bases too.
  for (const char* w : {"amulet", "ring", "grandcharm", "largecharm", "smallcharm", "jewel", "tomeofidentify",
                        "tomeoftownportal", "keyofterror", "keyofhate", "keyofdestruction",
                        "twistedessenceofsuffering", "burningessenceofterror", "chargedessenceofhatred",
                        "festeringessenceofdestruction"})
    if (misc.contains(w)) out.base_names.push_back(grindle::text::to_upper(misc[w]["DisplayName"].get<std::string>()));

  doc["base_names"] = out.base_names;
  doc["armor"] = armor;
  doc["weapons"] = weapons;
  doc["misc"] = misc;
  doc["unique"] = unique_items;
  doc["set"] = set_items;
  doc["class_ids"] = classids.to_json();
  doc["types"] = types.to_json();
  doc["stats"] = stats.to_json();
  doc["game_stats"] = game_stats(c);
  // The runewords the game completes, by name (a runeword item's first tooltip line).
  ordered_json runewords = ordered_json::array();
  for (const auto& [k, v] : c.runes.items()) {
    if (num(v, "complete") != 1) continue;
    std::string name = localized(c, v.value("Name", std::string()));
    if (name.empty()) name = v.value("*Rune Name", std::string());
    if (!name.empty()) runewords.push_back(name);
  }
  doc["runewords"] = runewords;
  doc["unique_and_set"] = unique_and_set;
  doc["type_data"] = type_data;

  // Tooltip lines: the game's property lines, then the skill families.
  std::vector<std::pair<std::string, std::vector<std::string>>> patterns;
  std::map<std::string, size_t> pattern_index;
  auto add_pattern = [&](const std::string& text, std::vector<std::string> keys, bool replace) {
    auto it = pattern_index.find(text);
    if (it == pattern_index.end()) {
      pattern_index[text] = patterns.size();
      patterns.emplace_back(text, std::move(keys));
    } else if (replace) {
      patterns[it->second].second = std::move(keys);
    } else {
      auto& k = patterns[it->second].second;
      for (auto& s : keys)
        if (std::find(k.begin(), k.end(), s) == k.end()) k.push_back(s);
    }
  };
  auto to_pattern = [](std::string t) {
    std::string out2;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '#') {
        while (!out2.empty() && (out2.back() == '+' || (out2.back() == '-' && (out2.size() == 1 || out2[out2.size() - 2] == ' '))))
          out2.pop_back();
        out2 += "{:d}";
      } else if (t[i] == ' ' && i + 1 < t.size() && t[i + 1] == ' ') {
        continue;
      } else {
        out2 += t[i];
      }
    }
    return out2;
  };
  for (const auto& [code, p] : c.props.items()) {
    if (!p.contains("*Tooltip") || !p["*Tooltip"].is_string()) continue;
    std::string tip = p["*Tooltip"].get<std::string>();
    if (tip.find('[') != std::string::npos || tip.find("Based on") != std::string::npos) continue;
    std::string kind;
    std::string key = prop_stat_key(c, code, kind);
    if (key.empty()) continue;
    if (p.value("stat1", std::string()) == "item_addclassskills") continue;  // the class-skill family below
    // Lines with several numbers carry one key per number, in the order the stats are listed.
    std::string pat = to_pattern(tip);
    size_t fields = 0;
    for (size_t pos = pat.find("{:d}"); pos != std::string::npos; pos = pat.find("{:d}", pos + 1)) ++fields;
    std::vector<std::string> keys;
    if (fields > 1) {
      for (int i = 1; i <= 7 && keys.size() < fields; ++i) {
        std::string s = p.value("stat" + std::to_string(i), std::string());
        if (c.stat_id.count(s)) keys.push_back(std::to_string(c.stat_id.at(s)));
      }
      if (keys.size() != fields) continue;
      add_pattern(pat, keys, true);
      continue;
    }
    keys.push_back(key);
    add_pattern(pat, keys, false);
  }
  // Lines the tooltip shows that are not item properties, and lines one number of which stands
  // for several stats. A list of lists means one list per field.
  const std::vector<std::pair<std::string, std::vector<std::string>>> lines = {
      {"{:d} to Mana", {"8", "9"}},
      {"{:d} to Life", {"6", "7"}},
      {"All Resistances {:d}", {"6969", "39", "41", "43", "45"}},
      {"{:d} to all Attributes", {"420", "0", "2", "3", "1"}},
      {"Durability: {:d} of {:d}", {"72", "73"}},
      {"Quantity: {:d} of {:d}", {"70", "5003"}},
      {"Quantity: {:d}", {"70"}},
      {"One-Hand Damage: {:d} to {:d}", {"5000", "5001"}},
      {"Two-Hand Damage: {:d} to {:d}", {"5000", "5001"}},
      {"Throw Damage: {:d} to {:d}", {"5000", "5001"}},
      {"Smite Damage: {:d} to {:d}", {"5000", "5001"}},
      {"Defense: {:d}", {"31"}},
      {"{:d} Defense", {"5006"}},
      {"{:d}% Enhanced Damage", {"5007"}},
      {"Indestructible", {"5004"}},
      {"Knockback", {"81"}},
      {"Socketed ({:d})", {"194"}},
      {"ETHEREAL (CANNOT BE REPAIRED), SOCKETED ({:d})", {"194"}},
      {"{:d}% to Enemy Fire Resistance", {"333"}},
      {"{:d}% to Enemy Lightning Resistance", {"334"}},
      {"{:d}% to Enemy Cold Resistance", {"335"}},
      {"{:d}% to Enemy Poison Resistance", {"336"}},
  };
  for (const auto& [t, k] : lines) add_pattern(t, k, true);
  // One element per field of the line: a key, or a list of keys when one number stands for
  // several stats. A line without a field has one element too.
  ordered_json pats = ordered_json::array();
  for (const auto& [t, k] : patterns) {
    size_t fields = 0;
    for (size_t pos = t.find("{:d}"); pos != std::string::npos; pos = t.find("{:d}", pos + 1)) ++fields;
    ordered_json keys = ordered_json::array();
    if (fields > 1 && k.size() == fields) {
      for (const auto& s : k) keys.push_back(s);
    } else if (k.size() == 1) {
      keys.push_back(k[0]);
    } else {
      keys.push_back(k);
    }
    pats.push_back({t, keys});
  }
  pats.push_back({"{:d} Poison Damage over {:d} Seconds", {{"57", "58"}, "59"}});

  const std::vector<std::string> class_names = {"Amazon", "Sorceress", "Necromancer", "Paladin",
                                                "Barbarian", "Druid", "Assassin"};
  for (size_t i = 0; i < class_names.size(); ++i)
    pats.push_back({"{:d} to " + class_names[i] + " Skill Levels", {"83," + std::to_string(i)}});
  // Skill tabs as the tooltip reads them (the game's strings StrSklTabItem1..21 with the class
  // added). Tab 8 is the rule language's own number of a tab no item shows; its line is kept so
  // that every tab word has its line.
  const std::vector<std::pair<int, std::string>> tab_names = {
      {0, "Bow and Crossbow Skills"}, {1, "Passive and Magic Skills"}, {2, "Javelin and Spear Skills"},
      {3, "Fire Skills"},             {4, "Lightning Skills"},         {5, "Cold Skills"},
      {6, "Curses"},                  {7, "Poison and Bone Skills"},   {8, "Combat Skills"},
      {9, "Combat Skills"},           {10, "Offensive Auras"},         {11, "Defensive Auras"},
      {12, "Combat Skills"},          {13, "Masteries"},               {14, "Warcries"},
      {15, "Summoning Skills"},       {16, "Shape Shifting Skills"},   {17, "Elemental Skills"},
      {18, "Traps"},                  {19, "Shadow Disciplines"},      {20, "Martial Arts"},
      {21, "Summoning Skills"}};
  const std::vector<int> tab_class = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 2};
  for (const auto& [t, name] : tab_names)
    pats.push_back({"{:d} to " + name + " (" + class_names[static_cast<size_t>(tab_class[static_cast<size_t>(t)])] +
                        " Only)",
                    {"188," + std::to_string(t)}});
  const std::map<std::string, std::string> class_of = {{"ama", "Amazon"},    {"sor", "Sorceress"},
                                                       {"nec", "Necromancer"}, {"pal", "Paladin"},
                                                       {"bar", "Barbarian"}, {"dru", "Druid"},
                                                       {"ass", "Assassin"}};
  std::map<int, std::string> skill_class;
  for (const auto& [k2, v] : c.skills.items())
    if (v.contains("charclass") && v["charclass"].is_string()) skill_class[v["*Id"].get<int>()] = v["charclass"];
  auto fam = [&](const std::string& before, const std::string& after, int stat) {
    for (const auto& [n, name] : c.skill_name)
      pats.push_back({before + name + after, {std::to_string(stat) + "," + std::to_string(n)}});
  };
  for (const auto& [n, name] : c.skill_name)
    pats.push_back({"{:d} to " + name + " (" + class_of.at(skill_class[n]) + " only)", {"107," + std::to_string(n)}});
  fam("{:d} to ", "", 97);
  fam("Level {:d} ", " Aura When Equipped", 151);
  fam("{:d}% Chance to cast level {:d} ", " on attack", 195);
  fam("{:d}% Chance to cast level {:d} ", " when you Kill an Enemy", 196);
  fam("{:d}% Chance to cast level {:d} ", " when you Die", 197);
  fam("{:d}% Chance to cast level {:d} ", " on striking", 198);
  fam("{:d}% Chance to cast level {:d} ", " when you Level-Up", 199);
  fam("{:d}% Chance to cast level {:d} ", " when struck", 201);
  fam("Level {:d} ", " ({:d}/{:d} Charges)", 204);
  doc["stat_patterns"] = pats;
  return out;
}

void write_cpp(const std::string& path, const std::string& text) {
  std::ofstream o(path, std::ios::binary);
  o << "// Generated at build time from data/d2data by grindle_item_data_gen. Do not edit.\n";
  o << "#include <cstddef>\n\nnamespace grindle::item_data::generated {\n";
  o << "extern const char kTablesJson[];\nextern const std::size_t kTablesJsonSize;\n";
  o << "const char kTablesJson[] =\n";
  const size_t chunk = 8000;
  for (size_t i = 0; i < text.size(); i += chunk) {
    std::string piece = text.substr(i, chunk);
    o << "R\"gx(" << piece << ")gx\"\n";
  }
  o << ";\nconst std::size_t kTablesJsonSize = sizeof(kTablesJson) - 1;\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: grindle_item_data_gen <d2data folder> <out.cpp> <out base_items.txt>\n";
    return 2;
  }
  try {
    const std::string dir = argv[1];
    Ctx c;
    c.armor = load(dir, "armor.json");
    c.weapons = load(dir, "weapons.json");
    c.misc = load(dir, "misc.json");
    c.uniques = load(dir, "uniqueitems.json");
    c.sets = load(dir, "setitems.json");
    c.itemtypes = load(dir, "itemtypes.json");
    c.stats = load(dir, "itemstatcost.json");
    c.props = load(dir, "properties.json");
    c.skills = load(dir, "skills.json");
    c.skilldesc = load(dir, "skilldesc.json");
    c.locale = load(dir, "localestrings-eng.json");
    c.runes = load(dir, "runes.json");
    Output out = generate(c);
    write_cpp(argv[2], out.doc.dump());
    std::ofstream w(argv[3]);
    for (const auto& n : out.base_names) w << n << "\n";
  } catch (const std::exception& e) {
    std::cerr << "grindle_item_data_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
