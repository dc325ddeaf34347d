// Pictures of the skill icons of the bottom bar's two skill slots. A usable skill is drawn lit;
// the same icon greyed means it cannot be used now (teleport in town, for example).
#include <array>

#include "sim/forge/keys_common.h"

namespace grindle::forge {

using namespace kit;

namespace {
cv::Scalar hsv_colour(int h, int s, int v) {
  cv::Mat px(1, 1, CV_8UC3, cv::Scalar(h, s, v));
  cv::cvtColor(px, px, cv::COLOR_HSV2BGR);
  const auto c = px.at<cv::Vec3b>(0, 0);
  return {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
}

// A lit skill icon: a bright face in the skill's hue with a symbol on it; bright enough that the
// icon's mean value is well above the usable limit, and its greyed form well below it.
cv::Mat skill_icon(Painter& p, int hue) {
  cv::Mat img = p.emblem({44, 44}, hue, hsv_colour(hue, 110, 200));
  cv::rectangle(img, {0, 0}, {43, 43}, cv::Scalar(20, 60, 90), 2);
  return img;
}
}  // namespace

void add_keys_skills(KeyTable& t) {
  const Folder T = Folder::templates;
  t.add("TELE_ACTIVE", T, [](Painter& p) {
    // Teleport: a figure between two rings, in violet (no blue, so charge digits stand out).
    cv::Mat img = skill_icon(p, 150);
    cv::ellipse(img, {22, 22}, {15, 8}, 0, 0, 360, cv::Scalar(250, 230, 250), 2, cv::LINE_AA);
    cv::line(img, {22, 8}, {22, 36}, cv::Scalar(60, 20, 70), 4, cv::LINE_AA);
    cv::circle(img, {22, 9}, 4, cv::Scalar(60, 20, 70), cv::FILLED, cv::LINE_AA);
    return img;
  });
  t.derive("TELE_INACTIVE", T, "TELE_ACTIVE", [](const cv::Mat& b) { return greyed(b); });
  // Skills the builds put on their slots (leap, the paladin's vigor aura, battle command and
  // battle orders).
  const std::array<std::pair<const char*, int>, 4> others{{{"LEAP", 20}, {"VIGOR", 60}, {"BC", 0}, {"BO", 170}}};
  for (const auto& [key, hue] : others) {
    const int h = hue;
    t.add(key, T, [h](Painter& p) {
      cv::Mat img = skill_icon(p, h);
      cv::circle(img, {22, 22}, 9, hsv_colour((h + 90) % 180, 200, 230), 3, cv::LINE_AA);
      return img;
    });
  }
}

}  // namespace grindle::forge
