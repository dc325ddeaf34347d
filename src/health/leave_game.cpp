#include "health/leave_game.h"

#include "input/custom_mouse.h"
#include "input/keyboard.h"
#include "screen/screen.h"
#include "screen/ui_manager.h"
#include "utils/logger.h"
#include "utils/wait.h"

namespace grindle::health {

namespace so = ui_manager::ScreenObjects;

bool save_and_exit() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto entry = ui_manager::detect_screen_object(so::SaveAndExit, screen::grab(true));
    if (!entry.valid) {
      keyboard::send("esc");
      entry = ui_manager::wait_until_visible(so::SaveAndExit, 1.0, true);
    }
    if (!entry.valid || !entry.center_monitor) continue;
    custom_mouse::mouse::move(*entry.center_monitor, true, 6, {0.1, 0.2});
    custom_mouse::mouse::click(platform::Button::left);
    if (ui_manager::wait_until_hidden(so::InGame, 3.0, true)) return true;
  }
  logger::debug("Failed to find or click save/exit button");
  return false;
}

bool close_panels() {
  keyboard::send("esc");
  const bool left = ui_manager::wait_until_hidden(so::LeftPanel, 1.5, true);
  const bool right = ui_manager::wait_until_hidden(so::RightPanel, 1.5, true);
  return left && right;
}

}  // namespace grindle::health
