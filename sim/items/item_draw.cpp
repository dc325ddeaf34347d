#include "sim/items/item_draw.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <opencv2/imgproc.hpp>

#include "sim/forge/keys_common.h"
#include "sim/forge/paint.h"

namespace grindle::sim::items {

namespace {

const render::ItemTextPainter& painter() {
  thread_local render::ItemTextPainter p;
  return p;
}

render::TooltipStyle tooltip_style() {
  render::TooltipStyle s;
  s.min_width = kTooltipMinWidth;
  s.white = cv::Scalar(255, 255, 255);
  return s;
}

void paste(cv::Mat& frame, const cv::Mat& picture, cv::Point at) {
  const cv::Rect r(at, picture.size());
  const cv::Rect inside = r & cv::Rect(0, 0, frame.cols, frame.rows);
  if (inside.empty()) return;
  picture(cv::Rect(inside.x - r.x, inside.y - r.y, inside.width, inside.height)).copyTo(frame(inside));
}

}  // namespace

render::ItemColour render_colour(TextColour c) {
  switch (c) {
    case TextColour::white: return render::ItemColour::white;
    case TextColour::gray: return render::ItemColour::gray;
    case TextColour::blue: return render::ItemColour::blue;
    case TextColour::green: return render::ItemColour::green;
    case TextColour::yellow: return render::ItemColour::yellow;
    case TextColour::gold: return render::ItemColour::gold;
    case TextColour::orange: return render::ItemColour::orange;
    case TextColour::red: return render::ItemColour::red;
  }
  return render::ItemColour::white;
}

cv::Size label_size(const std::vector<TextLine>& lines) {
  int w = 0, h = 0;
  for (const auto& l : lines) {
    render::LabelStyle style;
    style.text_height = kLabelTextHeight;
    const cv::Size s = painter().label_size(l.text, style);
    w = std::max(w, s.width);
    h += s.height;
  }
  return {w, h};
}

cv::Rect draw_label(cv::Mat& frame, const std::vector<TextLine>& lines, cv::Point at, bool hovered) {
  const cv::Size size = label_size(lines);
  render::LabelStyle style;
  style.text_height = kLabelTextHeight;
  if (hovered) style.box = cv::Scalar(248, 248, 248);  // the label under the cursor lights up
  int y = at.y;
  for (const auto& l : lines) {
    const cv::Mat box = painter().label(l.text, render_colour(l.colour), style);
    paste(frame, box, {at.x + (size.width - box.cols) / 2, y});
    y += box.rows;
  }
  return cv::Rect(at, size) & cv::Rect(0, 0, frame.cols, frame.rows);
}

cv::Size tooltip_size(const std::vector<TextLine>& lines) {
  std::vector<render::TextLine> r;
  for (const auto& l : lines) r.push_back({l.text, render_colour(l.colour)});
  return painter().tooltip_size(r, tooltip_style());
}

cv::Rect tooltip_rect(const std::vector<TextLine>& lines, const cv::Rect& item_rect, cv::Size frame) {
  const cv::Size s = tooltip_size(lines);
  int x = item_rect.x + item_rect.width / 2 - s.width / 2;
  x = std::clamp(x, 0, std::max(0, frame.width - s.width));
  int y = item_rect.y - 4 - s.height;
  if (y < 0) y = std::min(frame.height - s.height, item_rect.y + item_rect.height + 4);
  return {x, std::max(0, y), s.width, s.height};
}

cv::Rect draw_tooltip(cv::Mat& frame, const std::vector<TextLine>& lines, const cv::Rect& box) {
  std::vector<render::TextLine> r;
  for (const auto& l : lines) r.push_back({l.text, render_colour(l.colour)});
  cv::Mat picture = painter().tooltip(r, tooltip_style());
  // The box's thin edge sets it off from the panel behind it.
  cv::rectangle(picture, {0, 0}, {picture.cols - 1, picture.rows - 1}, cv::Scalar(46, 46, 50), 1);
  paste(frame, picture, box.tl());
  return cv::Rect(box.tl(), picture.size()) & cv::Rect(0, 0, frame.cols, frame.rows);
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
