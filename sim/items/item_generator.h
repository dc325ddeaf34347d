#pragma once
// Makes the simulated game's items from the game data: bases (armour, weapons, jewellery and
// charms), normal, superior and low-quality items, socketed and ethereal (grey) bases, magic items
// with the game's affix names, rares with the game's rare names, set and unique items with their
// own properties, crafted items, runewords on socketed bases, runes, gems, potions and gold.
// Property lines are written from the item data's stat-line patterns with numbers in plausible
// ranges, so a test knows every number a tooltip shows. Deterministic for a seed.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "sim/items/sim_item.h"

namespace grindle::sim::items {

class ItemGenerator {
 public:
  explicit ItemGenerator(std::uint64_t seed);
  ~ItemGenerator();
  ItemGenerator(const ItemGenerator&) = delete;
  ItemGenerator& operator=(const ItemGenerator&) = delete;

  // An item of a kind drawn by the game-like mix (many plain and magic items, fewer uniques).
  Item next();
  // An item of this kind on a random fitting base.
  Item make(Kind kind);
  // An item of this kind on the base with this item-data key word ("shako", "cap", "ring");
  // for runes, gems and potions the key names the item itself ("elrune", "chippedruby").
  // Throws std::invalid_argument for a key the game data lacks or a kind that does not fit it.
  Item make(Kind kind, const std::string& key);
  Item gold(long amount);
  // A unique or set item by its record's key word ("harlequincrest", "talrashasadjudication").
  Item named(Kind kind, const std::string& record_key);
  // A runeword by the game's name ("Spirit") on a base with this key word.
  Item runeword(const std::string& name, const std::string& base_key);

  // Chance (0..1) that a magic, rare, set, unique or crafted item is identified.
  void set_identified_chance(double p) { identified_chance_ = p; }

  std::mt19937_64& rng() { return rng_; }

 private:
  struct Data;
  const Data& data() const;
  void finish(Item& item);
  std::mt19937_64 rng_;
  double identified_chance_ = 0.5;
};

// The game data folder the generator reads its affix and rare names from (the build's copy of
// the game's data tables by default).
void set_d2data_dir(const std::string& dir);

}  // namespace grindle::sim::items
