#include "screen/ui/error_screens.h"

#include "utils/logger.h"
#include "input/keyboard.h"
#include "input/ui_actions.h"
#include "screen/ui_manager.h"
#include "utils/wait.h"

namespace grindle::ui::error_screens {

void handle_error() {
  logger::warning("Server connection issue. waiting 20s");
  const auto match = ui_manager::detect_screen_object(ui_manager::ScreenObjects::ServerError);
  if (!match.valid) return;
  ui_manager::select_screen_object_match(match);
  wait(1.0s, 2.0s);
  keyboard::send("esc");
  wait(18.0s, 22.0s);
}

}  // namespace grindle::ui::error_screens
