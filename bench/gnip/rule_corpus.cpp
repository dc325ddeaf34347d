#include "rule_corpus.h"

#include "gnip/aliases.h"
#include "item_data/item_data.h"

#include <random>

namespace grindle::gnip::bench {

std::vector<std::string> real_world_rules(size_t count) {
  std::mt19937 rng(2024);
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  std::vector<std::string> bases, uniques;
  for (const auto* t : {&item_data::item_armor(), &item_data::item_weapons()})
    for (const auto& [k, r] : *t) bases.push_back(k);
  for (const auto& e : UniqueAndSetData())
    for (const auto& u : e.uniques) uniques.push_back(u);
  const std::vector<std::string> jewellery = {"ring", "amulet", "smallcharm", "grandcharm", "jewel", "circlet"};
  const std::vector<std::string> stats = {"fcr", "strength", "dexterity", "maxhp", "maxmana", "fireresist",
                                          "lightresist", "coldresist", "poisonresist", "tohit", "ias", "frw",
                                          "fhr", "enhanceddefense", "enhanceddamage", "sorceressskills",
                                          "lightningskilltab", "fireskilltab", "itemmagicbonus", "lifeleech"};
  const std::vector<std::string> types = {"ring", "amulet", "helm", "armor", "shield", "boots", "gloves", "belt",
                                          "circlet", "polearm", "sword", "axe", "bow", "staff", "wand", "orb"};
  std::vector<std::string> rules;
  while (rules.size() < count) {
    std::string r;
    switch (rng() % 8) {
      case 0:
        r = "[idname] == " + pick(uniques);
        for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        break;
      case 1:
        r = "[name] == " + pick(bases) + " && [quality] == unique # [enhanceddefense] >= " + std::to_string(rng() % 200);
        break;
      case 2:
        r = "[name] == " + pick(bases) + " && [quality] <= superior && [flag] == ethereal # [sockets] == " +
            std::to_string(rng() % 7);
        break;
      case 3:
        r = "[type] == " + pick(types) + " && [quality] == rare # [" + pick(stats) + "] >= " +
            std::to_string(rng() % 40) + " && [" + pick(stats) + "] + [" + pick(stats) + "] >= " +
            std::to_string(rng() % 60);
        break;
      case 4:
        r = "[name] == " + pick(jewellery) + " && [quality] == magic # [" + pick(stats) + "] >= " +
            std::to_string(rng() % 30) + " && ([" + pick(stats) + "] >= " + std::to_string(rng() % 30) + " || [" +
            pick(stats) + "] >= " + std::to_string(rng() % 30) + ")";
        break;
      case 5:
        r = "[name] == " + pick(bases) + " && [quality] == normal && [flag] != ethereal # [sockets] == " +
            std::to_string(rng() % 7) + " // base for a runeword";
        break;
      case 6:
        r = "[type] == " + pick(types) + " && [quality] >= magic && [class] == elite # [" + pick(stats) + "] >= " +
            std::to_string(rng() % 50);
        break;
      default:
        r = "([name] == " + pick(bases) + " || [name] == " + pick(bases) + ") && [quality] == set";
        break;
    }
    rules.push_back(r);
  }
  return rules;
}

std::vector<std::string> real_world_items(size_t count) {
  std::mt19937 rng(2025);
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  std::vector<std::string> bases, uniques;
  for (const auto* t : {&item_data::item_armor(), &item_data::item_weapons()})
    for (const auto& [k, r] : *t) bases.push_back(k);
  for (const auto& e : UniqueAndSetData())
    for (const auto& u : e.uniques) uniques.push_back(u);
  const std::vector<std::string> jewellery = {"ring", "amulet", "smallcharm", "grandcharm", "jewel"};
  const std::vector<std::string> qualities = {"normal", "superior", "magic", "rare", "set", "unique"};
  const std::vector<std::string> colors = {"white", "gray", "blue", "yellow", "gold", "green"};
  const std::vector<std::string> stats = {"fcr", "strength", "dexterity", "maxhp", "maxmana", "fireresist",
                                          "lightresist", "sockets", "enhanceddefense", "sorceressskills", "ias"};
  std::vector<std::string> items;
  items.reserve(count);
  while (items.size() < count) {
    std::string j = "{\"NTIPAliasClassID\":\"" + (rng() % 3 == 0 ? pick(jewellery) : pick(bases)) +
                    "\",\"NTIPAliasQuality\":\"" + pick(qualities) + "\",\"color\":\"" + pick(colors) +
                    "\",\"NTIPAliasFlag\":{\"identified\":" + (rng() % 2 ? "true" : "false") +
                    ",\"ethereal\":" + (rng() % 5 ? "false" : "true") + "}";
    if (rng() % 4 == 0) j += ",\"NTIPAliasIdName\":\"" + pick(uniques) + "\"";
    j += ",\"NTIPAliasStat\":{";
    const size_t n = rng() % 5;
    for (size_t i = 0; i < n; ++i) j += (i ? "," : "") + std::string("\"") + pick(stats) + "\":" + std::to_string(rng() % 40);
    j += "}}";
    items.push_back(std::move(j));
  }
  return items;
}

}  // namespace grindle::gnip::bench
