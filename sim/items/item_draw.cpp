#include "sim/items/item_draw.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

#include "sim/forge/keys_common.h"
#include "sim/forge/paint.h"

namespace grindle::sim::items {

namespace {

cv::freetype::FreeType2& font() {
  thread_local cv::Ptr<cv::freetype::FreeType2> f = [] {
    auto p = cv::freetype::createFreeType2();
    p->loadFontData(forge::font_path(forge::Font::mono), 0);
    return p;
  }();
  return *f;
}

int text_width(const std::string& text, int height) {
  int base = 0;
  return font().getTextSize(text, height, -1, &base).width;
}

int line_pitch(int height) { return height + 3; }

// Text drawn with its cap line at `top` (anti-aliased, blended over what is there).
void put(cv::Mat& frame, const std::string& text, cv::Point left_top, int height, const cv::Scalar& colour) {
  // Inconsolata's capitals stand about 0.62 of the pixel size above the baseline.
  const int baseline = left_top.y + static_cast<int>(height * 0.78);
  font().putText(frame, text, {left_top.x, baseline}, height, colour, -1, cv::LINE_AA, true);
}

void dark_box(cv::Mat& frame, const cv::Rect& box, const cv::Scalar& fill, double opacity) {
  const cv::Rect r = box & cv::Rect(0, 0, frame.cols, frame.rows);
  if (r.empty()) return;
  cv::Mat roi = frame(r);
  cv::Mat solid(roi.size(), roi.type(), fill);
  cv::addWeighted(solid, opacity, roi, 1.0 - opacity, 0.0, roi);
}

}  // namespace

cv::Scalar label_colour(TextColour c) {
  if (c == TextColour::white) return {215, 215, 215};
  return colour_bgr(c);
}

cv::Scalar tooltip_colour(TextColour c) { return colour_bgr(c); }

cv::Size label_size(const std::vector<TextLine>& lines) {
  int w = 0;
  for (const auto& l : lines) w = std::max(w, text_width(l.text, kLabelTextHeight));
  return {w + 2 * kLabelPadX, static_cast<int>(lines.size()) * line_pitch(kLabelTextHeight) + 2 * kLabelPadY};
}

void draw_label(cv::Mat& frame, const std::vector<TextLine>& lines, cv::Point at, bool hovered) {
  const cv::Size size = label_size(lines);
  const cv::Rect box(at, size);
  if (hovered) {
    dark_box(frame, box, cv::Scalar(238, 238, 238), 1.0);
  } else {
    dark_box(frame, box, cv::Scalar(3, 3, 4), 0.95);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int w = text_width(lines[i].text, kLabelTextHeight);
    const cv::Point tl(at.x + (size.width - w) / 2,
                       at.y + kLabelPadY + static_cast<int>(i) * line_pitch(kLabelTextHeight) + 2);
    put(frame, lines[i].text, tl, kLabelTextHeight, label_colour(lines[i].colour));
  }
}

cv::Size tooltip_size(const std::vector<TextLine>& lines) {
  int w = 0;
  for (const auto& l : lines) w = std::max(w, text_width(l.text, kTooltipTextHeight));
  return {std::max(kTooltipMinWidth, w + 2 * kTooltipPad),
          static_cast<int>(lines.size()) * (kTooltipTextHeight + 5) + 2 * kTooltipPad - 4};
}

cv::Rect tooltip_rect(const std::vector<TextLine>& lines, const cv::Rect& item_rect, cv::Size frame) {
  const cv::Size s = tooltip_size(lines);
  int x = item_rect.x + item_rect.width / 2 - s.width / 2;
  x = std::clamp(x, 0, std::max(0, frame.width - s.width));
  int y = item_rect.y - 4 - s.height;
  if (y < 0) y = std::min(frame.height - s.height, item_rect.y + item_rect.height + 4);
  return {x, std::max(0, y), s.width, s.height};
}

void draw_tooltip(cv::Mat& frame, const std::vector<TextLine>& lines, const cv::Rect& box) {
  dark_box(frame, box, cv::Scalar(3, 3, 4), 0.94);
  cv::rectangle(frame, box, cv::Scalar(46, 46, 50), 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int w = text_width(lines[i].text, kTooltipTextHeight);
    const cv::Point tl(box.x + (box.width - w) / 2, box.y + kTooltipPad + static_cast<int>(i) * (kTooltipTextHeight + 5));
    put(frame, lines[i].text, tl, kTooltipTextHeight, tooltip_colour(lines[i].colour));
  }
}

void draw_icon(cv::Mat& frame, const Item& item, const cv::Rect& where, std::uint64_t seed) {
  static std::mutex m;
  static std::map<std::tuple<std::string, int, int, std::uint64_t>, cv::Mat> cache;
  cv::Mat icon;
  {
    std::lock_guard lk(m);
    auto& slot = cache[{item.base_key, where.width, where.height, seed}];
    if (slot.empty()) {
      forge::Painter p(seed, "item:" + item.base_key);
      const int hue = static_cast<int>(forge::stable_hash(item.base_key) % 180);
      slot = p.sprite(where.size(), hue);
    }
    icon = slot;
  }
  const cv::Rect r = where & cv::Rect(0, 0, frame.cols, frame.rows);
  if (r.empty()) return;
  // Blend by the sprite's alpha.
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const cv::Vec4b& s = icon.at<cv::Vec4b>(y + r.y - where.y, x + r.x - where.x);
      if (s[3] < 2) continue;
      cv::Vec3b& d = frame.at<cv::Vec3b>(r.y + y, r.x + x);
      const double a = s[3] / 255.0;
      for (int c = 0; c < 3; ++c) d[c] = cv::saturate_cast<uchar>(s[c] * a + d[c] * (1 - a));
    }
  }
}

}  // namespace grindle::sim::items
