#pragma once
// A picture for a person: the frame with every label the ground reader found boxed, and beside
// each box what the reader returned (name, quality, base, amount), and the tooltip reader's result
// beside the tooltip box.
#include <optional>

#include <opencv2/core.hpp>

#include "items/ground_loot.h"
#include "items/tooltip.h"

namespace grindle::d2r_image {

cv::Mat draw_ground_loot(const cv::Mat& frame, const GroundItemList& loot);
cv::Mat draw_hovered_item(const cv::Mat& frame, const std::optional<HoveredItem>& item, const ItemText& text);

}  // namespace grindle::d2r_image
