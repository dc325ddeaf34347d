#include "screen/capture_seam.h"

#include <stdexcept>

namespace grindle::screen_detail::capture {

cv::Mat grab_frame() { throw std::logic_error("grab: no capture module in this build"); }

cv::Point screen_to_monitor(cv::Point p) { return p; }

}  // namespace grindle::screen_detail::capture
