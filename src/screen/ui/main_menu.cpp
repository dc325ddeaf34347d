#include "screen/ui/main_menu.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "core/config.h"
#include "utils/logger.h"
#include "input/keyboard.h"
#include "screen/ui/error_screens.h"
#include "input/ui_actions.h"
#include "screen/ui_manager.h"
#include "utils/clock.h"
#include "utils/text.h"
#include "utils/wait.h"

namespace grindle::ui::main_menu {
namespace {

namespace so = ui_manager::ScreenObjects;

constexpr clock::Duration kPlayTimeout = 90s;    // the Play button may stay greyed this long
constexpr clock::Duration kLoadingTimeout = 15s;  // after Play, the loading screen shows within this

enum class Attempt { loaded, failed, start_over };

// One attempt: wait for an active Play button, press it with the difficulty key held, and watch
// for the loading screen. The key is released on every way out of the watch.
Attempt attempt(const std::string& difficulty, const std::string& key) {
  logger::debug("Wait for Play button");
  const auto start = clock::now();
  while (true) {
    const auto play = ui_manager::detect_screen_object(so::PlayBtn);
    if (!play.valid) {
      logger::error("start_game: No play button found, not on main menu screen");
      return Attempt::failed;
    }
    if (play.name == "PLAY_BTN") {
      logger::debug(fmt::format("Found Play Btn, select and press key: {}", key));
      ui_manager::select_screen_object_match(play);
      keyboard::press(key);
      break;
    }
    wait(1.0s, 2.0s);
    if (clock::now() - start > kPlayTimeout) {
      logger::error("start_game: Active play button never appeared");
      return Attempt::failed;
    }
  }
  const auto pressed = clock::now();
  while (true) {
    if (ui_manager::is_visible(so::Loading)) {
      logger::debug("Found loading screen / creating game");
      keyboard::release(key);
      return Attempt::loaded;
    }
    wait(0.2s);
    if (ui_manager::is_visible(so::ServerError)) {
      error_screens::handle_error();
      keyboard::release(key);
      return Attempt::start_over;
    }
    if (clock::now() - pressed > kLoadingTimeout) {
      logger::error(fmt::format("Could not find {}_BTN or LOADING, start over", difficulty));
      keyboard::release(key);
      return Attempt::start_over;
    }
  }
}

}  // namespace

std::string difficulty_key(const std::string& difficulty) {
  const std::string d = text::to_lower(difficulty);
  if (d == "normal") return "r";
  if (d == "nightmare") return "n";
  return "h";
}

bool start_game() {
  while (true) {
    const auto cfg = config::current();
    const std::string difficulty = text::to_lower(cfg->text(cfg->general, "difficulty"));
    switch (attempt(difficulty, difficulty_key(difficulty))) {
      case Attempt::loaded: return true;
      case Attempt::failed: return false;
      case Attempt::start_over: break;
    }
  }
}

}  // namespace grindle::ui::main_menu
