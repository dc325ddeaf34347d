#pragma once
// Life, mana and the mercenary's life as fractions (0..1), each read from one captured frame of
// the whole client area.
#include <opencv2/core.hpp>

namespace grindle::health {

// The share of ui_roi health_slice inside colour range health_globe_red, or inside
// health_globe_green (a poisoned character), whichever is larger.
[[nodiscard]] double get_health(const cv::Mat& img);
// The share of ui_roi mana_slice inside colour range mana_globe.
[[nodiscard]] double get_mana(const cv::Mat& img);
// The share of the one-pixel row of the mercenary's life bar (ui_pos merc_health_left, _top,
// _width) that is lit: grey above 5 and at least half as bright as the row's brightest pixel,
// so that the soft end a scaled or filtered capture gives the bar does not count as life.
[[nodiscard]] double get_merc_health(const cv::Mat& img);

}  // namespace grindle::health
