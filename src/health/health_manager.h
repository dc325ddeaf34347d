#pragma once
// The health monitor: on its own thread, about eight passes a second while not paused, it reads
// life, mana and the mercenary's life from one capture, drinks potions (with cooldowns), gives
// potions to the mercenary, and leaves the game ("chicken") when life runs too low, when the
// mercenary is about to die, or when a game panel stays open.
//
//   HealthManager hm;
//   threads::CancellableThread t([&] { hm.start_monitor(); }, "health monitor");
//   health::set_pause_state(false);   // the bot's fight begins
//   ...
//   hm.stop_monitor();                // the loop ends after its pass
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "health/pause_flags.h"
#include "screen/frame.h"
#include "utils/clock.h"

namespace grindle::health {

class HealthManager {
 public:
  HealthManager();

  // The monitor thread's body; returns after stop_monitor() (or throws ThreadCancelled when its
  // thread is stopped).
  void start_monitor();
  void stop_monitor();

  // Called once, on the monitor thread, at the next chicken (before anything is released or
  // pressed): the owner stops the bot's thread there.
  void set_callback(std::function<void()> callback);
  [[nodiscard]] bool did_chicken() const;
  // Clears the chicken flag and pauses the monitor.
  void reset_chicken_flag();
  // The file of the last chicken's screenshot ("" when none was written).
  [[nodiscard]] std::string last_chicken_screenshot() const;

  // One pass on `frame` (what start_monitor does eight times a second); public for the
  // benchmark.
  void pass(const screen::Frame& frame);

 private:
  struct Thresholds {
    double rejuv_health, rejuv_mana, health, mana, chicken, heal_merc, heal_rejuv_merc, merc_chicken;
  };
  static Thresholds read_thresholds();
  void do_chicken(const cv::Mat& frame);

  std::atomic<bool> do_monitor_{false};
  std::atomic<bool> did_chicken_{false};
  clock::TimePoint last_rejuv_, last_health_, last_mana_, last_merc_heal_, started_;
  mutable std::mutex m_;  // the callback and the screenshot path
  std::function<void()> callback_;
  std::string last_chicken_screenshot_;
  int count_panel_detects_ = 0;
};

}  // namespace grindle::health
