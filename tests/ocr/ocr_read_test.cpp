// Reading game-like text back through the whole OCR service: Tesseract with the project's models,
// the preparation steps of each caller and the corrections.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "ocr/ocr.h"
#include "ocr_text_images.h"

namespace grindle::ocr {
namespace {

using testing::gold_amount;
using testing::ground_label;
using testing::tooltip_block;

const cv::Scalar kWhite(230, 230, 230), kBlue(240, 130, 110), kGoldText(120, 200, 215), kGrey(150, 150, 150);

const OcrOptions kTooltip{.psm = 6};
const OcrOptions kLabel{.model = kGroundModel, .psm = 7, .erode = true};
const OcrOptions kGoldAmount{.psm = 13, .scale = 1.2, .crop_pad = false, .invert = false, .threshold = 76,
                       .digits_only = true, .fix_regexps = false, .check_known_errors = false,
                       .correct_words = false};

class OcrRead : public ::testing::Test {
 protected:
  void SetUp() override { testing::link_ocr_assets(); }
};

const std::vector<std::string> kTooltipLines = {
    "HARLEQUIN CREST", "SHAKO", "DEFENSE: 141", "DURABILITY: 12 OF 12", "REQUIRED LEVEL: 62",
    "+2 TO ALL SKILLS", "+1 TO LIFE", "+15 TO STRENGTH", "10% DAMAGE TAKEN GOES TO MANA",
    "50% BETTER CHANCE OF GETTING MAGIC ITEMS"};

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
  return s;
}

// Tesseract ends a block with a line break; the callers compare trimmed text.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

TEST_F(OcrRead, TooltipBlockIsReadBackExactly) {
  const auto img = tooltip_block(kTooltipLines, {kGoldText, kWhite, kWhite, kWhite, kWhite, kBlue, kBlue, kBlue, kBlue, kBlue});
  const auto r = image_to_text(img, kTooltip);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(trimmed(r[0].text), joined(kTooltipLines)) << "original: " << r[0].original_text;
  EXPECT_FALSE(r[0].word_confidences.empty());
  EXPECT_GT(r[0].mean_confidence, 60);
}

TEST_F(OcrRead, GroundLabelsInOneBatchAreReadBackInOrder) {
  const std::vector<std::pair<std::string, cv::Scalar>> labels = {
      {"JAH RUNE", cv::Scalar(0, 165, 255)}, {"SUPERIOR GIANT THRESHER", kWhite},
      {"GREAT HAUBERK", cv::Scalar(0, 255, 255)}, {"GRAND CHARM", kBlue}, {"SHAKO", kGoldText},
      {"TOWER SHIELD", kGrey}};
  std::vector<cv::Mat> images;
  for (const auto& [text, colour] : labels) images.push_back(ground_label(text, colour));
  const auto r = image_to_text(images, kLabel);
  ASSERT_EQ(r.size(), labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(r[i].text, labels[i].first) << "original: " << r[i].original_text;
    // psm 7 reads one line: the line break Tesseract ends it with is gone from the text.
    EXPECT_NE(r[i].original_text.find('\n'), std::string::npos);
    EXPECT_EQ(r[i].text.find('\n'), std::string::npos);
  }
}

TEST_F(OcrRead, GoldDigitsAreReadBackExactly) {
  for (const std::string digits : {"7", "80", "1234", "905117", "2500000"}) {
    const auto r = image_to_text(gold_amount(digits), kGoldAmount);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, digits) << "original: " << r[0].original_text;
  }
}

TEST_F(OcrRead, SingleLineModesJoinATwoLineResult) {
  const auto img = tooltip_block({"GRAND CHARM", "JAH RUNE"}, {});
  const auto block = image_to_text(img, {.psm = 6, .correct_words = false});
  ASSERT_EQ(block.size(), 1u);
  ASSERT_NE(block[0].text.find('\n'), std::string::npos) << block[0].text;
  for (int psm : {7, 13}) {
    const auto line = image_to_text(img, {.psm = psm, .fix_regexps = false, .check_known_errors = false,
                                          .correct_words = false});
    EXPECT_EQ(line[0].text.find('\n'), std::string::npos) << "psm " << psm << ": " << line[0].text;
  }
}

// The calls of one frame's readers: gold (digits only), a tooltip, a batch of labels, a tooltip
// without the user word list.
struct Call {
  std::vector<cv::Mat> images;
  OcrOptions options;
};

std::vector<Call> reader_calls() {
  return {
      {{gold_amount("905117"), gold_amount("2500000")}, kGoldAmount},
      {{tooltip_block({"GRAND CHARM", "+1 TO LIFE", "+15 TO STRENGTH"}, {kBlue})}, kTooltip},
      {{ground_label("JAH RUNE", kGoldText), ground_label("TOWER SHIELD", kWhite)}, kLabel},
      {{tooltip_block({"SHAKO", "DEFENSE: 141"}, {kGoldText})}, OcrOptions{.psm = 6, .word_list = ""}},
  };
}

void expect_same(const std::vector<OcrResult>& a, const std::vector<OcrResult>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].text, b[i].text) << what << " image " << i;
    EXPECT_EQ(a[i].original_text, b[i].original_text) << what << " image " << i;
    EXPECT_EQ(a[i].word_confidences, b[i].word_confidences) << what << " image " << i;
    EXPECT_EQ(a[i].mean_confidence, b[i].mean_confidence) << what << " image " << i;
  }
}

TEST_F(OcrRead, CachedEnginesGiveTheResultsOfFreshOnesInAnyOrder) {
  const auto calls = reader_calls();
  std::vector<std::vector<OcrResult>> fresh;
  for (const auto& c : calls) {
    release_engines();
    fresh.push_back(image_to_text(c.images, c.options));
  }
  // The digits-only call first, then every other; then backwards; then alternating with it.
  const std::vector<std::vector<size_t>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 1, 0, 2, 0, 3, 0, 1}};
  release_engines();
  for (const auto& order : orders)
    for (size_t k = 0; k < order.size(); ++k) {
      const auto i = order[k];
      expect_same(image_to_text(calls[i].images, calls[i].options), fresh[i],
                  "call " + std::to_string(i) + " at step " + std::to_string(k));
    }
  // The normal readings are real text, so a digits-only setting left behind would show.
  EXPECT_NE(fresh[1][0].text.find("GRAND CHARM"), std::string::npos) << fresh[1][0].text;
}

TEST_F(OcrRead, EachThreadHasItsOwnEngines) {
  const auto calls = reader_calls();
  std::vector<std::vector<OcrResult>> expected;
  for (const auto& c : calls) expected.push_back(image_to_text(c.images, c.options));
  std::vector<std::vector<std::vector<OcrResult>>> got(2);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < calls.size(); ++i) {
          const size_t j = (i + t) % calls.size();  // the threads interleave different settings
          got[t].push_back(image_to_text(calls[j].images, calls[j].options));
        }
    });
  for (auto& th : threads) th.join();
  for (size_t t = 0; t < got.size(); ++t)
    for (size_t k = 0; k < got[t].size(); ++k)
      expect_same(got[t][k], expected[(k % calls.size() + t) % calls.size()], "thread " + std::to_string(t));
}

TEST_F(OcrRead, EmptyImageListGivesEmptyList) {
  EXPECT_TRUE(image_to_text(std::vector<cv::Mat>{}).empty());
  // Even with settings that would not open an engine.
  EXPECT_TRUE(image_to_text(std::vector<cv::Mat>{}, {.model = "missing-model"}).empty());
}

TEST_F(OcrRead, MissingModelFailsNamingTheFileAndTheDataFolder) {
  try {
    image_to_text(gold_amount("12"), {.model = "missing-model"});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("assets/tessdata/missing-model.traineddata"), std::string::npos) << msg;
    EXPECT_NE(msg.find("data folder \"assets/tessdata\""), std::string::npos) << msg;
  }
}

TEST_F(OcrRead, MissingWordListFailsNamingIt) {
  try {
    image_to_text(gold_amount("12"), {.word_list = "assets/word_lists/none.txt"});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("assets/word_lists/none.txt"), std::string::npos) << e.what();
  }
}

TEST_F(OcrRead, MalformedImagesFailTheCall) {
  const cv::Mat mask(20, 60, CV_8UC1, cv::Scalar(255));
  EXPECT_THROW(image_to_text(cv::Mat()), std::invalid_argument);
  EXPECT_THROW(image_to_text(cv::Mat(20, 60, CV_32FC3)), std::invalid_argument);
  EXPECT_THROW(image_to_text(mask), std::invalid_argument);  // default threshold needs colour
  EXPECT_THROW(image_to_text(mask, {.erode = true, .threshold = 0}), std::invalid_argument);
  // A mask with the colour steps off is fine.
  EXPECT_NO_THROW(image_to_text(mask, {.psm = 7, .crop_pad = false, .threshold = 0}));
}

}  // namespace
}  // namespace grindle::ocr
