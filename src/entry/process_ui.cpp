#include "entry/process_ui.h"

#include "core/window.h"
#include "input/keyboard.h"
#include "screen/screen.h"
#include "screen/template_finder.h"
#include "screen/ui/main_menu.h"

namespace grindle::process {

GameUi program_game_ui() {
  GameUi ui;
  ui.set_always_on_top = [] { window::set_d2r_always_on_top(); };
  ui.window_found = [] { return screen::get_offset_state(); };
  ui.main_menu_visible = [] {
    template_finder::SearchParams params;
    params.best_match = true;
    const template_finder::Ref markers(ui::main_menu::MAIN_MENU_MARKERS);
    return template_finder::search(markers, screen::grab(true), params).valid;
  };
  ui.send_key = [](const std::string& key) { keyboard::send(key); };
  return ui;
}

}  // namespace grindle::process
