#pragma once
// Test fixture for tests that run bot code against the simulated game:
//
//   grindle::sim::testing::Session s({.screen = "hero_selection"});
//   ... bot code (it captures and sends input through the platform) ...
//   EXPECT_EQ(s.game().screen_name(), "in_game");
//   EXPECT_TRUE(s.saw_key_down("esc"));
//
// A Session is the test's own Services: the clock's virtual mode (unless told not to), the `sim`
// back end over a fresh desktop with the game running, a fresh screen (by default it finds the
// game window once, so conversions to the monitor frame work at once) and the template store of
// the base folder. It also seeds the program's random numbers. The destructor puts back whatever
// was in use before.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "services/services.h"
#include "sim/core/desktop.h"
#include "sim/core/game.h"
#include "utils/clock.h"

namespace grindle::sim::testing {

struct SessionOptions {
  std::string screen = "test_card";
  std::uint64_t seed = 1;
  Realism realism;                                  // defaults: jitter, noise, blur
  platform::Rect desktop{0, 0, 1920, 1080};
  platform::Point window_origin{320, 180};          // client area of the game window
  bool start_game = true;                           // false: the desktop has no game yet
  bool virtual_clock = true;
  std::filesystem::path base_folder;               // empty: the base folder in use now
  bool detect_window = true;                        // run one window detection at the start
  // The program's left-click guard (needs config/ and the INVENTORY_GOLD_BTN template); off by
  // default so tests without a configuration can click anywhere.
  bool click_guard = false;
  // Keep the last N captures (the frame recorder); save them with save_recording() when a test
  // fails: if (HasFailure()) s.save_recording("failure_frames");
  std::size_t record_frames = 0;
};

class Session {
 public:
  explicit Session(SessionOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Services& services() { return *services_; }
  platform::Backend& backend() { return services_->backend(); }
  Desktop& desktop() { return *desktop_; }
  std::shared_ptr<Desktop> desktop_ptr() { return desktop_; }
  // The running game (throws std::logic_error when none runs).
  Game& game();
  bool has_game() const;
  platform::WindowHandle window() const { return running_.window; }
  const SessionOptions& options() const { return options_; }

  // Starts the game if none runs (as starting D2R.exe would).
  Game& start_game();
  // Moves the game window's client area.
  void move_window(platform::Point client_origin);

  // Advances the clock (virtual: instantly; other threads run as they would).
  void advance(clock::Duration d);

  // Recorded input.
  std::vector<InputEvent> events() const { return desktop_->events(); }
  std::vector<InputEvent> events_of(InputEvent::Kind kind) const;
  bool saw_key_down(const std::string& key) const;
  void clear_events() { desktop_->clear_events(); }

  // Fires a registered global hotkey and waits until its action returned.
  bool fire_hotkey(const std::string& combination, bool wait = true);

  // Writes the recorded frames and the input events into `folder`; returns the files.
  std::vector<std::string> save_recording(const std::string& folder) const { return desktop_->save_recording(folder); }

  // The client-area origin in desktop pixels.
  platform::Point client_origin() const;

 private:
  SessionOptions options_;
  std::unique_ptr<Services> services_;
  std::shared_ptr<Desktop> desktop_;
  RunningGame running_;
};

}  // namespace grindle::sim::testing
