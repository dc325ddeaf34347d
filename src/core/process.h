#pragma once
// The game as an operating-system process: is it running, end it, start it and bring it to the
// main menu, and end the program safely. Everything goes through the platform layer (process list,
// forced termination, start with an argument vector; never a command shell).
//
// The operations keep no state of their own and may be called from any thread. restart_game
// relies on the window-detection thread (it only reads its result) and on the screen side for the
// main-menu check; both come in through GameUi.
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "utils/clock.h"

namespace grindle::process {

inline constexpr const char* kGameImage = "D2R.exe";
inline constexpr const char* kErrorReporterImage = "BlizzardError.exe";
inline constexpr const char* kLauncherImage = "Battle.net.exe";
inline constexpr const char* kGameWindowTitle = "Diablo II: Resurrected";

// Upper bounds of the waits that would otherwise have none (clock time).
struct Bounds {
  clock::Duration kill_timeout = 60s;          // kill_game's loop
  clock::Duration window_wait_timeout = 120s;  // restart_game's wait for the game window
};

// What restart_game needs from the window and screen side of the program.
struct GameUi {
  std::function<void()> set_always_on_top;   // every game window topmost
  std::function<bool()> window_found;        // the window-detection thread found the window
  std::function<bool()> main_menu_visible;   // a fresh capture shows the main menu
  std::function<void(const std::string&)> send_key;  // taps a key (a cancellation point)
};
// The program's GameUi comes from the screen and menu modules (entry's program_game_ui(), held by
// the program's Services); members left empty keep their defaults (send_key: the platform
// keyboard). restart_game fails with std::logic_error while a needed member has no implementation.

// Whether a process with that image name runs (case-insensitive).
[[nodiscard]] bool process_exists(const std::string& process_name);

// The game processes that are this program's to end: those it started (restart_game notes them)
// and the one whose window it plays (titled "Diablo II: Resurrected", process D2R.exe). Another
// process that merely carries the name D2R.exe is never among them.
std::vector<std::uint32_t> own_game_pids();
void note_started_game(std::uint32_t pid);

// Force-ends the game until none of own_game_pids() is left: each round ends the game's error
// reporter, then those game processes (by process id), then waits 1 to 1.5 s. Gives up after
// bounds.kill_timeout with an error in the log. Returns whether the game is gone. With no game of
// this program running it returns at once.
[[nodiscard]] bool kill_game(const Bounds& bounds = {});

// kill_game(), then ends the program at once with `error_code`.
[[noreturn]] void safe_exit(int error_code = 0);
// Replaces how safe_exit ends the program (tests; null restores the default). A replacement that
// returns is followed by the default.
void set_exit_function(std::function<void(int)> exit_function);

// (Re)starts d2r_path + "/D2R.exe" with the launch options (split into arguments the way the game's
// own command line is; they may hold the account's password and are never logged) and brings it to
// the main menu. False when a running game cannot be ended, the game cannot be started, its window does not appear within
// bounds.window_wait_timeout, or the main menu has not shown after 5 more space taps.
[[nodiscard]] bool restart_game(const std::string& d2r_path, const std::string& launch_options, const GameUi& ui,
                  const Bounds& bounds = {});

// One forced termination of the game processes of own_game_pids() (or of every launcher process),
// errors ignored, no wait.
void close_down_d2();
void close_down_bnet_launcher();

}  // namespace grindle::process
