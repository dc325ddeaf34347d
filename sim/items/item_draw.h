#pragma once
// How the simulated game draws items: ground labels (one box, one line per text line, in the
// quality colours, on a dark box), the tooltip box of a hovered item, and inventory icons by
// size. Text is Inconsolata, anti-aliased at the game's size and never blurred.
#include <vector>

#include <opencv2/core.hpp>

#include "sim/items/sim_item.h"

namespace grindle::sim::items {

inline constexpr int kLabelTextHeight = 17;    // font pixel size of ground labels
inline constexpr int kTooltipTextHeight = 17;  // font pixel size of tooltips
inline constexpr int kLabelPadX = 6;
inline constexpr int kLabelPadY = 3;
inline constexpr int kTooltipPad = 9;
inline constexpr int kTooltipMinWidth = 220;

// The colour a text colour is drawn in on a ground label (white is dimmer there than in a
// tooltip: the game's label white stays below the highlight's brightness).
cv::Scalar label_colour(TextColour c);
cv::Scalar tooltip_colour(TextColour c);

// Size of the label box of these lines.
cv::Size label_size(const std::vector<TextLine>& lines);
// Draws the label box with its top-left corner at `at`. A hovered label is drawn lit.
void draw_label(cv::Mat& frame, const std::vector<TextLine>& lines, cv::Point at, bool hovered);

cv::Size tooltip_size(const std::vector<TextLine>& lines);
// The tooltip box for an item whose picture covers `item_rect`: centred above it, inside the frame.
cv::Rect tooltip_rect(const std::vector<TextLine>& lines, const cv::Rect& item_rect, cv::Size frame);
void draw_tooltip(cv::Mat& frame, const std::vector<TextLine>& lines, const cv::Rect& box);

// The item's picture in the inventory (its size in slots times the slot pitch) or on the ground.
void draw_icon(cv::Mat& frame, const Item& item, const cv::Rect& where, std::uint64_t seed);

}  // namespace grindle::sim::items
