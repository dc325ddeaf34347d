// Life, mana and the mercenary's life read from captures of the simulated game (its noise, blur
// and brightness jitter) within 2 % of the values the game holds.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "health/readings.h"
#include "health_env.h"
#include "screen/screen.h"
#include "sim/screens/vitals.h"
#include "sim/testing/session.h"

namespace sim = grindle::sim;
namespace health = grindle::health;
using namespace std::chrono_literals;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ForgedWorkdir);

TEST(Readings, WithinTwoPercentOnCaptures) {
  sim::testing::Session s({.screen = "in_game"});
  const double values[] = {0.0, 0.05, 0.3, 0.5, 0.8, 1.0};
  for (const bool poisoned : {false, true}) {
    sim::set_poisoned(s.game(), poisoned);
    for (int i = 0; i < 6; ++i) {
      // Life, mana and the mercenary at different values, so that a reading of the wrong place fails.
      const double life = values[i], mana = values[5 - i], merc = values[(i + 2) % 6];
      sim::set_life(s.game(), life, mana, merc);
      s.advance(50ms);  // another frame: other noise and jitter
      const cv::Mat img = grindle::screen::grab(true);
      const std::string what = fmt::format("life {} mana {} merc {} poisoned {}", life, mana, merc, poisoned);
      EXPECT_NEAR(health::get_health(img), life, 0.02) << what;
      EXPECT_NEAR(health::get_mana(img), mana, 0.02) << what;
      EXPECT_NEAR(health::get_merc_health(img), merc, 0.02) << what;
    }
  }
}

TEST(Readings, EveryFillLevelOfTheGlobesAndTheBar) {
  // Levels between the table's values: the drawn level and the reading never part by 2 %.
  sim::testing::Session s({.screen = "in_game"});
  for (int p = 0; p <= 100; p += 7) {
    const double v = p / 100.0;
    sim::set_life(s.game(), v, 1.0 - v, v);
    s.advance(50ms);
    const cv::Mat img = grindle::screen::grab(true);
    EXPECT_NEAR(health::get_health(img), v, 0.02) << p;
    EXPECT_NEAR(health::get_mana(img), 1.0 - v, 0.02) << p;
    EXPECT_NEAR(health::get_merc_health(img), v, 0.02) << p;
  }
}

TEST(Readings, AnEmptyImageReadsZero) {
  EXPECT_EQ(health::get_health(cv::Mat()), 0.0);
  EXPECT_EQ(health::get_mana(cv::Mat()), 0.0);
  EXPECT_EQ(health::get_merc_health(cv::Mat()), 0.0);
}

}  // namespace
