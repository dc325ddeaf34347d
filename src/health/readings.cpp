#include "health/readings.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "core/config.h"
#include "utils/misc.h"

namespace grindle::health {

namespace {
double share(const cv::Mat& part, const config::ColorRange& range) {
  if (part.empty()) return 0.0;
  const auto [mask, filtered] = misc::color_filter(part, range);
  return static_cast<double>(cv::countNonZero(mask)) / static_cast<double>(part.total());
}
}  // namespace

double get_health(const cv::Mat& img) {
  const auto cfg = config::current();
  const cv::Mat part = misc::cut_roi(img, misc::to_rect(cfg->ui_roi.at("health_slice")));
  return std::max(share(part, cfg->colors.at("health_globe_red")), share(part, cfg->colors.at("health_globe_green")));
}

double get_mana(const cv::Mat& img) {
  const auto cfg = config::current();
  return share(misc::cut_roi(img, misc::to_rect(cfg->ui_roi.at("mana_slice"))), cfg->colors.at("mana_globe"));
}

double get_merc_health(const cv::Mat& img) {
  const auto cfg = config::current();
  const cv::Rect row(cfg->ui_pos.at("merc_health_left"), cfg->ui_pos.at("merc_health_top"),
                     cfg->ui_pos.at("merc_health_width"), 1);
  const cv::Mat part = misc::cut_roi(img, row);
  if (part.empty()) return 0.0;
  cv::Mat grey;
  cv::cvtColor(part, grey, part.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  double peak = 0;
  cv::minMaxLoc(grey, nullptr, &peak);
  const double limit = std::max(5.0, peak / 2.0);
  int lit = 0;
  for (int x = 0; x < grey.cols; ++x) lit += grey.at<uchar>(0, x) > limit;
  return static_cast<double>(lit) / static_cast<double>(row.width);
}

}  // namespace grindle::health
