#include "core/stats/experience.h"

#include <array>
#include <unordered_map>

namespace grindle::game_stats {

// kExperienceTotals[n]: the experience at which level n + 1 begins (generated file).
extern const std::array<std::int64_t, kMaxLevel> kExperienceTotals;

const std::vector<LevelRecord>& levels() {
  static const std::vector<LevelRecord> table = [] {
    std::vector<LevelRecord> t;
    for (int i = 0; i < kMaxLevel; ++i) {
      LevelRecord r{i + 1, kExperienceTotals[i], std::nullopt};
      if (i + 1 < kMaxLevel) r.xp_to_next = kExperienceTotals[i + 1] - kExperienceTotals[i];
      t.push_back(r);
    }
    return t;
  }();
  return table;
}

const LevelRecord& get_level(std::int64_t key) {
  static const LevelRecord unknown{0, 0, 0};
  static const std::unordered_map<std::int64_t, const LevelRecord*> by_key = [] {
    std::unordered_map<std::int64_t, const LevelRecord*> m;
    for (const auto& r : levels()) {
      m.emplace(r.lvl, &r);
      m.emplace(r.exp, &r);
    }
    return m;
  }();
  const auto it = by_key.find(key);
  return it == by_key.end() ? unknown : *it->second;
}

}  // namespace grindle::game_stats
