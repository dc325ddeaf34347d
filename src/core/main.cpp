// The grindle program: no command-line arguments; everything comes from config/.
#include <iostream>

#include "core/entry.h"
#include "core/process_ui.h"
#ifdef _WIN32
#include "platform/win32/console.h"
#endif

int main() {
#ifdef _WIN32
  // Log lines are coloured with ANSI sequences; a Windows console needs them switched on.
  grindle::platform::enable_console_colours();
#endif
  // Game restarts find the main menu on screen and press keys through the program's own modules.
  grindle::process::use_program_game_ui();
  return grindle::entry::run(grindle::entry::default_actions(), std::cin, std::cout);
}
