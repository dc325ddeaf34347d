#pragma once
// Where the screen code gets its frames and monitor coordinates from: the capture module.
#include <opencv2/core.hpp>

namespace grindle::screen_detail::capture {

// A 1280 x 720 BGR frame (through the capture cache).
cv::Mat grab_frame();
// Screen-frame point to the monitor frame (clamped inside the client area).
cv::Point screen_to_monitor(cv::Point p);

}  // namespace grindle::screen_detail::capture
