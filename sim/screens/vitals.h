#pragma once
// Life, mana and potions of the simulated character and its mercenary: the globes (their fill
// height is the fraction; the life globe turns green while poisoned), the mercenary's one-pixel
// life bar under its portrait, the belt (4 columns, 1 to 4 rows, the bottom row in the bar and the
// rows above it while the belt is shown), potions that heal over a short clock time when their
// column's key is pressed (shift + key gives the potion to the mercenary) with the potions above
// dropping down, and damage over time.
//
// Life, mana and the mercenary's life are the fields of InGameView; the belt and the effects are
// VitalsState. Tests use the functions below (they take the game's lock).
#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sim/screens/ingame_view.h"

namespace grindle::sim {

class Game;

// Geometry (the example configuration's [ui_roi] health_slice / mana_slice, [ui_pos] potion1_x,
// potion1_y, potion_width, potion_height, potion_next, merc_health_left / top / width).
inline const cv::Rect kHealthSlice{60, 591, 20, 118};
inline const cv::Rect kManaSlice{1200, 591, 20, 118};
inline const cv::Point kPotion1{785, 690};
inline constexpr int kPotionSlot = 30;
inline constexpr int kPotionNext = 40;
inline const cv::Point kMercBar{16, 70};
inline constexpr int kMercBarWidth = 44;

// The rectangle of belt slot (column 0..3, row 0..3; row 0 is the bottom row).
cv::Rect belt_slot(int column, int row);

// A potion being drunk: adds `per_second` of its target for `seconds` more clock seconds.
struct Heal {
  enum class Target { life, mana, merc } target = Target::life;
  double per_second = 0;
  double seconds = 0;
};

struct VitalsState {
  bool poisoned = false;
  double life_loss_per_second = 0;  // damage over time (fractions of full life)
  double merc_loss_per_second = 0;
  int belt_rows = 4;
  // belt[column][row]: the picture key of the potion there ("" = empty), row 0 at the bottom.
  std::array<std::array<std::string, 4>, 4> belt{};
  std::array<std::string, 4> potion_keys{"1", "2", "3", "4"};
  std::string show_belt_key = "`";
  std::vector<Heal> heals;
  std::vector<std::string> drunk;      // picture keys of the potions the character drank, in order
  std::vector<std::string> given;      // ... and gave to the mercenary
};

// How a potion of that picture heals: the share of life and of mana, over `seconds` (0: at once).
struct PotionEffect {
  double life = 0, mana = 0, seconds = 0;
};
PotionEffect potion_effect(const std::string& key);

// Drawing (called by the in-game screen's HUD).
void draw_globes(cv::Mat& frame, const InGameView& view, const VitalsState* vitals);
void draw_merc_bar(cv::Mat& frame, const InGameView& view);
void draw_belt(cv::Mat& frame, const InGameView& view, const VitalsState* vitals, std::uint64_t seed);

// Scenario calls for tests (each takes the game's lock).
void set_life(Game& game, double life, double mana = 1.0, double merc_life = 1.0);
void set_poisoned(Game& game, bool poisoned);
void set_damage_over_time(Game& game, double life_per_second, double merc_per_second = 0);
void hit(Game& game, double life);        // an instant loss of life
void hit_merc(Game& game, double life);
// Fills the belt: columns[c] lists the potions of column c from the bottom up.
void set_belt(Game& game, int rows, const std::array<std::vector<std::string>, 4>& columns);
double life(Game& game);
double mana(Game& game);
double merc_life(Game& game);
bool merc_alive(Game& game);
bool dead(Game& game);
int potions_left(Game& game, const std::string& key = {});  // of that picture, or all
std::vector<std::string> potions_drunk(Game& game);
std::vector<std::string> potions_given(Game& game);

}  // namespace grindle::sim
