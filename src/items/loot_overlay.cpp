#include "items/loot_overlay.h"

#include <algorithm>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

namespace grindle::d2r_image {

namespace {

// One line of small text on a dark strip, so it reads on any background.
void note(cv::Mat& img, const std::string& text, cv::Point at, const cv::Scalar& colour) {
  int base = 0;
  const cv::Size s = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, 0.38, 1, &base);
  at.x = std::clamp(at.x, 0, std::max(0, img.cols - s.width - 4));
  at.y = std::clamp(at.y, s.height + 2, img.rows - base - 2);
  cv::rectangle(img, {at.x - 2, at.y - s.height - 2}, {at.x + s.width + 2, at.y + base + 1}, cv::Scalar(20, 20, 20),
                cv::FILLED);
  cv::putText(img, text, at, cv::FONT_HERSHEY_SIMPLEX, 0.38, colour, 1, cv::LINE_AA);
}

}  // namespace

cv::Mat draw_ground_loot(const cv::Mat& frame, const GroundItemList& loot) {
  cv::Mat out = frame.clone();
  for (const auto& g : loot.items) {
    cv::rectangle(out, g.BoundingBox, cv::Scalar(0, 255, 255), 1);
    const cv::Point right(g.BoundingBox.x + g.BoundingBox.width + 4, g.BoundingBox.y + 10);
    note(out, fmt::format("{} | {}", g.Name, g.Quality), right, cv::Scalar(0, 255, 255));
    std::string second = "base " + g.BaseItem.display_name;
    if (g.Amount) second += " | amount " + *g.Amount;
    if (g.NTIPAliasFlag.count("0x10") && g.NTIPAliasFlag.at("0x10")) second += " | identified";
    note(out, second, right + cv::Point(0, 13), cv::Scalar(200, 255, 200));
  }
  note(out, fmt::format("{} labels read", loot.items.size()), {8, 16}, cv::Scalar(255, 255, 255));
  return out;
}

cv::Mat draw_hovered_item(const cv::Mat& frame, const std::optional<HoveredItem>& item, const ItemText& text) {
  cv::Mat out = frame.clone();
  if (!text.ocr_result) {
    note(out, "no tooltip found", {8, 16}, cv::Scalar(0, 0, 255));
    return out;
  }
  cv::rectangle(out, text.roi, cv::Scalar(0, 255, 255), 1);
  cv::Point at(text.roi.x, text.roi.y + text.roi.height + 14);
  if (!item) {
    note(out, "tooltip read, text not resolved: " + text.ocr_result->text.substr(0, 60), at, cv::Scalar(0, 0, 255));
    return out;
  }
  note(out, fmt::format("{} | {} | base {}", item->Name, item->Quality, item->BaseItem.display_name), at,
       cv::Scalar(0, 255, 255));
  int row = 1;
  for (const auto& [k, v] : item->NTIPAliasStat) {
    note(out, fmt::format("stat {} = {}", k, v), at + cv::Point(0, 13 * row), cv::Scalar(200, 255, 200));
    if (++row > 14) break;
  }
  return out;
}

}  // namespace grindle::d2r_image
