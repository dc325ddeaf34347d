#pragma once
// What the in-game screen shows: the world, the HUD (bottom bar with its anchor picture, globes,
// skills, belt, mercenary portrait, repair warning), the left and right panels, the game menu with
// "save and exit", the death message and the corpse. Tests and other parts of the simulated game
// change it through game.state().get<InGameView>().
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::sim {

enum class LeftPanelKind { none, waypoint, stash, cube, vendor };

struct InGameView {
  // World
  std::string area = "a5_town";     // chooses the ground texture
  bool corpse = false;              // the character's corpse lies next to it (after a death)
  std::string corpse_key = "CORPSE_SORC";
  // HUD
  double life = 1.0;                // globe fill fractions
  double mana = 1.0;
  bool merc_alive = true;
  std::string merc_key = "MERC_A2";
  double merc_life = 1.0;
  bool repair_warning = false;
  bool quest_skill_button = false;
  bool belt_expandable = true;      // the belt is closed, so its expand button shows
  std::string right_skill = "TP_ACTIVE";  // picture on the right skill slot ("" = empty)
  std::string left_skill;                 // picture on the left skill slot ("" = the plain attack)
  std::optional<int> right_skill_charges;  // charges printed on the right icon (a skill from an item)
  // Skill keys: pressing one puts that picture on the right slot (the example configuration's
  // teleport and town-portal keys).
  std::map<std::string, std::string> skill_keys{{"f3", "TELE_ACTIVE"}, {"t", "TP_ACTIVE"}};
  std::int64_t experience = 0;             // shown by the experience bar's hover text
  std::int64_t experience_next = 500;      // experience at which the next level begins
  bool skill_tree_open = false;            // right panel opened by the new-skill button
  // Panels
  LeftPanelKind left = LeftPanelKind::none;
  int waypoint_act = 1;             // active act tab (1..5) of the waypoint panel
  bool inventory_open = false;
  int weapon_set = 1;               // 1 or 2
  long inventory_gold = 0;
  // Menus and messages
  bool game_menu = false;           // esc menu open: the view is dimmed
  bool dead = false;                // "You have died"
  int corpses_picked_up = 0;        // clicks on the corpse that took it back
  // Chat
  bool chat_open = false;
  std::string chat_input;                 // the line being typed
  std::vector<std::string> chat_sent;     // every line sent, in order
  bool item_pickup = true;                // walking over an item picks it up (/nopickup toggles)
  std::string chat_answer;                // picture of the game's answer in chat line 1 ("" = none)
  double chat_answer_left = 0;            // clock seconds the answer still shows
  // Stand-ins: layout spots whose pictures are drawn as they are, for elements whose own
  // screens the simulated game does not draw yet (NPC menus, tooltips, chat lines, ...).
  std::vector<std::string> extras;
};

// Draws the view into a 1280 x 720 BGR frame. `cursor` (client pixels) lights hovered entries.
void draw_in_game(cv::Mat& frame, const InGameView& view, std::uint64_t seed, cv::Point cursor);

// Pictures drawn on an otherwise black frame (loading, creating game, black screen).
void draw_black_with(cv::Mat& frame, const std::vector<std::string>& spots);

// The rectangle of the game menu's "save and exit" entry.
cv::Rect save_and_exit_rect();

}  // namespace grindle::sim
