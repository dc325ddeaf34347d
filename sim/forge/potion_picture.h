#pragma once
// The picture of a potion as the belt and the inventory show it: a round glass body with the
// liquid, a neck and a cork, on a transparent background (BGRA).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "sim/forge/paint.h"

namespace grindle::forge::kit {

inline constexpr int kPotionSize = 28;

// `body` is the radius of the round body (8 to 11); `square` draws a squat, square bottle (the
// rejuvenation potions).
inline cv::Mat potion(Painter& p, cv::Scalar liquid, int body, bool square = false) {
  cv::Mat img(kPotionSize, kPotionSize, CV_8UC4, cv::Scalar(0, 0, 0, 0));
  const cv::Scalar glass(70, 80, 90, 255), cork(40, 80, 120, 255);
  const cv::Point c(kPotionSize / 2, kPotionSize - body - 2);
  const cv::Scalar lq(liquid[0], liquid[1], liquid[2], 255);
  cv::rectangle(img, cv::Rect(c.x - 3, 2, 7, c.y - body), glass, cv::FILLED);
  cv::rectangle(img, cv::Rect(c.x - 3, 1, 7, 3), cork, cv::FILLED);
  if (square) {
    const cv::Rect r(c.x - body, c.y - body, 2 * body, 2 * body);
    cv::rectangle(img, r, glass, cv::FILLED);
    cv::rectangle(img, cv::Rect(r.x + 1, r.y + 2, r.width - 2, r.height - 3), lq, cv::FILLED);
  } else {
    cv::circle(img, c, body, glass, cv::FILLED, cv::LINE_AA);
    cv::circle(img, c, body - 1, lq, cv::FILLED, cv::LINE_AA);
  }
  // A little shading of the liquid and a highlight on the glass.
  for (int y = 0; y < img.rows; ++y)
    for (int x = 0; x < img.cols; ++x) {
      auto& px = img.at<cv::Vec4b>(y, x);
      if (px[3] == 0) continue;
      const int d = p.uniform(-6, 6);
      for (int ch = 0; ch < 3; ++ch) px[ch] = cv::saturate_cast<uchar>(px[ch] + d);
    }
  cv::circle(img, {c.x - body / 2, c.y - body / 2}, 2, cv::Scalar(220, 220, 230, 255), cv::FILLED);
  return img;
}

// Liquid colours of the potion kinds.
inline const cv::Scalar kHealingLiquid{35, 35, 200};
inline const cv::Scalar kManaLiquid{200, 60, 30};
inline const cv::Scalar kRejuvLiquid{190, 40, 170};

}  // namespace grindle::forge::kit
