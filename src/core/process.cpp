#include "core/process.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>

#include "utils/logger.h"
#include "platform/platform.h"
#include "utils/cancel.h"
#include "utils/clock.h"
#include "utils/wait.h"

namespace grindle::process {
namespace {

std::mutex g_mutex;
std::function<void(int)> g_exit;

void platform_send_key(const std::string& key) {
  threads::check_cancelled();
  platform::get().keyboard().send(key);
}

GameUi with_defaults(GameUi ui) {
  if (!ui.send_key) ui.send_key = platform_send_key;
  return ui;
}

template <class F>
const F& need(const F& f, const char* what) {
  if (!f) throw std::logic_error(fmt::format("restart_game: no implementation for {}", what));
  return f;
}

}  // namespace

bool process_exists(const std::string& process_name) { return platform::get().processes().exists(process_name); }

namespace {
bool same_image(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Game processes this program started (their process ids).
std::set<std::uint32_t>& started_games() {
  static std::set<std::uint32_t> pids;
  return pids;
}

std::set<std::uint32_t> running_game_pids(platform::Backend& backend) {
  std::set<std::uint32_t> out;
  for (const auto& p : backend.processes().list())
    if (same_image(p.image_name, kGameImage)) out.insert(p.pid);
  return out;
}
}  // namespace

void note_started_game(std::uint32_t pid) {
  std::lock_guard lk(g_mutex);
  started_games().insert(pid);
}

std::vector<std::uint32_t> own_game_pids() {
  auto& backend = platform::get();
  const std::set<std::uint32_t> running = running_game_pids(backend);
  std::set<std::uint32_t> own;
  {
    std::lock_guard lk(g_mutex);
    // A process id of an ended game may be given to another program: only running game processes count.
    std::erase_if(started_games(), [&](std::uint32_t pid) { return !running.count(pid); });
    own = started_games();
  }
  for (const auto& w : backend.windows().list()) {
    if (w.title == kGameWindowTitle && same_image(w.process_name, kGameImage) && running.count(w.pid)) own.insert(w.pid);
  }
  return {own.begin(), own.end()};
}

bool kill_game(const Bounds& bounds) {
  auto& processes = platform::get().processes();
  const auto start = clock::now();
  for (auto games = own_game_pids(); !games.empty(); games = own_game_pids()) {
    if (clock::now() - start >= bounds.kill_timeout) {
      logger::error(fmt::format("kill_game: {} is still running after {:.0f} s, giving up", kGameImage,
                                bounds.kill_timeout.count()));
      return false;
    }
    // The game's own error reporter goes with it; the game processes are ended by their ids.
    const int reporters = processes.terminate(kErrorReporterImage);
    int ended = 0;
    for (auto pid : games) ended += processes.terminate_pid(pid) ? 1 : 0;
    logger::debug(fmt::format("kill_game: ended {} error reporter and {} game processes", reporters, ended));
    wait(1.0s, 1.5s);
  }
  return true;
}

void set_exit_function(std::function<void(int)> exit_function) {
  std::lock_guard lk(g_mutex);
  g_exit = std::move(exit_function);
}

void safe_exit(int error_code) {
  // Ending the program must not fail because the game cannot be reached.
  try {
    if (platform::has_backend()) static_cast<void>(kill_game());  // ending goes on either way
  } catch (const std::exception& e) {
    logger::error(fmt::format("safe_exit: could not end the game: {}", e.what()));
  }
  std::function<void(int)> exit_function;
  {
    std::lock_guard lk(g_mutex);
    exit_function = g_exit;
  }
  if (exit_function) exit_function(error_code);
  std::fflush(nullptr);
  std::_Exit(error_code);
}

bool restart_game(const std::string& d2r_path, const std::string& launch_options, const GameUi& given,
                  const Bounds& bounds) {
  const GameUi ui = with_defaults(given);
  const auto& on_top = need(ui.set_always_on_top, "set_always_on_top");
  const auto& window_found = need(ui.window_found, "window_found");
  const auto& main_menu_visible = need(ui.main_menu_visible, "main_menu_visible");
  const auto& send_key = ui.send_key;

  if (!kill_game(bounds)) return false;  // a second game would not start beside it
  wait(1.0s, 1.5s);

  std::string executable = d2r_path;
  if (!executable.empty() && executable.back() != '/' && executable.back() != '\\') executable += '/';
  executable += kGameImage;
  logger::info(fmt::format("Starting {}", executable));  // never the launch options: they may hold a password
  const auto before = running_game_pids(platform::get());
  if (!platform::get().processes().start(executable, platform::split_command_line(launch_options), d2r_path)) {
    logger::error(fmt::format("Could not start {}", executable));
    return false;
  }
  // The game process that was not there before the start is the one this program started.
  for (auto pid : running_game_pids(platform::get()))
    if (!before.count(pid)) note_started_game(pid);
  wait(4.4s, 5.5s);
  for (int i = 0; i < 20; ++i) {
    send_key("space");
    wait(0.5s, 1.0s);
  }
  on_top();

  const auto window_wait_start = clock::now();
  while (true) {
    const bool found = window_found();
    wait(0.5s, 1.0s);
    if (found) break;
    if (clock::now() - window_wait_start >= bounds.window_wait_timeout) {
      logger::error(fmt::format("restart_game: the game window did not appear within {:.0f} s",
                                bounds.window_wait_timeout.count()));
      return false;
    }
  }

  int attempts = 0;
  while (!main_menu_visible()) {
    send_key("space");
    wait(2.0s, 4.0s);
    if (++attempts == 5) {
      logger::warning("restart_game: the main menu did not show after 5 tries");
      return false;
    }
  }
  return true;
}

void close_down_d2() {
  auto& processes = platform::get().processes();
  for (auto pid : own_game_pids()) processes.terminate_pid(pid);
}

void close_down_bnet_launcher() { platform::get().processes().terminate(kLauncherImage); }

}  // namespace grindle::process
