#pragma once
// Questions about the bottom bar's two skill slots: which skill shows on a slot, whether the
// right skill is usable, how many charges it has left, and whether a town portal is at hand.
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::ui::skills {

// Search threshold of the skill icons on their slots.
inline constexpr double kSkillThreshold = 0.84;
// The right icon counts as usable when the mean of its pixel values (all channels) is above this.
inline constexpr double kActiveMean = 75.0;

// True at the first of `keys` found on the left / right slot (ui_roi skill_left / skill_right)
// of `img`, or of a new capture.
bool is_left_skill_selected(const std::vector<std::string>& keys, const cv::Mat& img);
bool is_left_skill_selected(const std::vector<std::string>& keys);
bool is_right_skill_selected(const std::vector<std::string>& keys, const cv::Mat& img);
bool is_right_skill_selected(const std::vector<std::string>& keys);

// The right icon (ui_pos skill_right_x, skill_y as its centre, skill_width x skill_height) is lit,
// not greyed. The skill must be on the right slot already.
bool is_right_skill_active(const cv::Mat& img);
bool is_right_skill_active();

// Puts teleport on the right slot with `hotkey` unless it shows there already; true when
// TELE_ACTIVE or TELE_INACTIVE shows on the slot afterwards.
bool select_tp(const std::string& hotkey);

// Presses the town-portal key (char town_portal) and waits up to 4 s for the town-portal skill on
// the right slot. False without a key, or when it does not show ("You are out of tps").
bool has_tps();

// The charges left on the right skill, read from the lower half of its icon in the colour
// skill_charges; no value when no number can be read.
std::optional<int> get_skill_charges(const std::optional<cv::Mat>& img = std::nullopt);

// The part of the right skill region where the charges are printed: (x - 1, y + h / 2, w,
// h / 2 + 5), halves rounded to the even neighbour.
cv::Rect charges_region(const cv::Rect& skill_right);

}  // namespace grindle::ui::skills
