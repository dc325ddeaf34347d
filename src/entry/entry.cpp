#include "entry/entry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <map>
#include <iostream>
#include <mutex>
#include <stdexcept>

#include "entry/action_runner.h"
#include "entry/process_ui.h"
#include "core/config_convert.h"
#include "core/process.h"
#include "core/ini.h"
#include "services/services.h"
#include "utils/logger.h"
#include "utils/version.h"
#include "messages/message_queue.h"
#include "platform/factory/factory.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/process_guard.h"
#include "utils/clock.h"
#include "utils/console_table.h"
#include "utils/misc.h"
#include "utils/paths.h"
#include "utils/random.h"
#include "utils/threads.h"

namespace grindle::entry {
namespace {
namespace fs = std::filesystem;
constexpr const char* kDocumentation = "README.md (in the program's folder)";
}  // namespace

const std::vector<std::string>& output_folders() {
  static const std::vector<std::string> folders = {
      "log", "log/stats", "log/screenshots", "log/screenshots/info", "log/screenshots/items",
      "log/screenshots/pickit", "log/screenshots/generated"};
  return folders;
}

void create_output_folders() {
  for (const auto& f : output_folders()) {
    std::error_code ec;
    fs::create_directories(paths::resolve(f), ec);
  }
}

bool configure_logging(const std::string& logg_lvl, std::ostream& out) {
  if (logg_lvl == "info") {
    logger::init(logger::Level::info);
    return true;
  }
  if (logg_lvl == "debug") {
    logger::init(logger::Level::debug);
    return true;
  }
  out << "ERROR: Unknown logg_lvl " << logg_lvl << ". Must be one of [info, debug]" << std::endl;
  return false;
}

std::optional<std::string> encoding_warning(const std::string& label, const std::string& value) {
  std::string rest;
  for (char c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::ispunct(u)) continue;
    rest.push_back(c);
  }
  // Any byte outside ASCII: a UTF-8 character of more than one byte, or a byte of a legacy code
  // page (what narrow strings carry on Windows), which is not valid UTF-8 at all.
  const bool ascii = std::all_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::nullopt;
  return fmt::format("!! WARNING: {} ({}) contains incompatible characters. This could result in Grindle encoding errors.",
                     label, value);
}

StartupInputs current_startup_inputs() {
  StartupInputs in;
  const auto snap = config::current();
  if (snap->general.count("d2r_path")) in.d2r_path = snap->text(snap->general, "d2r_path");
  for (const char* var : {"USERNAME", "USER", "LOGNAME"}) {
    if (const char* v = std::getenv(var); v != nullptr && *v) {
      in.user_name = v;
      break;
    }
  }
  // As UTF-8: the narrow form of a path can fail to convert on Windows for exactly the folders
  // this check is meant to warn about.
  const auto folder = paths::base_folder().u8string();
  in.working_folder.assign(folder.begin(), folder.end());
  return in;
}

void startup_checks(const StartupInputs& inputs, std::ostream& out) {
  const std::pair<const char*, const std::string*> checks[] = {
      {"D2R path", &inputs.d2r_path}, {"Windows username", &inputs.user_name}, {"Grindle path", &inputs.working_folder}};
  for (const auto& [label, value] : checks) {
    if (auto w = encoding_warning(label, *value)) out << "\n" << *w << "\n\n";
  }
  out.flush();
}

std::string banner(const std::string& name) {
  return fmt::format("============ Grindle {} [name: {}] ============\n\nFor getting started and documentation\nplease read {}\n\n",
                     kVersion, name, kDocumentation);
}

const std::vector<HotkeyEntry>& hotkey_table_entries() {
  static const std::vector<HotkeyEntry> entries = {
      {"restore_settings_from_backup_key", "Restore D2R settings from backup"},
      {"settings_backup_key", "Backup D2R current settings"},
      {"auto_settings_key", "Adjust D2R settings"},
      {"graphic_debugger_key", "Start / Stop Graphic debugger"},
      {"resume_key", "Start / Pause Grindle"},
      {"exit_key", "Stop bot"},
  };
  return entries;
}

const std::vector<std::string>& hotkey_registration_order() {
  static const std::vector<std::string> order = {"auto_settings_key", "graphic_debugger_key",
                                                 "restore_settings_from_backup_key", "settings_backup_key",
                                                 "resume_key", "exit_key"};
  return order;
}

std::string hotkey_table(const config::Snapshot& snapshot) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& e : hotkey_table_entries()) {
    rows.push_back({snapshot.text(snapshot.advanced_options, e.setting), e.label});
  }
  return console_table::render({"hotkey", "action"}, rows) + "\n\n";
}

std::optional<std::string> invalid_hotkey(const config::Snapshot& snapshot) {
  for (const auto& setting : hotkey_registration_order()) {
    const std::string& text = snapshot.text(snapshot.advanced_options, setting);
    const auto parsed = platform::keys::parse(text);
    if (!parsed.ok()) {
      // As written in the file: the text after references are filled in may be a secret's.
      const auto written = config::Config::get().written_value("advanced_options", setting)
                               .value_or(config::Config::Written{text, "the configuration"});
      const bool expanded = written.text != text;
      return fmt::format("Invalid hotkey in section 'advanced_options', key '{}' of {}: '{}'{}", setting,
                         written.file, written.text,
                         expanded ? std::string(" (not a key combination)") : " (" + parsed.error + ")");
    }
  }
  return std::nullopt;
}

int auto_start_delay_seconds(int min_minutes, int max_minutes) {
  if (min_minutes == max_minutes) return min_minutes * 60;
  if (min_minutes > max_minutes) {
    throw std::invalid_argument(fmt::format(
        "auto_start_delay_min_m ({}) is larger than auto_start_delay_max_m ({}): no start delay to choose from",
        min_minutes, max_minutes));
  }
  return static_cast<int>(random::randint(static_cast<long long>(min_minutes) * 60,
                                          static_cast<long long>(max_minutes) * 60 - 1));
}

std::string auto_start_message(int seconds) { return "wait before start for " + misc::hms(seconds); }

Actions default_actions() {
  auto unavailable = [](const char* what) {
    return [what] { logger::warning(fmt::format("{}: not available in this build", what)); };
  };
  Actions a;
  a.start_or_pause_bot = unavailable("Start / Pause Grindle");
  a.start_or_stop_graphic_debugger = unavailable("Start / Stop Graphic debugger");
  a.restore_settings_from_backup = unavailable("Restore D2R settings from backup");
  a.backup_settings = unavailable("Backup D2R current settings");
  a.adjust_settings = unavailable("Adjust D2R settings");
  a.notify = [](const std::string& msg) { messages::notifications().send_message(msg); };
  return a;
}

namespace {
std::mutex& exit_mutex() {
  static std::mutex m;
  return m;
}
std::function<void()>& program_before_exit() {
  static std::function<void()> f;
  return f;
}

std::function<void()> installed_before_exit() {
  std::lock_guard lk(exit_mutex());
  return program_before_exit();
}

void run_clean_up(const std::function<void()>& before_exit) {
  if (!before_exit) return;
  try {
    before_exit();
  } catch (const std::exception& e) {
    logger::error(std::string("Exit clean-up failed: ") + e.what());
  }
}

[[noreturn]] void end_process(int code) {
  logger::flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
}  // namespace

void set_before_exit(std::function<void()> before_exit) {
  std::lock_guard lk(exit_mutex());
  program_before_exit() = std::move(before_exit);
}

void on_exit(const std::function<void()>& before_exit) {
  logger::info("Force Exit");
  run_clean_up(before_exit);
  end_process(1);
}

void on_stop_request(int signal_number) {
  logger::info(fmt::format("Stopping: {} received", platform::signal_name(signal_number)));
  run_clean_up(installed_before_exit());
  end_process(128 + signal_number);
}

int configuration_stop_code(const std::string& message) {
  logger::error(message);
  logger::error("Closing in 10 seconds..");
  try {
    clock::sleep(std::chrono::seconds(10));
  } catch (const threads::ThreadCancelled&) {
    // A stop request for this thread must not turn the stop into a quiet thread end: the program
    // would go on with a configuration it could not read.
  }
  return 1;
}

void configuration_stop(const std::string& message) {
  configuration_stop_code(message);
  run_clean_up(installed_before_exit());
  end_process(1);
}

void connection_lost(const std::string& message) {
  // The back end is gone: no clean-up that would use it (releasing keys, window z-order).
  logger::critical(message);
  end_process(1);
}

bool install_platform_backend(Services& services, const config::Snapshot& snapshot) {
  const std::string& name = snapshot.text(snapshot.advanced_options, "platform");
  platform::set_log_sink([](platform::LogLevel level, const std::string& message) {
    switch (level) {
      case platform::LogLevel::debug: logger::debug(message); break;
      case platform::LogLevel::info: logger::info(message); break;
      case platform::LogLevel::warning: logger::warning(message); break;
      case platform::LogLevel::error: logger::error(message); break;
    }
  });
  platform::set_fatal_handler(connection_lost);
  if (name == "none") {
    logger::info("No platform back end (platform = none): no hotkeys, no game");
    return false;
  }
  try {
    services.set_backend(platform::create_backend(name));
    return true;
  } catch (const std::exception& e) {
    logger::error(fmt::format("Platform back end '{}' could not start: {}. Going on without hotkeys.", name, e.what()));
    return false;
  }
}

void apply_time_scale(const config::Snapshot& snapshot) {
  clock::set_time_scale(snapshot.number(snapshot.advanced_options, "time_scale"));
}

int register_hotkeys(const config::Snapshot& snapshot, const Actions& actions) {
  if (auto error = invalid_hotkey(snapshot)) config::fatal(*error);
  if (!platform::has_backend()) return 0;
  const std::map<std::string, std::function<void()>> action_of = {
      {"auto_settings_key", actions.adjust_settings},
      {"graphic_debugger_key", actions.start_or_stop_graphic_debugger},
      {"restore_settings_from_backup_key", actions.restore_settings_from_backup},
      {"settings_backup_key", actions.backup_settings},
      {"resume_key", actions.start_or_pause_bot},
      {"exit_key", [before = actions.before_exit] { on_exit(before); }},
  };
  int registered = 0;
  auto& keyboard = platform::get().keyboard();
  for (const auto& setting : hotkey_registration_order()) {
    const std::string& keys = snapshot.text(snapshot.advanced_options, setting);
    if (config::ini::trim(keys).empty()) continue;  // no key for this action
    auto action = action_of.at(setting);
    if (!action) continue;
    if (setting != "exit_key") {
      // A configuration fault found by an action (a reload) ends the program like one found at
      // start. Off the hotkey thread, so that the exit key is heard while a long action runs.
      action = [action, setting] {
        hotkey_actions().post(
            [action] {
              try {
                action();
              } catch (const config::ConfigError& e) {
                configuration_stop(e.what());
              }
            },
            setting);
      };
    }
    if (keyboard.add_hotkey(platform::keys::normalize(keys), action)) {
      ++registered;
    } else {
      logger::error(fmt::format("Could not register the hotkey '{}' ({})", keys, setting));
    }
  }
  return registered;
}

void block_until_exit() {
  for (;;) clock::sleep(3600s);
}

void main_steps(Services& services, const Actions& actions, std::ostream& out) {
  create_output_folders();
  auto& cfg = config::Config::get();
  auto snap = cfg.snapshot();
  apply_time_scale(*snap);
  configure_logging(snap->text(snap->advanced_options, "logg_lvl"), out);
  if (auto error = invalid_hotkey(*snap)) config::fatal(*error);
  startup_checks(current_startup_inputs(), out);
  out << banner(snap->text(snap->general, "name"));
  out << hotkey_table(*snap);
  out.flush();
  install_platform_backend(services, *snap);
  services.game_ui = process::program_game_ui();
  register_hotkeys(*snap, actions);

  if (!snap->flag(snap->general, "auto_start")) block_until_exit();

  const int delay = auto_start_delay_seconds(snap->integer(snap->general, "auto_start_delay_min_m"),
                                             snap->integer(snap->general, "auto_start_delay_max_m"));
  const std::string message = auto_start_message(delay);
  logger::debug(message);
  if (actions.notify) actions.notify(message);
  clock::sleep(std::chrono::seconds(delay));
  logger::debug("start grindle");
  if (actions.notify) actions.notify("start grindle");
  if (actions.start_or_pause_bot) actions.start_or_pause_bot();
}

void read_environment(const char* run_env) {
  config::Config::set_custom_ini_used(run_env == nullptr || std::string(run_env) != "test");
}

int run(const Actions& actions, std::istream& in, std::ostream& out) {
  // The program's services live until the process ends: a started bot goes on using them while
  // this thread waits for Enter.
  Services services;
  try {
    main_steps(services, actions, out);
  } catch (const config::ConfigError& e) {
    return configuration_stop_code(e.what());
  } catch (const std::exception& e) {
    out << "Error during start-up: " << e.what() << std::endl;
  }
  out << "Press Enter to exit ..." << std::endl;
  std::string line;
  std::getline(in, line);
  return 0;
}

std::string instance_lock_path() { return "log/grindle.lock"; }

int run_program(const Actions& actions, std::istream& in, std::ostream& out) {
  read_environment(std::getenv("RUN_ENV"));
  set_before_exit(actions.before_exit);
  // The planned ends of a run (play-time limits, a full stash) end the game first, then come here:
  // the same clean-up as every other exit path.
  process::set_exit_function([](int code) {
    run_clean_up(installed_before_exit());
    end_process(code);
  });
  // Before any thread starts: every thread inherits the blocked signals.
  platform::on_stop_request(on_stop_request);
  std::error_code ec;
  fs::create_directories(paths::resolve("log"), ec);
  auto lock = platform::lock_instance(paths::resolve(instance_lock_path()).string());
  if (lock.held_elsewhere) {
    const auto folder = paths::base_folder().generic_string();
    out << fmt::format("Grindle is already running in this folder ({}{}). Only one may run per folder: close the "
                       "other one first, or start this one from another folder.",
                       folder, lock.owner.empty() ? std::string() : ", process " + lock.owner)
        << std::endl;
    return 1;
  }
  if (!lock.lock) {
    out << fmt::format("WARNING: cannot create {} ({}): a second Grindle started in this folder would not be "
                       "noticed",
                       instance_lock_path(), lock.error)
        << std::endl;
  }
  return run(actions, in, out);
}

}  // namespace grindle::entry
