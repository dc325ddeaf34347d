#pragma once
// The hero-selection screen's Play button and the difficulty choice that follows it.
#include <string>
#include <vector>

namespace grindle::ui::main_menu {

// The hero-selection screen, lit or dimmed by a dialog.
inline const std::vector<std::string> MAIN_MENU_MARKERS = {"MAIN_MENU_TOP_LEFT", "MAIN_MENU_TOP_LEFT_DARK"};

// The key of the difficulty dialog for a configured difficulty (any case): "r" for normal, "n"
// for nightmare, "h" for anything else (hell).
std::string difficulty_key(const std::string& difficulty);

// Presses Play once it is active, holds the key of Config general difficulty until the loading
// or game-creation screen shows, and starts over after a server error or 15 s without loading.
// False when the Play button is missing, or stays greyed for more than 90 s.
bool start_game();

}  // namespace grindle::ui::main_menu
