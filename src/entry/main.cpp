// The grindle program: no command-line arguments; everything comes from config/.
#include <CLI/CLI.hpp>

#include "utils/command_line.h"

#include <iostream>

#include "entry/entry.h"
#include "core/window.h"
#include "input/custom_mouse.h"
#include "input/keyboard.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "utils/version.h"
#ifdef _WIN32
#include "platform/win32/console.h"
#endif

int main(int argc, char** argv) {
  CLI::App app{"Plays Diablo II: Resurrected unattended, through the game window's pictures and keyboard and mouse "
               "input. It takes no arguments: the settings come from config/ below the working folder (see "
               "README.md), the log goes to log/log.txt, and the hotkeys it prints at start drive it.",
               "grindle"};
  app.set_version_flag("--version", grindle::kVersion);
  if (const auto code = grindle::command_line::parse(app, argc, argv)) return *code;
#ifdef _WIN32
  // Log lines are coloured with ANSI sequences; a Windows console needs them switched on.
  grindle::platform::enable_console_colours();
#endif
  auto actions = grindle::entry::default_actions();
  actions.before_exit = [] {
    grindle::keyboard::release_held();
    grindle::custom_mouse::mouse::release_held();
    grindle::screen::stop_detecting_window();
    if (grindle::platform::has_backend()) grindle::window::restore_d2r_window_visibility();
  };
  return grindle::entry::run_program(actions, std::cin, std::cout);
}
