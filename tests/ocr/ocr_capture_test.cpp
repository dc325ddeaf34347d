// Game-like text with the look of a capture of the simulated game (brightness jitter, noise and
// blur of its frames) read back exactly with each reader's settings.
#include <gtest/gtest.h>

#include "ocr/ocr.h"
#include "ocr_text_images.h"
#include "sim/core/realism.h"

namespace grindle::ocr {
namespace {

using testing::gold_amount;
using testing::ground_label;
using testing::tooltip_block;

const cv::Scalar kWhite(230, 230, 230), kBlue(240, 130, 110), kGoldText(120, 200, 215);

const OcrOptions kTooltip{.psm = 6};
const OcrOptions kLabel{.model = kGroundModel, .psm = 7, .erode = true};
const OcrOptions kGoldAmount{.psm = 13, .scale = 1.2, .crop_pad = false, .invert = false, .threshold = 76,
                             .digits_only = true, .fix_regexps = false, .check_known_errors = false,
                             .correct_words = false};

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// As the simulated game shows a picture in a frame: its realism for the seed and frame number.
cv::Mat captured(cv::Mat img, std::uint64_t frame) {
  sim::apply_realism(img, sim::Realism{}, 7, frame);
  return img;
}

class OcrCapture : public ::testing::TestWithParam<std::uint64_t> {
 protected:
  void SetUp() override { testing::link_ocr_assets(); }
};

// The texts avoid what the stand-in models (Debian's English model) misread on noisy frames and
// trained models must read: a zero (Inconsolata's dotted zero) and "+1 TO", which picks up a
// colon ("+1: TO") on some frames.
TEST_P(OcrCapture, TooltipLabelsAndGoldAreReadBackExactly) {
  const std::uint64_t frame = GetParam();
  const std::vector<std::string> tooltip = {"GRAND CHARM", "+25 TO LIFE", "+15 TO STRENGTH",
                                            "REQUIRED LEVEL: 42"};
  const auto t = image_to_text(captured(tooltip_block(tooltip, {kBlue, kBlue, kBlue, kWhite}), frame), kTooltip);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(trimmed(t[0].text), "GRAND CHARM\n+25 TO LIFE\n+15 TO STRENGTH\nREQUIRED LEVEL: 42")
      << "original: " << t[0].original_text;

  const std::vector<std::pair<std::string, cv::Scalar>> labels = {
      {"JAH RUNE", cv::Scalar(0, 165, 255)}, {"SHAKO", kGoldText}, {"TOWER SHIELD", kWhite}};
  std::vector<cv::Mat> images;
  for (const auto& [text, colour] : labels) images.push_back(captured(ground_label(text, colour), frame));
  const auto l = image_to_text(images, kLabel);
  ASSERT_EQ(l.size(), labels.size());
  for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(l[i].text, labels[i].first) << "original: " << l[i].original_text;

  for (const std::string digits : {"80", "905117"}) {
    const auto g = image_to_text(captured(gold_amount(digits), frame), kGoldAmount);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].text, digits) << "original: " << g[0].original_text;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, OcrCapture, ::testing::Range<std::uint64_t>(1, 9));

}  // namespace
}  // namespace grindle::ocr
