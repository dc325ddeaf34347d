#pragma once
// The program's own GameUi for restart_game: the window module's topmost request, the
// window-detection thread's result, the main-menu markers searched on a fresh capture, and the
// key sender. Kept apart from process.cpp because it needs the screen and input subsystems.
#include "core/process.h"

namespace grindle::process {

GameUi program_game_ui();

}  // namespace grindle::process
