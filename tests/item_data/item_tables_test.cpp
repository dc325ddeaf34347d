// The generated item and alias tables against the counts and rows the game's data must give.
#include "gnip/aliases.h"
#include "item_data/item_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace grindle {
namespace {

using namespace item_data;

size_t count_with(const ItemTable& t, bool uniques) {
  return static_cast<size_t>(std::count_if(t.begin(), t.end(), [&](const auto& kv) {
    return uniques ? !kv.second.uniques.empty() : !kv.second.sets.empty();
  }));
}

TEST(ItemTables, CountsMatchTheGameData) {
  EXPECT_EQ(item_armor().size(), 201u);  // 202 rows; "Demon Head" and "Demonhead" share a key word
  EXPECT_EQ(item_weapons().size(), 306u);
  EXPECT_EQ(item_misc().size(), 143u);  // 151 rows; 8 old potions have no English name
  EXPECT_EQ(item_set_items().size(), 127u);
  // The data snapshot lists 388 unique rows with a base; the eight Rainbow Facets share one name:
  // 380 names, one more than the 379 of the older list (the disabled Azurewrath, Constricting
  // Ring and Darkfear rows are kept, as they appear in the game).
  EXPECT_EQ(item_unique_items().size(), 380u);
  EXPECT_EQ(count_with(item_armor(), true), 135u);
  EXPECT_EQ(count_with(item_armor(), false), 84u);
  EXPECT_EQ(count_with(item_weapons(), true), 211u);
  EXPECT_EQ(count_with(item_weapons(), false), 26u);
}

TEST(ItemTables, RecordsCarryTheirFields) {
  const auto& shako = item_armor().at("shako");
  EXPECT_EQ(shako.display_name, "Shako");
  EXPECT_EQ(shako.ntip_alias_class_id, 422);
  EXPECT_EQ(shako.ntip_alias_class, 2);
  EXPECT_EQ(shako.dimensions, (std::pair{2, 2}));
  EXPECT_EQ(shako.uniques, std::vector<std::string>{"HARLEQUINCREST"});
  EXPECT_EQ(shako.ntip_alias_stat_props.at("194").at("max"), 2);
  EXPECT_EQ(shako.ntip_alias_stat_props.at("0x400000"), 1);
  EXPECT_EQ(item_armor().at("aegis").uniques, std::vector<std::string>{"MEDUSASGAZE"});
  const auto& ring = item_misc().at("ring");
  EXPECT_EQ(ring.ntip_alias_class_id, 522);
  EXPECT_FALSE(ring.uniques.empty());
  EXPECT_FALSE(ring.ntip_alias_class.has_value());
  const auto& harlequin = item_unique_items().at("harlequincrest");
  EXPECT_EQ(harlequin.ntip_alias_class_id, 422);  // the class id of its base
  EXPECT_EQ(item_set_items().at("talrashasadjudication").display_name, "Tal Rasha's Adjudication");
  // Skill-casting properties carry chance, level and skill.
  bool cast_found = false;
  for (const auto& [k, u] : item_unique_items())
    if (u.ntip_alias_stat_props.contains("198") && u.ntip_alias_stat_props["198"].contains("chance")) cast_found = true;
  EXPECT_TRUE(cast_found);
}

TEST(AliasTables, ClassIdsHaveTwoWordsEach) {
  const auto& t = gnip::NTIPAliasClassID();
  EXPECT_EQ(t.size(), 1305u);
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"hax", "0"}, {"handaxe", "0"}, {"2ax", "2"}, {"doubleaxe", "2"}, {"uap", "422"}, {"shako", "422"},
      {"uit", "447"}, {"monarch", "447"}, {"tbk", "518"}, {"tomeoftownportal", "518"}, {"ibk", "519"},
      {"amu", "520"}, {"amulet", "520"}, {"rin", "522"}, {"ring", "522"}, {"gld", "523"}, {"gold", "523"},
      {"tsc", "529"}, {"isc", "530"}, {"scrollofidentify", "530"}, {"gcv", "557"}, {"chippedamethyst", "557"},
      {"cm1", "603"}, {"smallcharm", "603"}, {"cm2", "604"}, {"largecharm", "604"}, {"cm3", "605"},
      {"grandcharm", "605"}, {"r01", "610"}, {"elrune", "610"}, {"r33", "642"}, {"zodrune", "642"},
      {"jew", "643"}, {"jewel", "643"}, {"std", "658"}, {"standardofheroes", "658"},
      {"axe", "1"}, {"cap", "306"}, {"ne5", "417"}, {"hpo", "509"}, {"key", "543"}, {"ear", "556"}, {"bpl", "609"}};
  for (const auto& [w, v] : rows) {
    ASSERT_NE(t.find(w), nullptr) << w;
    EXPECT_EQ(*t.find(w), v) << w;
  }
  // The thirteen classes named by their code only: every other class has a second word.
  std::map<std::string, int> words_per_class;
  for (const auto& [w, v] : t.rows()) ++words_per_class[v];
  std::set<std::string> single;
  for (const auto& [v, n] : words_per_class)
    if (n == 1) single.insert(v);
  EXPECT_EQ(single, (std::set<std::string>{"1", "306", "417", "509", "510", "511", "512", "543", "556", "606",
                                           "607", "608", "609"}));
  EXPECT_EQ(words_per_class.size(), 659u);
}

TEST(AliasTables, TypesQualitiesFlags) {
  const auto& types = gnip::NTIPAliasType();
  EXPECT_EQ(types.size(), 104u);
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"any", "0"}, {"none", "1"}, {"shield", "2"}, {"ring", "10"}, {"notused", "23"}, {"helm", "37"},
      {"anyarmor", "50"}, {"expansion", "58"}, {"rune", "75"}, {"assassinclaw", "89"}, {"magicbowquiv", "90"},
      {"smallcharm", "83"}, {"mediumcharm", "84"}, {"largecharm", "85"}, {"spearsandpolearms", "105"}};
  for (const auto& [w, v] : rows) {
    ASSERT_NE(types.find(w), nullptr) << w;
    EXPECT_EQ(*types.find(w), v) << w;
  }
  EXPECT_EQ(gnip::NTIPAliasQuality().size(), 8u);
  EXPECT_EQ(*gnip::NTIPAliasQuality().find("unique"), "7");
  EXPECT_EQ(gnip::NTIPAliasClass().size(), 3u);
  EXPECT_EQ(*gnip::NTIPAliasFlag().find("eth"), *gnip::NTIPAliasFlag().find("ethereal"));
}

TEST(AliasTables, StatWords) {
  const auto& s = gnip::NTIPAliasStat();
  EXPECT_EQ(s.size(), 1245u);  // with the 40 words of older rule files
  std::set<std::string> values;
  for (const auto& [w, v] : s.rows()) values.insert(v);
  EXPECT_EQ(values.size(), 1046u);
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"strength", "0"}, {"defense", "31"}, {"armorclass", "31"}, {"enhanceddefense", "16"},
      {"enhanceddamage", "5007"}, {"sockets", "194"}, {"itemnumsockets", "194"}, {"fcr", "105"},
      {"itemindesctructible", "152"}, {"allres", "6969"}, {"resistall", "6969"}, {"allstats", "420"},
      {"skillteleport", "107,54"}, {"plusskillteleport", "97,54"}, {"skillteleportcharges", "204,54"},
      {"fireskilltab", "188,3"}, {"sorceressfireskilltab", "188,3"}, {"itemaddsorcfireskilltab", "188,3"},
      {"combatskilltab", "188,12"}, {"summoningskilltab", "188,15"}, {"necromancersummoningskilltab", "188,21"},
      {"sinskills", "83,6"}, {"itemaddpaliskills", "83,3"}, {"skillblademastery", "107,127"},
      {"skillpoisoncreeper", "107,222"}, {"skillphoenixstrike", "107,280"}, {"fanaticismaura", "151,122"},
      {"passivemasteryreplenishoncrit", "206"},
      // Words of older rule files, each the stat it means here.
      {"teleportcharges", "204,54"}, {"skillskeletalmage", "107,80"}, {"skillswordmastery", "107,127"},
      {"plusskillarticblast", "97,230"}, {"holyfreezeaura", "151,114"}, {"poisondamage", "57"},
      {"itemindestructible", "5004"}, {"amplifydamageonhit", "198,66"}, {"unused204", "205"},
      {"unused212", "213"}, {"skillbypassundead", "103"}, {"itemskillonattacklevel", "195,level"}};
  for (const auto& [w, v] : rows) {
    ASSERT_NE(s.find(w), nullptr) << w;
    EXPECT_EQ(*s.find(w), v) << w;
  }
  // Tabs 8, 9 and 21 have no class-less word; "necrosummoningskilltab" does not exist (full name only).
  EXPECT_EQ(s.find("necrosummoningskilltab"), nullptr);
  EXPECT_EQ(gnip::stat_word_of("31"), "armorclass");
}

TEST(AliasTables, UniqueAndSetData) {
  const auto& d = gnip::UniqueAndSetData();
  EXPECT_EQ(d.size(), 367u);
  auto find = [&](const std::string& base) -> const UniqueAndSetEntry* {
    for (const auto& e : d)
      if (e.base == base) return &e;
    return nullptr;
  };
  auto has = [](const std::vector<std::string>& v, const char* n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  ASSERT_TRUE(find("aegis"));
  EXPECT_TRUE(has(find("aegis")->uniques, "MEDUSASGAZE"));
  ASSERT_TRUE(find("ancientarmor"));
  EXPECT_TRUE(has(find("ancientarmor")->uniques, "SILKSOFTHEVICTOR"));
  EXPECT_TRUE(has(find("ancientarmor")->sets, "MILABREGASROBE"));
  ASSERT_TRUE(find("armet"));
  EXPECT_TRUE(has(find("armet")->uniques, "STEELSHADE"));
  EXPECT_TRUE(has(find("armet")->uniques, "DARKFEAR"));
  ASSERT_TRUE(find("avengerguard"));
  EXPECT_TRUE(has(find("avengerguard")->sets, "IMMORTALKINGSWILL"));
  ASSERT_TRUE(find("zweihander"));
  EXPECT_TRUE(has(find("zweihander")->uniques, "TODESFAELLEFLAMME"));
  // This data version lists 353 bases with uniques and 112 with sets (the older list: 351, 111).
  EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const auto& e) { return !e.uniques.empty(); }), 353);
  EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const auto& e) { return !e.sets.empty(); }), 112);
  EXPECT_EQ(gnip::find_unique_or_set_base("harlequincrest"), (std::pair<std::string, std::string>{"shako", "unique"}));
  EXPECT_EQ(gnip::find_unique_or_set_base("MilabregasRobe"), (std::pair<std::string, std::string>{"ancientarmor", "set"}));
  EXPECT_EQ(gnip::find_unique_or_set_base("nosuchitem"), (std::pair<std::string, std::string>{}));
}

TEST(StatPatterns, TellingRows) {
  const auto& pats = gnip_alias_stat_patterns();
  auto fields_of = [&](const std::string& p) -> std::vector<std::vector<std::string>> {
    for (const auto& sp : pats)
      if (sp.pattern == p) return sp.fields;
    ADD_FAILURE() << "no pattern " << p;
    return {};
  };
  using F = std::vector<std::vector<std::string>>;
  EXPECT_EQ(fields_of("{:d} to Mana"), (F{{"8", "9"}}));
  EXPECT_EQ(fields_of("{:d} to Life"), (F{{"6", "7"}}));
  EXPECT_EQ(fields_of("All Resistances {:d}"), (F{{"6969", "39", "41", "43", "45"}}));
  EXPECT_EQ(fields_of("{:d} to all Attributes"), (F{{"420", "0", "2", "3", "1"}}));
  EXPECT_EQ(fields_of("{:d} Poison Damage over {:d} Seconds"), (F{{"57", "58"}, {"59"}}));
  EXPECT_EQ(fields_of("Durability: {:d} of {:d}"), (F{{"72"}, {"73"}}));
  EXPECT_EQ(fields_of("Quantity: {:d} of {:d}"), (F{{"70"}, {"5003"}}));
  EXPECT_EQ(fields_of("Two-Hand Damage: {:d} to {:d}"), (F{{"5000"}, {"5001"}}));
  EXPECT_EQ(fields_of("Defense: {:d}"), (F{{"31"}}));
  EXPECT_EQ(fields_of("{:d} Defense"), (F{{"5006"}}));
  EXPECT_EQ(fields_of("{:d}% Enhanced Damage"), (F{{"5007"}}));
  EXPECT_EQ(fields_of("Indestructible"), (F{{"5004"}}));
  EXPECT_EQ(fields_of("Knockback"), (F{{"81"}}));
  EXPECT_EQ(fields_of("Socketed ({:d})"), (F{{"194"}}));
  EXPECT_EQ(fields_of("{:d}% to Enemy Fire Resistance"), (F{{"333"}}));
  EXPECT_EQ(fields_of("{:d}% to Enemy Poison Resistance"), (F{{"336"}}));
  EXPECT_EQ(fields_of("{:d} to Strength"), (F{{"0"}}));
  EXPECT_EQ(fields_of("Fire Resist {:d}%"), (F{{"39"}}));
  EXPECT_EQ(fields_of("{:d} to Summoning Skills (Necromancer Only)"), (F{{"188,21"}}));
  EXPECT_EQ(fields_of("{:d} to Fire Skills (Sorceress Only)"), (F{{"188,3"}}));
  EXPECT_EQ(fields_of("{:d} to Offensive Auras (Paladin Only)"), (F{{"188,10"}}));
  EXPECT_EQ(fields_of("{:d} to Combat Skills (Barbarian Only)"), (F{{"188,12"}}));
  EXPECT_EQ(fields_of("{:d} to Summoning Skills (Druid Only)"), (F{{"188,15"}}));
  EXPECT_EQ(fields_of("{:d} to Amazon Skill Levels"), (F{{"83,0"}}));
  EXPECT_EQ(fields_of("{:d} to Magic Arrow (Amazon only)"), (F{{"107,6"}}));
  EXPECT_EQ(fields_of("{:d} to Magic Arrow"), (F{{"97,6"}}));
  EXPECT_EQ(fields_of("Level {:d} Fanaticism Aura When Equipped"), (F{{"151,122"}}));
  EXPECT_EQ(fields_of("{:d}% Chance to cast level {:d} Frozen Orb on striking"), (F{{"198,64"}}));
  EXPECT_EQ(fields_of("Level {:d} Teleport ({:d}/{:d} Charges)"), (F{{"204,54"}}));
}

TEST(StatPatterns, Families) {
  const auto& pats = gnip_alias_stat_patterns();
  std::map<std::string, int> by_stat;
  for (const auto& p : pats) {
    const std::string& k = p.fields.at(0).at(0);
    auto comma = k.find(',');
    if (comma != std::string::npos) ++by_stat[k.substr(0, comma)];
  }
  EXPECT_EQ(by_stat["83"], 7);
  EXPECT_EQ(by_stat["188"], 22);
  for (const char* s : {"107", "97", "151", "195", "196", "197", "198", "199", "201", "204"}) EXPECT_EQ(by_stat[s], 210) << s;
  // The skill families make 2129 lines; the game's property list gives this data version 136 plain
  // lines (the older hand-kept list had 197), 2265 in all instead of 2326. Left out on purpose: the
  // lines "(Based on Character Level)" and "(Increases near [Day/Dusk/Night/Dawn])", whose number
  // on screen is a total, not the per-level value their stat holds.
  EXPECT_EQ(pats.size(), 2265u);
}

TEST(StatPatterns, KeyWithoutNumbers) {
  EXPECT_EQ(pattern_key("+{:d} to Life"), " TO LIFE");
  EXPECT_EQ(pattern_key("{:d}% to Enemy Fire Resistance"), "% TO ENEMY FIRE RESISTANCE");
  const auto& no_ints = gnip_alias_stat_patterns_no_ints();
  const auto& pats = gnip_alias_stat_patterns();
  auto it = no_ints.find(pattern_key("+25 to Life"));
  ASSERT_NE(it, no_ints.end());
  EXPECT_EQ(pats[it->second].pattern, "{:d} to Life");
  // "Level-Up" loses its hyphen, as every "-" does.
  EXPECT_NE(no_ints.find(pattern_key("5% Chance to cast level 3 Nova when you Level-Up")), no_ints.end());
  // Where two patterns share a key, the later one wins.
  std::vector<std::string> keys;
  for (const auto& p : pats) keys.push_back(pattern_key(p.pattern));
  for (const auto& [key, index] : no_ints)
    for (size_t i = index + 1; i < keys.size(); ++i) ASSERT_NE(keys[i], key);
}

TEST(ItemTypeData, RuleTypesOfItems) {
  const auto& d = gnip_item_type_data();
  using V = std::vector<std::string>;
  const std::vector<std::pair<const char*, V>> rows = {
      {"Cap", {"helm", "anyarmor"}},
      {"Quilted Armor", {"armor", "anyarmor"}},
      {"Buckler", {"shield", "anyshield"}},
      {"Ring", {"ring", "miscellaneous"}},
      {"Amulet", {"amulet", "miscellaneous"}},
      {"Gold", {"gold", "miscellaneous"}},
      {"Key", {"key", "miscellaneous"}},
      {"Tome of Town Portal", {"book", "miscellaneous"}},
      {"Minor Healing Potion", {"healingpotion", "potion"}},
      {"Small Charm", {"smallcharm", "charm"}},
      {"Large Charm", {"mediumcharm", "charm"}},
      {"Grand Charm", {"largecharm", "charm"}},
      {"El Rune", {"rune", "socketfiller"}},
      {"Jewel", {"jewel", "socketfiller"}},
      {"Scroll of Knowledge", {"scroll", "miscellaneous"}},
      {"Key of Terror", {"quest"}},
      {"Standard of Heroes", {"quest"}}};
  for (const auto& [name, words] : rows) {
    auto it = d.find(name);
    ASSERT_NE(it, d.end()) << name;
    EXPECT_EQ(it->second, words) << name;
  }
  // 651 display names in this data (201 + 306 + 143 items and "Demon Head" beside "Demonhead");
  // the older list had 652.
  EXPECT_EQ(d.size(), 651u);
}

}  // namespace
}  // namespace grindle
