#pragma once
// Colours and small drawing recipes shared by the key tables.
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "sim/forge/forge.h"
#include "sim/forge/paint.h"

namespace grindle::forge::kit {

inline const cv::Scalar kGold{70, 190, 225};
inline const cv::Scalar kWhite{225, 225, 225};
inline const cv::Scalar kGrey{150, 150, 150};
inline const cv::Scalar kRed{45, 45, 205};
inline const cv::Scalar kBlack{12, 12, 12};
inline const cv::Scalar kPanel{28, 34, 40};
inline const cv::Scalar kBronze{40, 90, 130};

// Two tabs side by side, the one at `active` (0 left, 1 right) lit: light face, dark text; the
// other dark face, light text. Lit and unlit tabs have opposite polarity, so they never match
// each other however the brightness of a frame changes.
inline cv::Mat tab_pair(Painter& p, cv::Size size, const std::string& left, const std::string& right, int active) {
  cv::Mat img(size, CV_8UC3);
  const int half = size.width / 2;
  for (int i = 0; i < 2; ++i) {
    const bool lit = i == active;
    const cv::Size s(i == 0 ? half : size.width - half, size.height);
    cv::Mat tab = p.button(s, i == 0 ? left : right, lit ? cv::Scalar(90, 170, 205) : cv::Scalar(30, 30, 34),
                           lit ? kBlack : kGrey);
    tab.copyTo(img(cv::Rect(i == 0 ? 0 : half, 0, s.width, s.height)));
  }
  return img;
}

// A lit tab (light face, dark text) and its unlit counterpart (dark face, grey text).
inline cv::Mat lit_tab(Painter& p, cv::Size size, const std::string& text) {
  return p.button(size, text, cv::Scalar(90, 170, 205), kBlack);
}
inline cv::Mat unlit_tab(Painter& p, cv::Size size, const std::string& text) {
  return p.button(size, text, cv::Scalar(30, 30, 34), kGrey);
}

// The waypoint panel's five act tabs side by side (kWaypointTab wide, kWaypointTabStride apart)
// with the tab of `active_act` (1 to 5) lit.
inline constexpr int kWaypointTabStride = 96;
inline const cv::Size kWaypointTab{90, 26};
inline cv::Mat waypoint_tab_row(Painter& p, int active_act) {
  static const char* const acts[] = {"Act I", "Act II", "Act III", "Act IV", "Act V"};
  cv::Mat row(kWaypointTab.height, 4 * kWaypointTabStride + kWaypointTab.width, CV_8UC3, kPanel);
  for (int a = 1; a <= 5; ++a) {
    const cv::Mat tab = a == active_act ? lit_tab(p, kWaypointTab, acts[a - 1]) : unlit_tab(p, kWaypointTab, acts[a - 1]);
    tab.copyTo(row(cv::Rect((a - 1) * kWaypointTabStride, 0, kWaypointTab.width, kWaypointTab.height)));
  }
  return row;
}

// A framed emblem: the picture of an icon (portraits, skill icons, buttons with a symbol).
inline cv::Mat icon(Painter& p, cv::Size size, int hue) {
  cv::Mat img = p.emblem(size, hue);
  cv::rectangle(img, {0, 0}, {size.width - 1, size.height - 1}, cv::Scalar(20, 60, 90), 2);
  return img;
}

}  // namespace grindle::forge::kit
