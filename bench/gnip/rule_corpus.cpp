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

}  // namespace grindle::gnip::bench
