#include "screen/ui/view.h"

#include <string>
#include <vector>

#include "core/config.h"
#include "utils/logger.h"
#include "input/custom_mouse.h"
#include "input/keyboard.h"
#include "screen/screen.h"
#include "input/ui_actions.h"
#include "screen/ui_manager.h"
#include "utils/clock.h"
#include "utils/wait.h"

namespace grindle::ui::view {
namespace {

namespace so = ui_manager::ScreenObjects;

constexpr double kMenuTimeout = 3.0;   // seconds: the game menu shows / the game bar goes within this
constexpr double kAnswerTimeout = 1.3; // seconds: the chat answers within this
constexpr clock::Duration kReturnTimeout = 5s;        // return_to_play gives up after this
constexpr clock::Duration kDismissTimeout = 15s;      // dismiss_skills_icon gives up after this
constexpr clock::Duration kPanelCloseTimeout = 1.5s;  // close_panels waits this long for esc to work

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// An esc closes what the capture shows: the dimmed game bar (a menu over the game), an NPC menu
// or dialogue, a left or right panel, or the game menu.
bool esc_needed(const cv::Mat& img) {
  const auto bar = ui_manager::detect_screen_object(so::InGame, img);
  if (bar.valid && bar.name && contains(*bar.name, "DARK")) return true;
  for (const auto& name : ui_manager::list_visible_objects(img)) {
    if (contains(name, "NPC") || contains(name, "Panel") || contains(name, "SaveAndExit")) return true;
  }
  return false;
}

bool panel_open(const cv::Mat& img) { return ui_manager::is_visible(so::LeftPanel, img) || ui_manager::is_visible(so::RightPanel, img); }

void short_wait() { wait(0.1s, 0.25s); }

}  // namespace

bool save_and_exit() {
  bool success = false;
  for (int attempt = 0; attempt < 2 && !success; ++attempt) {
    auto entry = ui_manager::detect_screen_object(so::SaveAndExit);
    if (!entry.valid) {
      keyboard::send("esc");
      entry = ui_manager::wait_until_visible(so::SaveAndExit, kMenuTimeout);
    }
    if (entry.valid) {
      ui_manager::select_screen_object_match(entry, {0.02, 0.05});
      wait(0.02s, 0.05s);
      custom_mouse::mouse::click(platform::Button::left);
      success = ui_manager::wait_until_hidden(so::InGame, kMenuTimeout);
    }
  }
  if (!success) logger::debug("Failed to find or click save/exit button");
  return success;
}

bool return_to_play() {
  const auto start = clock::now();
  cv::Mat img = screen::grab();
  bool needed = false;
  while (clock::now() - start < kReturnTimeout) {
    needed = esc_needed(img);
    if (!needed) break;
    keyboard::send("esc");
    wait(1s);
    img = screen::grab();
  }
  if (needed) {
    logger::error("return_to_play(): failed to return to neutral play screen");
    return false;
  }
  return true;
}

bool enable_no_pickup() {
  keyboard::send("enter");
  short_wait();
  const std::string command = "/nopickup";
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (i > 0) wait(0.2s);
    keyboard::write(command.substr(i, 1));
  }
  keyboard::send("enter");
  short_wait();
  const auto answer = ui_manager::wait_until_visible(so::ItemPickupText, kAnswerTimeout);
  if (!answer.valid) return false;
  if (answer.name == "ITEM_PICKUP_DISABLED") return true;
  // The command turned pickup back on: once more from the chat history.
  keyboard::send("enter");
  short_wait();
  keyboard::send("up");
  short_wait();
  keyboard::send("enter");
  short_wait();
  return true;
}

bool close_panels() {
  if (!panel_open(screen::grab())) return true;
  keyboard::send("esc");
  wait(0.04s, 0.08s);
  const auto start = clock::now();
  bool open = panel_open(screen::grab(true));
  while (open && clock::now() - start < kPanelCloseTimeout) {
    clock::sleep(0.04s);
    open = panel_open(screen::grab(true));
  }
  return !open || return_to_play();
}

bool dismiss_skills_icon() {
  const auto start = clock::now();
  while (true) {
    const auto button = ui_manager::detect_screen_object(so::QuestSkillBtn);
    if (!button.valid) return true;
    ui_manager::select_screen_object_match(button);
    wait(0.6s);
    close_panels();
    if (clock::now() - start > kDismissTimeout) return false;
  }
}

void move_to_corpse() {
  const cv::Point corpse(config::ui_pos("corpse_x"), config::ui_pos("corpse_y"));
  custom_mouse::mouse::move(screen::convert_screen_to_monitor(corpse));
}

void pickup_corpse() {
  logger::info("Pickup corpse");
  move_to_corpse();
  wait(0.4s, 0.6s);
  custom_mouse::mouse::click(platform::Button::left);
}

}  // namespace grindle::ui::view
