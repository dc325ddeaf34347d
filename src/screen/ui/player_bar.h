#pragma once
// The experience bar of the player bar: its hover text read by OCR.
#include <cstdint>
#include <string>
#include <utility>

#include <opencv2/core.hpp>

namespace grindle::ui::player_bar {

using Experience = std::pair<std::int64_t, std::int64_t>;  // (current, needed for the next level)

// Hovers the bar (ui_pos xp_bar_x, xp_bar_y), captures, moves the cursor away and reads the hover
// text (ui_roi xp_bar_text). (0, 0) when unreadable.
Experience get_experience();

// The OCR text of the hover text region of `img`.
std::string read_experience_text(const cv::Mat& img);

// The two numbers of a hover text whose words (split at single blanks) read "EXPERIENCE:",
// current, "/", needed; "," and "." inside the numbers are dropped. Any other text logs
// "EXP OCR Error: {words}. Exception: {why}" (warning) and gives (0, 0).
Experience parse_experience(const std::string& text);

}  // namespace grindle::ui::player_bar
