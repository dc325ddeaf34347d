#pragma once
// Program start-up: output folders, logging level, start-up checks, banner, hotkey table, the
// platform back end, hotkey registration, the optional automatic start. main() only calls run().
//
// The hotkey actions are an Actions record so that the parts that implement them (game
// controller, graphic debugger, game-settings tool) plug in without touching the start-up code;
// an action that no part provides logs that it is not available in this build.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "services/services.h"

namespace grindle::entry {

// Created at start (missing ones only, parents included), in this order.
const std::vector<std::string>& output_folders();
void create_output_folders();

// "info" / "debug" set the logger's level and return true. Anything else prints
// "ERROR: Unknown logg_lvl {value}. Must be one of [info, debug]" to `out` and returns false
// (the logger keeps the level of its first use). The configuration refuses other levels already.
bool configure_logging(const std::string& logg_lvl, std::ostream& out);

// The warning lines of the encoding check for one labelled text (empty when it is fine): ASCII
// punctuation is ignored; any remaining non-ASCII character warns.
[[nodiscard]] std::optional<std::string> encoding_warning(const std::string& label, const std::string& value);
struct StartupInputs {
  std::string d2r_path;
  std::string user_name;
  std::string working_folder;
};
StartupInputs current_startup_inputs();  // d2r_path from the configuration, user and folder from the system
// Prints, for each offending text, an empty line, the warning and an empty line.
void startup_checks(const StartupInputs& inputs, std::ostream& out);

// The banner and the documentation lines (ends with an empty line).
std::string banner(const std::string& name);

struct HotkeyEntry {
  std::string setting;  // key of [advanced_options]
  std::string label;    // action label of the table
};
// In table order.
const std::vector<HotkeyEntry>& hotkey_table_entries();
// Settings in the order the hotkeys are registered.
const std::vector<std::string>& hotkey_registration_order();
// The table with rounded borders (header "hotkey", "action"), followed by two empty lines.
std::string hotkey_table(const config::Snapshot& snapshot);
// An error naming the setting and its text for the first hotkey setting that is not a valid key
// combination; no value when all are valid (empty = no key).
[[nodiscard]] std::optional<std::string> invalid_hotkey(const config::Snapshot& snapshot);

// Whole seconds to wait before an automatic start: min * 60 when both bounds are equal, else a
// uniformly random integer in [min * 60, max * 60). Throws std::invalid_argument when min > max.
[[nodiscard]] int auto_start_delay_seconds(int min_minutes, int max_minutes);
// "wait before start for hh:mm:ss"
std::string auto_start_message(int seconds);

struct Actions {
  std::function<void()> start_or_pause_bot;
  std::function<void()> start_or_stop_graphic_debugger;
  std::function<void()> restore_settings_from_backup;
  std::function<void()> backup_settings;
  std::function<void()> adjust_settings;
  std::function<void(const std::string&)> notify;  // sends a notification when they are enabled
  // Run by the exit hotkey after "Force Exit": stop window detection, give the game window back
  // its normal z-order. Installed by the program, which links the screen modules.
  std::function<void()> before_exit;
};
// The actions of this build: those without an implementation log that they are not available.
Actions default_actions();

// The exit hotkey: logs "Force Exit", runs `before_exit` (if any) and ends the process at once
// with exit code 1 (no further clean-up; the game keeps running).
[[noreturn]] void on_exit(const std::function<void()>& before_exit = {});

// The clean-up every orderly end runs (the exit key's, a stop signal's, a configuration stop's):
// release held keys and buttons, stop window detection, give the game window back its z-order.
void set_before_exit(std::function<void()> before_exit);
// SIGINT / SIGTERM: logs "Stopping: SIGINT received", runs the clean-up, flushes the log and ends
// the process with 128 + the signal number.
[[noreturn]] void on_stop_request(int signal_number);

// The one stop for a configuration fault: logs the message and "Closing in 10 seconds..", pauses
// 10 s on the clock (also when the calling thread is asked to stop meanwhile) and returns exit
// code 1 for main() to return.
int configuration_stop_code(const std::string& message);
// The same on a worker thread: after the pause runs the clean-up and ends the process with code 1.
[[noreturn]] void configuration_stop(const std::string& message);
// The platform back end lost its display: logs the message and ends the process with code 1
// without joining any thread and without touching the back end.
[[noreturn]] void connection_lost(const std::string& message);

// Chooses the platform back end from [advanced_options] platform (default "native"; "none" starts
// none) and hands it to the program's services. On failure logs one error line and returns false
// (the program goes on without hotkeys).
bool install_platform_backend(Services& services, const config::Snapshot& snapshot);

// Applies [advanced_options] time_scale (optional, default 1) to the clock.
void apply_time_scale(const config::Snapshot& snapshot);

// Registers the hotkeys through the platform back end (if any); returns how many were registered.
// The exit key acts on the hotkey thread itself; the other actions are queued to
// hotkey_actions() and run there one after another. An invalid key combination throws ConfigError.
int register_hotkeys(const config::Snapshot& snapshot, const Actions& actions);

// Start-up steps 1 to 9. Returns after an automatic start; otherwise blocks until the process ends.
// A configuration fault escapes as config::ConfigError. The output folders and the folder check
// are the base folder's (the services').
void main_steps(Services& services, const Actions& actions, std::ostream& out);

// The environment, read once: RUN_ENV=test leaves custom.ini unread.
void read_environment(const char* run_env);

// Creates the program's services over the base folder (the working folder at start), main_steps,
// then: a configuration fault -> configuration_stop_code (returns 1); on return or
// another escaped error prints the error, "Press Enter to exit ..." and waits for a line of `in`
// (returns 0).
int run(const Actions& actions, std::istream& in, std::ostream& out);

// The program: reads the environment, takes over SIGINT/SIGTERM, holds the single-instance lock of
// the working folder (log/grindle.lock; a second Grindle there prints why and returns 1), then run().
int run_program(const Actions& actions, std::istream& in, std::ostream& out);
std::string instance_lock_path();

// Blocks the calling thread until the process ends.
[[noreturn]] void block_until_exit();

}  // namespace grindle::entry
