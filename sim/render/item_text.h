#pragma once
// Item text as the game draws it: tooltip boxes and one-line ground labels in Inconsolata, in the
// quality colours, anti-aliased at the game's size, on dark boxes. A capture of the game shows
// this text sharp, so whoever draws it into a frame also tells the game to keep the area out of
// the realism's blur (noise and brightness jitter still apply):
//
//   sim::render::ItemTextPainter painter;   // holds the font faces: one per thread
//   std::vector<sim::render::TextLine> lines{{"SHAKO", ItemColour::gold}, {"DEFENSE: 141", ItemColour::white}};
//   cv::Rect box = painter.draw_tooltip(frame, cursor, lines);   // above the cursor, kept inside the frame
//   game.keep_sharp(box);
//   cv::Rect label = painter.draw_label(frame, {x_centre, y_top}, "JAH RUNE", ItemColour::orange);
//   game.keep_sharp(label);
//
// tooltip() and label() return the box picture alone (what a reader cuts from a frame);
// as_captured() gives a picture the capture look without blur, for training data and tests.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "sim/core/realism.h"

namespace grindle::sim::render {

// The colours of item text; each lies inside the configuration's colour range of the same name.
enum class ItemColour { white, gray, blue, green, yellow, gold, orange, red };

// BGR of a text colour.
cv::Scalar bgr(ItemColour colour);
// "white", "gray", "blue", "green", "yellow", "gold", "orange", "red"; nullopt for other names.
std::optional<ItemColour> colour_by_name(std::string_view name);
std::string_view colour_name(ItemColour colour);

// Font sizes (FreeType pixel heights; capitals are about 0.62 of it) and box geometry.
inline constexpr int kTooltipTextHeight = 16;
inline constexpr int kLabelTextHeight = 15;
inline constexpr int kMinLabelBoxHeight = 10;  // the game's label boxes are 10 to 26 px high
inline constexpr int kMaxLabelBoxHeight = 26;

struct TextLine {
  std::string text;
  ItemColour colour = ItemColour::white;
};

struct TooltipStyle {
  int text_height = kTooltipTextHeight;
  int line_spacing = 0;  // pixels between baselines; 0: text_height * 5 / 4
  int margin_x = 12;     // box edge to the widest line
  int margin_y = 8;      // box edge to the first line's top and the last line's bottom
  int min_width = 0;     // the box is at least this wide
  cv::Scalar box = cv::Scalar(5, 5, 6);  // near black
  // White text in the palette's white unless set: the game's tooltips draw it at full brightness.
  std::optional<cv::Scalar> white;
};

struct LabelStyle {
  int text_height = kLabelTextHeight;
  int pad_x = 5;  // box edge to the text
  int pad_y = 3;  // box edge to the capitals' top and the baseline (descenders may reach the edge)
  // Dark enough that the ground reader's erode-to-black (threshold 14) stops at the box even
  // with a capture's noise on it.
  cv::Scalar box = cv::Scalar(5, 4, 4);
};

class ItemTextPainter {
 public:
  ItemTextPainter();  // throws std::runtime_error when Inconsolata is not installed
  ~ItemTextPainter();
  ItemTextPainter(const ItemTextPainter&) = delete;
  ItemTextPainter& operator=(const ItemTextPainter&) = delete;

  // Width of a line of text in pixels (advance widths).
  int text_width(const std::string& text, int text_height) const;

  cv::Size tooltip_size(const std::vector<TextLine>& lines, const TooltipStyle& style = {}) const;
  // The tooltip box alone: lines centred, in their colours.
  cv::Mat tooltip(const std::vector<TextLine>& lines, const TooltipStyle& style = {}) const;
  // Draws the tooltip with its bottom-left corner above-right of `anchor` (the cursor), moved to
  // stay inside the frame; returns the box.
  cv::Rect draw_tooltip(cv::Mat& frame, cv::Point anchor, const std::vector<TextLine>& lines,
                        const TooltipStyle& style = {}) const;

  cv::Size label_size(const std::string& text, const LabelStyle& style = {}) const;
  cv::Mat label(const std::string& text, ItemColour colour, const LabelStyle& style = {}) const;
  // Draws a label centred horizontally on `top_centre`.x with its top at `top_centre`.y (clipped
  // at the frame's edges); returns the box as drawn (inside the frame).
  cv::Rect draw_label(cv::Mat& frame, cv::Point top_centre, const std::string& text, ItemColour colour,
                      const LabelStyle& style = {}) const;

  // Draws one line of text with its left end at x and its baseline at `baseline` (anti-aliased).
  void draw_text(cv::Mat& img, const std::string& text, int x, int baseline, int text_height,
                 const cv::Scalar& colour) const;
  // Height of the capitals above the baseline for a text height.
  int cap_height(int text_height) const;

 private:
  struct Face;
  std::unique_ptr<Face> face_;
};

// A copy of `img` with the realism's brightness jitter and noise but never its blur: how text
// looks in a capture of the game.
cv::Mat as_captured(const cv::Mat& img, const Realism& realism, std::uint64_t seed, std::uint64_t frame_number);

}  // namespace grindle::sim::render
