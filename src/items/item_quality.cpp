#include "items/item_quality.h"

#include <algorithm>
#include <cctype>

#include "utils/text.h"

namespace grindle::d2r_image {

const char* to_text(ItemQuality q) {
  switch (q) {
    case ItemQuality::Gray: return "gray";
    case ItemQuality::Normal: return "normal";
    case ItemQuality::Magic: return "magic";
    case ItemQuality::Rare: return "rare";
    case ItemQuality::Set: return "set";
    case ItemQuality::Unique: return "unique";
    case ItemQuality::Crafted: return "crafted";
    case ItemQuality::Rune: return "rune";
    case ItemQuality::Runeword: return "runeword";
    case ItemQuality::Orange: return "orange";
    case ItemQuality::Superior: return "superior";
    case ItemQuality::LowQuality: return "lowquality";
  }
  return "normal";
}

std::optional<ItemQuality> quality_from_text(std::string_view text) {
  for (ItemQuality q : kItemQualities)
    if (text == to_text(q)) return q;
  return std::nullopt;
}

const char* to_text(ItemQualityKeyword k) {
  switch (k) {
    case ItemQualityKeyword::LowQuality: return "LOW QUALITY";
    case ItemQualityKeyword::Cracked: return "CRACKED";
    case ItemQualityKeyword::Crude: return "CRUDE";
    case ItemQualityKeyword::Damaged: return "DAMAGED";
    case ItemQualityKeyword::Superior: return "SUPERIOR";
  }
  return "SUPERIOR";
}

const std::map<std::string, int, std::less<>>& NTIP_ALIAS_QUALITY_MAP() {
  static const std::map<std::string, int, std::less<>> m{
      {"LOW QUALITY", 1}, {"CRUDE", 1},  {"CRACKED", 1}, {"DAMAGED", 1}, {"lowquality", 1},
      {"gray", 2},        {"normal", 2}, {"superior", 3}, {"SUPERIOR", 3}, {"magic", 4},
      {"set", 5},         {"rare", 6},   {"unique", 7},   {"crafted", 8},  {"runeword", 9},
      {"rune", 10}};
  return m;
}

std::optional<int> ntip_alias_quality(std::string_view quality_text) {
  const auto& m = NTIP_ALIAS_QUALITY_MAP();
  auto it = m.find(quality_text);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

const std::array<std::string_view, 85>& runeword_names() {
  static const std::array<std::string_view, 85> names{
      "ANCIENTS'PLEDGE", "BEAST",        "BLACK",         "BONE",          "BRAMBLE",      "BRAND",
      "BREATHOFTHEDYING", "CALLTOARMS",  "CHAINSOFHONOR", "CHAOS",         "CRESCENTMOON", "DEATH",
      "DELIRIUM",        "DESTRUCTION",  "DOOM",          "DRAGON",        "DREAM",        "DURESS",
      "EDGE",            "ENIGMA",       "ENLIGHTENMENT", "ETERNITY",      "EXILE",        "FAITH",
      "FAMINE",          "FLICKERINGFLAME", "FORTITUDE",  "FURY",          "GLOOM",        "GRIEF",
      "HANDOFJUSTICE",   "HARMONY",      "HEARTOFTHEOAK", "HOLYTHUNDER",   "HONOR",        "ICE",
      "INFINITY",        "INSIGHT",      "KING'SGRACE",   "KINGSLAYER",    "LASTWISH",     "LAWBRINGER",
      "LEAF",            "LIONHEART",    "LORE",          "MALICE",        "MELODY",       "MEMORY",
      "MIST",            "MYTH",         "NADIR",         "OATH",          "OBEDIENCE",    "OBSESSION",
      "PASSION",         "PATTERN",      "PEACE",         "PHOENIX",       "PLAGUE",       "PRIDE",
      "PRINCIPLE",       "PRUDENCE",     "RADIANCE",      "RAIN",          "RHYME",        "RIFT",
      "SANCTUARY",       "SILENCE",      "SMOKE",         "SPIRIT",        "SPLENDOR",     "STEALTH",
      "STEEL",           "STONE",        "STRENGTH",      "TREACHERY",     "UNBENDINGWILL", "VENOM",
      "VOICEOFREASON",   "WEALTH",       "WHITE",         "WIND",          "WISDOM",       "WRATH",
      "ZEPHYR"};
  return names;
}

bool is_runeword(std::string_view text_without_blanks) {
  const auto& n = runeword_names();
  return std::find(n.begin(), n.end(), text_without_blanks) != n.end();
}

std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

}  // namespace grindle::d2r_image
