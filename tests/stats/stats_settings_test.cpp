// What the statistics take from the configuration.
#include <gtest/gtest.h>

#include "config_fixture.h"
#include "core/stats/game_stats.h"
#include "utils/version.h"

namespace grindle::game_stats {
namespace {

class StatsSettings : public testing::ConfigFolder {};

TEST_F(StatsSettings, StatusCountIsOffWhenEmptyAndTheVersionIsTheProgramsOwn) {
  struct Case {
    const char* count;
    const char* chicken;
    int expected_count;
    bool expected_chicken;
  };
  for (const Case& c : {Case{"", "1", 0, true}, Case{"5", "0", 5, false}, Case{"1", "1", 1, true}}) {
    set("params.ini", "general", "discord_status_count", c.count);
    set("params.ini", "general", "discord_log_chicken", c.chicken);
    const Settings s = settings_from_config(*load());
    EXPECT_EQ(s.discord_status_count, c.expected_count) << c.count;
    EXPECT_EQ(s.discord_log_chicken, c.expected_chicken) << c.chicken;
    EXPECT_EQ(s.version, kVersion);
    EXPECT_EQ(s.stats_dir, "log/stats");
  }
}

}  // namespace
}  // namespace grindle::game_stats
