#pragma once
// The black loading screen between areas and games.
#include <opencv2/core.hpp>

namespace grindle::ui::loading {

// Below this average of the left strip's pixel values a frame is a black loading screen.
inline constexpr double kBlackLimit = 1.5;

// True when the left strip of `img` (full height, columns 0 up to the width of ui_roi
// loading_left_black) averages below kBlackLimit over all three channels.
bool is_black_screen(const cv::Mat& img);
// is_black_screen on a new capture.
bool check_for_black_screen();
// Checks every 0.02 s (clock time) until a black screen shows (true) or `timeout` seconds passed.
bool wait_for_loading_screen(double timeout = 10.0);

}  // namespace grindle::ui::loading
