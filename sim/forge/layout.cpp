#include "sim/forge/layout.h"

#include <stdexcept>

#include <fmt/format.h>

namespace grindle::forge::layout {

const std::map<std::string, cv::Rect>& ui_roi() {
  static const std::map<std::string, cv::Rect> table{
      {"gamebar_anchor", {608, 644, 64, 46}},
      {"gamebar_belt_expandable", {722, 644, 34, 26}},
      {"quest_skill_btn", {322, 646, 44, 40}},
      {"chat_icon", {282, 682, 40, 32}},
      {"skill_left", {220, 666, 48, 48}},
      {"skill_right", {1086, 656, 60, 60}},
      {"xp_bar_text", {400, 600, 480, 36}},
      {"merc_icon", {10, 10, 48, 58}},
      {"repair_needed", {1214, 70, 52, 52}},
      {"chat_line_1", {10, 76, 420, 28}},
      {"left_panel_header", {30, 48, 500, 44}},
      {"right_panel_header", {750, 48, 500, 44}},
      {"wp_act_roi", {34, 96, 490, 34}},
      {"left_inventory", {66, 146, 368, 368}},
      {"cube_btn_roi", {190, 462, 130, 46}},
      {"tab_indicator", {70, 112, 380, 24}},
      {"deposit_btn", {130, 532, 90, 40}},
      {"gold_btn_stash", {70, 530, 60, 44}},
      {"repair_btn", {390, 500, 56, 56}},
      {"gold_btn", {790, 580, 60, 44}},
      {"inventory_gold", {852, 584, 200, 36}},
      {"inventory_bg_pattern", {780, 390, 60, 60}},
      {"weapon_tabs", {790, 102, 100, 38}},
      {"npc_dialogue", {480, 90, 320, 50}},
      {"bind_skill", {990, 592, 160, 38}},
      {"save_and_exit", {450, 290, 380, 60}},
      {"death", {460, 200, 360, 90}},
      {"corpse", {500, 330, 280, 140}},
      {"shrine_check", {520, 240, 240, 240}},
      {"tp_search", {300, 120, 680, 400}},
      {"reduce_to_center", {440, 200, 400, 300}},
      {"difficulty_select", {500, 300, 280, 110}},
      {"loading_left_black", {0, 0, 40, 720}},
      {"play_btn", {550, 622, 180, 56}},
      {"main_menu_top_left", {6, 4, 120, 54}},
      {"character_online_status", {920, 82, 260, 46}},
      {"character_select", {920, 130, 300, 460}},
  };
  return table;
}

cv::Rect roi(const std::string& name) {
  const auto it = ui_roi().find(name);
  if (it == ui_roi().end()) throw std::out_of_range("no layout region " + name);
  return it->second;
}

const std::map<std::string, Spot>& spots() {
  static const std::map<std::string, Spot> table = [] {
    std::map<std::string, Spot> t;
    auto add = [&t](const std::string& key, int x, int y, int w, int h) {
      std::string k = key;
      for (int n = 2; t.count(k); ++n) k = fmt::format("{}#{}", key, n);
      t[k] = Spot{key, {x, y, w, h}};
    };
    // HUD
    add("GAMEBAR_ANCHOR", 620, 652, 40, 30);
    add("BELT_EXPANDABLE", 730, 650, 18, 14);
    add("QUEST_SKILL_BTN", 330, 652, 28, 28);
    add("CHAT_ICON", 290, 688, 24, 20);
    add("TP_ACTIVE", 1094, 664, 44, 44);
    add("MERC_A2", 16, 16, 36, 46);
    add("REPAIR_NEEDED", 1224, 80, 32, 32);
    add("ITEM_PICKUP_ENABLED", 16, 80, 260, 20);  // chat line 1
    add("ITEM_PICKUP_DISABLED", 16, 80, 260, 20);
    add("INVENTORY_FULL_MSG_0", 16, 80, 260, 20);
    // Panels
    add("LABEL_WAYPOINT", 220, 58, 120, 24);
    add("CLOSE_PANEL", 496, 56, 28, 28);
    add("CLOSE_PANEL_2", 1216, 56, 28, 28);
    add("WP_A1_ACTIVE", 40, 100, 474, 26);  // the row of five act tabs
    add("HORADRIC_CUBE", 70, 150, 72, 108);
    add("STASH_EMPTY_SLOT", 359, 439, 34, 34);
    add("CUBE_TRANSMUTE_BTN", 200, 470, 110, 30);
    add("TAB_INDICATOR", 80, 120, 60, 8);
    add("DEPOSIT_BTN", 140, 540, 70, 24);
    add("INVENTORY_GOLD_BTN", 80, 540, 30, 24);  // stash
    add("INVENTORY_GOLD_BTN", 800, 590, 30, 24);  // inventory
    add("VENDOR_GOLD", 80, 540, 30, 24);
    add("REPAIR_BTN", 400, 510, 36, 36);
    add("INVENTORY_NO_GOLD", 862, 592, 100, 20);
    add("INVENTORY_BG_PATTERN", 790, 400, 40, 40);
    add("WEAPON_TAB_1_ACTIVE", 800, 110, 80, 22);
    add("INV_KEY", 1010, 470, 34, 34);
    add("UNIDENTIFIED", 560, 160, 130, 20);
    add("NPC_DIALOGUE", 490, 100, 300, 30);
    add("TALK", 600, 236, 80, 22);
    add("CANCEL", 595, 264, 90, 22);
    add("BIND_SKILL", 1000, 600, 140, 22);
    add("NOT_ENOUGH_GOLD", 505, 420, 270, 22);
    // Centre
    add("SAVE_AND_EXIT_NO_HIGHLIGHT", 460, 300, 360, 40);
    add("YOU_HAVE_DIED", 480, 220, 320, 50);
    add("CORPSE_SORC", 560, 380, 80, 40);
    add("SHRINE", 690, 390, 50, 64);
    add("BLUE_PORTAL", 320, 140, 44, 70);
    add("BLUE_PORTAL", 600, 300, 44, 70);
    add("LOADING", 550, 335, 180, 40);
    add("CREATING_GAME", 530, 335, 220, 40);
    // Out of game
    add("PLAY_BTN", 560, 630, 160, 40);
    add("MAIN_MENU_TOP_LEFT", 14, 10, 100, 40);
    add("CHARACTER_STATE_ONLINE", 930, 90, 240, 30);
    add("CHARACTER_ACTIVE", 930, 140, 280, 60);
    add("SERVER_ISSUES", 440, 280, 400, 150);
    return t;
  }();
  return table;
}

const Spot& spot(const std::string& key) {
  const auto it = spots().find(key);
  if (it == spots().end()) throw std::out_of_range("no layout spot " + key);
  return it->second;
}

std::string ui_roi_ini_lines() {
  std::string s;
  for (const auto& [name, r] : ui_roi()) s += fmt::format("{} = {}, {}, {}, {}\n", name, r.x, r.y, r.width, r.height);
  return s;
}

}  // namespace grindle::forge::layout
