#pragma once
// Pictures of game-like text for the OCR tests, drawn with Inconsolata, and a working folder whose
// assets/ points at the repository's OCR assets.
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::ocr::testing {

// Makes assets/tessdata and assets/word_lists of the current directory point at the source tree's.
void link_ocr_assets();

// Text heights: the stand-in models (Debian's English LSTM model) read Inconsolata reliably from
// about this size; smaller text loses blanks ("+1 TO" -> "+170") and Inconsolata's dotted zero
// reads as "@" or "8" until the models are trained on the font.
inline constexpr int kTooltipTextHeight = 26;
inline constexpr int kLabelTextHeight = 22;
inline constexpr int kGoldTextHeight = 18;

// A tooltip-like block: light lines centred on a near-black box, one colour per line.
cv::Mat tooltip_block(const std::vector<std::string>& lines, const std::vector<cv::Scalar>& colours,
                      int text_height = kTooltipTextHeight);
// A ground label: one line on a dark box, as the game draws item names on the floor, inside a
// frame of darker ground texture.
cv::Mat ground_label(const std::string& text, const cv::Scalar& colour, int text_height = kLabelTextHeight);
// A gold amount: digits in light grey on the inventory's dark background, in the plainer panel
// font (DejaVu Sans).
cv::Mat gold_amount(const std::string& digits, int text_height = kGoldTextHeight);

}  // namespace grindle::ocr::testing
