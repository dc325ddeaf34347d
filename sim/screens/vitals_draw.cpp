// Drawing of the globes, the mercenary's life bar and the belt.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "sim/forge/forge.h"
#include "sim/forge/layout.h"
#include "sim/forge/potion_picture.h"
#include "sim/screens/pictures.h"
#include "sim/screens/vitals.h"

namespace grindle::sim {

namespace L = grindle::forge::layout;

cv::Rect belt_slot(int column, int row) {
  const int left = kPotion1.x - kPotionSlot / 2 + column * kPotionNext;
  const int top = kPotion1.y - kPotionSlot / 2 - static_cast<int>(std::floor(row * kPotionNext * 0.92));
  return {left, top, kPotionSlot, kPotionSlot};
}

namespace {

const cv::Scalar kEmptyGlobe{20, 20, 24};

// A globe whose liquid stands at `fill` of the slice's height: the rows of the slice below the
// level are liquid, the row the level cuts is mixed by how much of it lies below.
void draw_globe(cv::Mat& frame, cv::Point centre, const cv::Rect& slice, double fill, cv::Scalar liquid) {
  const int inner = L::kGlobeRadius - 6;
  cv::circle(frame, centre, L::kGlobeRadius, cv::Scalar(60, 90, 110), cv::FILLED, cv::LINE_AA);
  cv::circle(frame, centre, inner, kEmptyGlobe, cv::FILLED);
  fill = std::clamp(fill, 0.0, 1.0);
  if (fill <= 0) return;
  const double level = slice.y + slice.height * (1.0 - fill);  // liquid below this line
  const int inner2 = inner * inner;
  for (int y = std::max(0, centre.y - inner); y <= std::min(frame.rows - 1, centre.y + inner); ++y) {
    double cover;
    if (y < slice.y) cover = fill >= 1.0 ? 1.0 : 0.0;
    else cover = std::clamp(y + 1 - level, 0.0, 1.0);
    if (cover <= 0) continue;
    const int dy = y - centre.y;
    const int half = static_cast<int>(std::sqrt(static_cast<double>(std::max(0, inner2 - dy * dy))));
    auto* row = frame.ptr<cv::Vec3b>(y);
    for (int x = std::max(0, centre.x - half); x <= std::min(frame.cols - 1, centre.x + half); ++x)
      for (int ch = 0; ch < 3; ++ch)
        row[x][ch] = cv::saturate_cast<uchar>(liquid[ch] * cover + kEmptyGlobe[ch] * (1.0 - cover));
  }
}

// A potion picture per key and seed; keys the forge has no picture for (a stamina potion, say)
// are drawn as a yellow potion.
const cv::Mat& potion_picture(const std::string& key, std::uint64_t seed) {
  static std::mutex m;
  static std::map<std::pair<std::string, std::uint64_t>, cv::Mat> store;
  std::lock_guard lk(m);
  auto& slot = store[{key, seed}];
  if (slot.empty()) {
    if (pictures::has(key)) {
      slot = pictures::get(key);
    } else {
      forge::Painter p(seed, "sim:potion:" + key);
      slot = forge::kit::potion(p, cv::Scalar(40, 200, 210), 9);
    }
  }
  return slot;
}

}  // namespace

void draw_globes(cv::Mat& frame, const InGameView& v, const VitalsState* vitals) {
  const bool poisoned = vitals && vitals->poisoned;
  draw_globe(frame, L::kLifeGlobe, kHealthSlice, v.life, poisoned ? cv::Scalar(40, 170, 40) : cv::Scalar(30, 30, 190));
  draw_globe(frame, L::kManaGlobe, kManaSlice, v.mana, cv::Scalar(190, 60, 30));
}

void draw_merc_bar(cv::Mat& frame, const InGameView& v) {
  if (!v.merc_alive || v.left != LeftPanelKind::none) return;  // a left panel covers the portrait
  cv::rectangle(frame, cv::Rect(kMercBar.x - 3, kMercBar.y - 4, kMercBarWidth + 6, 9), cv::Scalar(0, 0, 0), cv::FILLED);
  const int len = static_cast<int>(std::lround(kMercBarWidth * std::clamp(v.merc_life, 0.0, 1.0)));
  if (len > 0) cv::rectangle(frame, cv::Rect(kMercBar.x, kMercBar.y - 1, len, 3), cv::Scalar(40, 200, 40), cv::FILLED);
}

void draw_belt(cv::Mat& frame, const InGameView& v, const VitalsState* vitals, std::uint64_t seed) {
  const VitalsState none;
  const VitalsState& s = vitals ? *vitals : none;
  const int rows = v.belt_expandable ? 1 : std::clamp(s.belt_rows, 1, 4);  // closed: the bottom row only
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < rows; ++r) {
      const cv::Rect slot = belt_slot(c, r);
      cv::rectangle(frame, slot, cv::Scalar(16, 17, 19), cv::FILLED);
      cv::rectangle(frame, slot, cv::Scalar(60, 70, 80), 1);
      const std::string& key = s.belt[c][r];
      if (key.empty()) continue;
      const cv::Mat& pic = potion_picture(key, seed);
      pictures::draw(frame, pic, {slot.x + (slot.width - pic.cols) / 2, slot.y + (slot.height - pic.rows) / 2});
    }
}

}  // namespace grindle::sim
