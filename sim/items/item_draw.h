#pragma once
// How the simulated game draws items: ground labels (one dark box per text line, in the quality
// colours, the lines of one item stacked), the tooltip box of a hovered item, and item pictures
// by size. The text is the game's item text (sim/render/item_text.h); whoever draws it into a
// frame keeps its area out of the frame's blur (Game::keep_sharp).
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "sim/items/sim_item.h"
#include "sim/render/item_text.h"

namespace grindle::sim::items {

inline constexpr int kTooltipMinWidth = 220;
// Ground labels at the larger of the game's label sizes: capitals of 10 to 11 pixels.
inline constexpr int kLabelTextHeight = 17;

render::ItemColour render_colour(TextColour c);

// Size of the label of these lines (one box per line, stacked, each centred on the widest).
cv::Size label_size(const std::vector<TextLine>& lines);
// Draws the label with its top-left corner at `at`; a hovered label's boxes are lit. Returns the
// area drawn.
cv::Rect draw_label(cv::Mat& frame, const std::vector<TextLine>& lines, cv::Point at, bool hovered);

cv::Size tooltip_size(const std::vector<TextLine>& lines);
// The tooltip box for an item whose picture covers `item_rect`: centred above it, inside the frame.
cv::Rect tooltip_rect(const std::vector<TextLine>& lines, const cv::Rect& item_rect, cv::Size frame);
// Draws the tooltip with its top-left corner at box's; returns the area drawn.
cv::Rect draw_tooltip(cv::Mat& frame, const std::vector<TextLine>& lines, const cv::Rect& box);

// The item's picture in the inventory (its size in slots times the slot pitch) or on the ground.
void draw_icon(cv::Mat& frame, const Item& item, const cv::Rect& where, std::uint64_t seed);

}  // namespace grindle::sim::items
