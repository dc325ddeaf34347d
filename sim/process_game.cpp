#include "sim/process_game.h"

#include <filesystem>

#include "utils/text.h"

namespace grindle::sim {
namespace {

std::string normalised_dir(const std::string& path) {
  std::string p = path;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return text::to_lower(p);
}

std::string dir_of(const std::string& executable) {
  std::string p = executable;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

}  // namespace

void register_game_process(Desktop& desktop, GameOptions options, GameProcessScenario scenario) {
  options.start_screen = kStartupScreen;
  desktop.register_program("D2R.exe", [options, scenario](Desktop& d, const StartRecord& start) {
    if (scenario.install_dir && normalised_dir(dir_of(start.executable)) != normalised_dir(*scenario.install_dir)) {
      return false;  // no game at that path
    }
    if (d.process_exists("D2R.exe")) return true;  // the game allows one instance
    if (scenario.error_reporter) raise_error_reporter(d);
    if (scenario.window_never_appears) {
      d.add_process("D2R.exe");
      return true;
    }
    RunningGame rg = start_game(d, options, scenario.client_origin);
    rg.game->with_state([&scenario](State& s) {
      auto& p = s.get<GameProcessState>();
      p.startup_delay = scenario.startup_delay;
      p.intro_seconds = scenario.intro_seconds;
      p.menu_screen = scenario.menu_screen;
      p.elapsed = 0;
    });
    return true;
  });
}

std::uint32_t raise_error_reporter(Desktop& desktop) { return desktop.add_process(kErrorReporterImage); }

std::shared_ptr<Game> running_game(Desktop& desktop) {
  const auto w = desktop.find_window("Diablo II: Resurrected");
  if (!w) return nullptr;
  return std::dynamic_pointer_cast<Game>(w->content);
}

}  // namespace grindle::sim
