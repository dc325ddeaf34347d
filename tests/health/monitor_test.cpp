// The health monitor end to end against the simulated game in virtual time: potions drunk when
// damage crosses the thresholds (once per cooldown), the chicken in time when a hit is deadly,
// the mercenary's potions and chicken, the open-panel chicken, and nothing at all while paused.
// Outcomes come from the simulated game: its life, its belt, its screen and the input it got.
#include <gtest/gtest.h>

#include <filesystem>

#include "health/health_manager.h"
#include "health_env.h"
#include "sim/core/game.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/vitals.h"
#include "sim/testing/session.h"
#include "utils/clock.h"
#include "utils/threads.h"

namespace sim = grindle::sim;
namespace health = grindle::health;
namespace gclock = grindle::clock;
using namespace std::chrono_literals;
using Kind = sim::InputEvent::Kind;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ForgedWorkdir);

const std::string H = "GREATER_HEALING_POTION", M = "GREATER_MANA_POTION", R = "REJUV_POTION";

// The simulated game in town with a full belt (rejuvenation, health, health, mana: the example
// configuration's columns) and the monitor running on its own thread.
class Monitor : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<sim::testing::Session>(sim::testing::SessionOptions{.screen = "in_game", .record_frames = 400});
    sim::set_belt(game(), 4, {{{R, R, R, R}, {H, H, H, H}, {H, H, H, H}, {M, M, M, M}}});
    monitor = std::make_unique<health::HealthManager>();
    thread = grindle::threads::CancellableThread([this] { monitor->start_monitor(); }, "health monitor");
  }
  void TearDown() override {
    health::set_pause_state(true);
    monitor->stop_monitor();
    thread.join();
    if (HasFailure()) session->save_recording("failure_frames_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    session.reset();
  }
  sim::Game& game() { return session->game(); }
  double now() const { return gclock::to_seconds(gclock::now()); }
  // Times of the key presses of `key`, without / with shift held.
  std::vector<double> presses(const std::string& key, bool with_shift = false) const {
    std::vector<double> t;
    bool shift = false;
    for (const auto& e : session->events()) {
      if (e.key == "left shift" || e.key == "shift") shift = e.kind == Kind::key_down;
      if (e.kind == Kind::key_down && e.key == key && shift == with_shift) t.push_back(e.time);
    }
    return t;
  }

  std::unique_ptr<sim::testing::Session> session;
  std::unique_ptr<health::HealthManager> monitor;
  grindle::threads::CancellableThread thread;
};

TEST_F(Monitor, DamageOverTimeIsHealedByPotionsOncePerCooldown) {
  health::set_pause_state(false);
  session->advance(10s);  // the potion cooldowns count from the monitor's creation
  const double start = now();
  sim::set_damage_over_time(game(), 0.05);  // life 0.6 (the potion threshold) after 8 s
  session->advance(60s);
  EXPECT_FALSE(sim::dead(game()));
  EXPECT_FALSE(monitor->did_chicken());
  EXPECT_EQ(game().screen_name(), "in_game");
  std::vector<double> health_potions = presses("2");
  for (double t : presses("3")) health_potions.push_back(t);
  std::sort(health_potions.begin(), health_potions.end());
  ASSERT_GE(health_potions.size(), 4u);
  EXPECT_GE(health_potions.front() - start, 8.0 - 0.01);
  EXPECT_LE(health_potions.front() - start, 8.0 + 0.3);  // within a few passes of crossing 0.6
  for (std::size_t i = 1; i < health_potions.size(); ++i)
    EXPECT_GE(health_potions[i] - health_potions[i - 1], 9.0) << "health potion " << i;
  // Only healing (and, near the bottom, rejuvenation) potions: mana stayed full.
  for (const std::string& k : sim::potions_drunk(game())) EXPECT_NE(k, M);
  EXPECT_TRUE(presses("4").empty());
  EXPECT_EQ(sim::potions_left(game(), H), 8 - static_cast<int>(health_potions.size()));
}

TEST_F(Monitor, LowManaDrinksAManaPotionAndLowLifeARejuvenationFirst) {
  health::set_pause_state(false);
  session->advance(10s);  // past the cooldowns, which count from the monitor's creation
  sim::set_life(game(), 0.2, 0.2);  // life at or below the rejuvenation threshold, mana low too
  session->advance(1s);
  // A rejuvenation potion (life at or below 0.3) in that pass: no health, no mana potion then.
  ASSERT_FALSE(sim::potions_drunk(game()).empty());
  EXPECT_EQ(sim::potions_drunk(game()).front(), R);
  sim::set_life(game(), 1.0, 0.25);
  session->advance(3s);
  const auto drunk = sim::potions_drunk(game());
  EXPECT_EQ(std::count(drunk.begin(), drunk.end(), M), 1);
  EXPECT_GT(sim::mana(game()), 0.5);
}

TEST_F(Monitor, ADeadlyHitLeavesTheGameWithin250ms) {
  sim::set_belt(game(), 4, {});  // nothing to drink
  int callbacks = 0;
  monitor->set_callback([&] { ++callbacks; });
  health::set_pause_state(false);
  session->advance(7s);  // past the first 6 s, in which the monitor never chickens
  const double hit_at = now();
  sim::hit(game(), 0.8);  // life 0.2, below chicken (0.25)
  session->advance(3s);
  EXPECT_TRUE(monitor->did_chicken());
  EXPECT_TRUE(health::get_pause_state());
  EXPECT_NE(game().screen_name(), "in_game");
  EXPECT_FALSE(sim::dead(game()));
  EXPECT_EQ(callbacks, 1);
  // The first frame captured after the hit showed the low life; the click on "save and exit"
  // followed within 250 ms of it.
  double frame_at = -1;
  for (const auto& f : session->desktop().recorded_frames())
    if (f.time >= hit_at) {
      frame_at = f.time;
      break;
    }
  ASSERT_GE(frame_at, 0);
  double click_at = -1;
  for (const auto& e : session->events())
    if (e.kind == Kind::button_down && e.time >= hit_at) {
      click_at = e.time;
      break;
    }
  ASSERT_GE(click_at, 0);
  EXPECT_LE(click_at - frame_at, 0.25);
  EXPECT_LE(frame_at - hit_at, 0.12 + 1e-6);
  const std::string shot = monitor->last_chicken_screenshot();
  EXPECT_FALSE(shot.empty());
  EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
  // Chickened: from now on the monitor does nothing until it is reset.
  session->clear_events();
  session->advance(5s);
  EXPECT_TRUE(session->events().empty());
}

TEST_F(Monitor, APotionOffCooldownComesBeforeTheChickenThenTheChickenFollows) {
  sim::set_belt(game(), 4, {{{}, {H}, {}, {}}});  // one healing potion, no rejuvenation
  health::set_pause_state(false);
  session->advance(10s);  // the health potion is off cooldown
  const double hit_at = now();
  sim::hit(game(), 0.8);  // life 0.2: below the potion threshold and below chicken
  session->advance(2s);
  // The pass that saw it drank the potion and did not chicken; the potion heals too slowly to
  // lift life above chicken before the next pass, which chickens (the potion is on cooldown).
  EXPECT_EQ(sim::potions_drunk(game()), (std::vector<std::string>{H}));
  EXPECT_TRUE(monitor->did_chicken());
  EXPECT_NE(game().screen_name(), "in_game");
  const auto drink = presses("2");
  ASSERT_EQ(drink.size(), 1u);
  double click_at = -1;
  for (const auto& e : session->events())
    if (e.kind == Kind::button_down && e.time >= hit_at) {
      click_at = e.time;
      break;
    }
  ASSERT_GE(click_at, 0);
  // The game menu was opened by a later pass, at least one pass length after the potion.
  const auto menu = presses("esc");
  ASSERT_FALSE(menu.empty());
  EXPECT_GE(menu.front() - drink[0], 0.1) << menu.front() << " " << drink[0];
  EXPECT_LE(click_at - hit_at, 0.12 * 2 + 0.25);
}

TEST_F(Monitor, NoChickenInTheFirstSixSeconds) {
  sim::set_belt(game(), 4, {});
  health::set_pause_state(false);
  sim::set_life(game(), 0.2);
  session->advance(5s);
  EXPECT_FALSE(monitor->did_chicken());
  EXPECT_EQ(game().screen_name(), "in_game");
  session->advance(2s);
  EXPECT_TRUE(monitor->did_chicken());
}

TEST_F(Monitor, PausedMeansNoActionAtAll) {
  session->clear_events();
  sim::set_life(game(), 0.1, 0.05, 0.1);
  game().with_state([](sim::State& s) { return s.get<sim::InGameView>().inventory_open = true; });
  session->advance(20s);
  EXPECT_TRUE(session->events().empty());
  EXPECT_EQ(sim::potions_left(game()), 16);
  EXPECT_EQ(game().screen_name(), "in_game");
  EXPECT_FALSE(monitor->did_chicken());
}

TEST_F(Monitor, AnOpenPanelIsClosedThenChickensTheSecondTime) {
  health::set_pause_state(false);
  auto open_inventory = [this] {
    game().with_state([](sim::State& s) { return s.get<sim::InGameView>().inventory_open = true; });
  };
  open_inventory();
  session->advance(2s);
  EXPECT_FALSE(game().with_state([](sim::State& s) { return s.get<sim::InGameView>().inventory_open; }));
  EXPECT_FALSE(monitor->did_chicken());
  // The panel check paused: the panel stays open and nothing happens.
  health::set_panel_check_paused(true);
  open_inventory();
  session->advance(2s);
  EXPECT_TRUE(game().with_state([](sim::State& s) { return s.get<sim::InGameView>().inventory_open; }));
  EXPECT_FALSE(monitor->did_chicken());
  health::set_panel_check_paused(false);
  const double seen = now();
  session->advance(2s);
  EXPECT_TRUE(monitor->did_chicken());
  EXPECT_NE(game().screen_name(), "in_game");
  // The panel is closed before the game menu is opened, so leaving takes no menu timeout.
  double click_at = -1;
  for (const auto& e : session->events())
    if (e.kind == Kind::button_down && e.time >= seen) {
      click_at = e.time;
      break;
    }
  ASSERT_GE(click_at, 0);
  EXPECT_LE(click_at - seen, 0.5);
}

class MercMonitor : public Monitor {
 protected:
  void SetUp() override {
    cfg = std::make_unique<grindle::testing::EditedConfig>(
        std::map<std::string, std::string>{{"params.ini:merc_chicken", "0.3"}});
    Monitor::SetUp();
  }
  void TearDown() override {
    Monitor::TearDown();
    cfg.reset();
  }
  std::unique_ptr<grindle::testing::EditedConfig> cfg;
};

TEST_F(MercMonitor, TheMercenaryGetsPotionsAndAChickenAsConfigured) {
  health::set_pause_state(false);
  session->advance(11s);  // past the mercenary's potion delay since the start
  sim::set_life(game(), 1.0, 1.0, 0.45);  // below heal_merc (0.5): a healing potion, shift + key
  session->advance(1s);
  ASSERT_EQ(sim::potions_given(game()), (std::vector<std::string>{H}));
  EXPECT_EQ(presses("2", true).size(), 1u);
  EXPECT_GT(sim::merc_life(game()), 0.45);
  EXPECT_FALSE(monitor->did_chicken());
  sim::hit_merc(game(), 0.35);  // below merc_chicken (0.3)
  session->advance(1s);
  EXPECT_TRUE(monitor->did_chicken());
  EXPECT_NE(game().screen_name(), "in_game");
  EXPECT_TRUE(sim::merc_alive(game()));
}

}  // namespace
