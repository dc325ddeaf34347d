#pragma once
// The game's character experience table, levels 1 to 99 (generated at build time from the game
// data in data/d2data/experience.json). Totals pass 2^31, so every value is 64-bit.
#include <cstdint>
#include <optional>
#include <vector>

namespace grindle::game_stats {

struct LevelRecord {
  int lvl = 0;                             // character level
  std::int64_t exp = 0;                    // total experience at which the level begins
  std::optional<std::int64_t> xp_to_next;  // experience from this level to the next; none at 99
  friend bool operator==(const LevelRecord&, const LevelRecord&) = default;
};

inline constexpr int kMaxLevel = 99;

// The 99 records, level 1 first.
const std::vector<LevelRecord>& levels();

// The record under `key`: a level number (1 to 99) or the `exp` value at which a level begins (0
// for level 1). Any other key gives {0, 0, 0}.
const LevelRecord& get_level(std::int64_t key);

}  // namespace grindle::game_stats
