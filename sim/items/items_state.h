#pragma once
// Items in the simulated game: what lies on the ground (with its label shown while the
// show-items key is held), what is in the inventory (drawn while the inventory is open, the
// tooltip shown while the cursor rests on an item), and what was picked up. Tests set and read it
// through the scenario functions below; the bot sees only the pixels.
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sim/items/sim_item.h"

namespace grindle::sim {
class Game;
}

namespace grindle::sim::items {

struct GroundEntry {
  int id = 0;
  Item item;
  cv::Point pos;  // where the item lies (client pixels); its label stands above it
};

struct InventoryEntry {
  int id = 0;
  Item item;
  cv::Point slot;  // column (0..9) and row (0..3) of its top-left slot
};

struct ItemsState {
  std::vector<GroundEntry> ground;
  std::vector<InventoryEntry> inventory;
  std::vector<Item> picked_up;          // in the order they were picked up
  std::string show_items_key = "alt";   // the show-items binding of config/params.ini
  bool always_show_labels = false;      // labels shown without the key (the game's option)
  int next_id = 1;
};

// The inventory grid: 10 columns by 4 rows.
inline constexpr int kInventoryColumns = 10;
inline constexpr int kInventoryRows = 4;
// The picture rectangle of an item of `size` slots whose top-left slot is `slot`.
cv::Rect inventory_rect(cv::Point slot, cv::Size size);

// Scenario API (each takes the game's lock).
// Drops an item at a place of the play area; returns its id.
int drop_item(Game& game, Item item, cv::Point pos);
// Puts an item in the inventory at `slot` or, without one, at the first place it fits
// (column by column). Returns its id, or nothing when it does not fit there.
std::optional<int> put_in_inventory(Game& game, Item item, std::optional<cv::Point> slot = std::nullopt);
std::vector<GroundEntry> ground_items(Game& game);
std::vector<InventoryEntry> inventory_items(Game& game);
std::vector<Item> picked_up(Game& game);
void clear_items(Game& game);

// Where each ground item's label is drawn this frame, after overlapping labels were pushed
// apart (id, box), in drawing order.
std::vector<std::pair<int, cv::Rect>> label_boxes(const ItemsState& state);

}  // namespace grindle::sim::items
