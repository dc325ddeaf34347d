#pragma once
// The simulated game as a process: what starting "D2R.exe" does on the simulated desktop.
//
// Starting the game's executable creates the process "D2R.exe" at once and its window
// "Diablo II: Resurrected" with the game in it. The game first shows a black start-up screen for
// `startup_delay` seconds, then the intro, which a space tap skips (it also ends by itself after
// `intro_seconds`), then the menu screen. Killing the process closes its window. A scenario can
// make the error reporter ("BlizzardError.exe") appear, make the window never appear, or make
// starts from any folder but the install folder fail, as on a machine without the game there.
#include <optional>
#include <string>

#include "platform/platform.h"
#include "sim/core/desktop.h"
#include "sim/core/game.h"

namespace grindle::sim {

inline constexpr const char* kStartupScreen = "d2r_startup";
inline constexpr const char* kIntroScreen = "d2r_intro";
inline constexpr const char* kErrorReporterImage = "BlizzardError.exe";

struct GameProcessScenario {
  double startup_delay = 3.0;              // clock seconds of black screen before the intro
  double intro_seconds = 30.0;             // the intro ends by itself after this long
  std::string menu_screen = "hero_selection";  // where the intro leads (test_card when unknown)
  std::optional<std::string> install_dir;  // set: only <install_dir>/D2R.exe starts
  bool window_never_appears = false;       // the process runs but shows no window
  bool error_reporter = false;             // the error reporter starts along with the game
  platform::Point client_origin{320, 180};
};

// What the start-up and intro screens read (kept in the game's state).
struct GameProcessState {
  double startup_delay = 3.0;
  double intro_seconds = 30.0;
  std::string menu_screen;
  double elapsed = 0;  // on the current start-up or intro screen
};

// Registers "D2R.exe" on `desktop` with this behaviour (replacing any earlier registration).
// `options.start_screen` is ignored: a started game always begins with the start-up screen.
void register_game_process(Desktop& desktop, GameOptions options, GameProcessScenario scenario = {});

// Makes the error reporter appear now (as when the game crashed).
std::uint32_t raise_error_reporter(Desktop& desktop);

// The running game's Game, when its window exists.
std::shared_ptr<Game> running_game(Desktop& desktop);

}  // namespace grindle::sim
