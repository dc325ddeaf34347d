#pragma once
// The belt: its slots on the screen, what a slot holds (by the potion's colour), the potion needs
// read from it, opening and closing the whole belt, and drinking (or giving the mercenary) a
// potion of a kind.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::items::belt {

// The rectangle of slot (column 0..3, row 0..3; row 0 is the bottom row on the potion keys).
[[nodiscard]] cv::Rect slot_rect(int column, int row);

// "empty", "rejuv", "health" or "mana" for the picture of one slot. Anything that is none of
// the three potions (another item, a dark slot) is "empty".
[[nodiscard]] std::string potion_type(const cv::Mat& slot);

// What the slots of the first `rows` rows show: kinds[column][row].
using Contents = std::array<std::vector<std::string>, 4>;
[[nodiscard]] Contents read(const cv::Mat& img, int rows);

// How many potions of each kind are missing from belt contents (every column's bottom slot read),
// given the columns configured for each kind: a column's bottom potion sets its kind and each
// empty slot above it is one missing potion; an empty column goes to the first kind (rejuv,
// health, mana) that still has columns left, all of its rows missing.
struct PotNeeds {
  int rejuv = 0, health = 0, mana = 0;
  friend bool operator==(const PotNeeds&, const PotNeeds&) = default;
};
[[nodiscard]] PotNeeds pot_needs(const Contents& contents, int rows, int rejuv_columns, int health_columns,
                                 int mana_columns);

// Shows the whole belt (belt_rows > 1 and the collapsed-belt marker visible): the frame with the
// belt shown, or no value when it did not open within 1 s.
[[nodiscard]] std::optional<cv::Mat> open(std::optional<cv::Mat> img = std::nullopt);
// Collapses a shown belt (esc; waits up to 2 s for the marker). No value when it stayed open.
[[nodiscard]] std::optional<cv::Mat> close(std::optional<cv::Mat> img = std::nullopt);

// Drinks (or with `merc` gives the mercenary, shift + key) the potion of `kind` in the first
// bottom slot that holds one; `hp` and `mp` are only for the log line. Raises the need of the
// kind by one. False when no bottom slot holds that kind.
bool drink_potion(const std::string& kind, bool merc = false, double hp = 0, double mp = 0);

// Reads the belt and sets the health, mana and rejuv needs. A column of a kind beyond its
// configured columns is drunk empty first, so that it can be refilled with the right kind. A belt
// that cannot be shown means a wrong show_belt hotkey: a configuration fault (config::ConfigError).
void update_pot_needs();

}  // namespace grindle::items::belt
