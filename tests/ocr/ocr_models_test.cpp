// The trained OCR models on their own: tooltips and ground labels the training never saw (their
// own seed), drawn by the simulated game's text rendering with the capture look, cut as the
// readers cut them and read through image_to_text with the readers' settings. Prints character
// accuracy and exact lines per text size; fails below the floor.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "ocr/ocr.h"
#include "ocr/ocr_corrections.h"
#include "ocr_text_images.h"
#include "sim/render/item_text.h"
#include "sim/ocr_samples/ocr_samples.h"
#include "utils/misc.h"

namespace grindle::ocr {
namespace {

// Never used by scripts/train-ocr.sh, whose seeds are SEED * 64 + 17 to 47 for SEED 20261224.
constexpr std::uint64_t kHeldOutSeed = 4'711'000'003ULL;
// Characters right, in per cent, that every size must reach: the model's own reading against the
// text drawn, and the corrected reading against the drawn text put through the same corrections
// (the corrections change some right text, such as a lone O into 0; that is no fault of a model).
// The floors are what the models trained so far reach at their weakest size (tooltips of size 13,
// labels of size 12); the aim is 99.5 at every size.
constexpr double kTooltipFloor = 99.4;
constexpr double kLabelFloor = 98.4;

const OcrOptions kTooltip{.psm = 6};
const OcrOptions kLabel{.model = kGroundModel, .psm = 7, .erode = true};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(line.begin());
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += (s.empty() ? "" : "\n") + l;
  return s;
}

// The drawn text as the corrections leave it.
std::vector<std::string> corrected_lines(const std::vector<std::string>& lines) {
  return lines_of(correct_words(check_known_errors(fix_regexps(joined(lines))), dictionary(kWordListFile)));
}

struct Score {
  long chars = 0, errors = 0;
  int lines = 0, exact = 0;
  std::vector<std::string> misreadings;
  void add(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    const std::string w = joined(want), g = joined(got);
    chars += static_cast<long>(w.size());
    errors += misc::levenshtein(w, g);
    lines += static_cast<int>(want.size());
    std::multiset<std::string> pool(got.begin(), got.end());
    for (const auto& l : want) {
      auto it = pool.find(l);
      if (it != pool.end()) {
        ++exact;
        pool.erase(it);
      }
    }
    if (w != g && misreadings.size() < 4) misreadings.push_back("'" + w + "' read as '" + g + "'");
  }
  double accuracy() const { return chars ? 100.0 * static_cast<double>(chars - errors) / static_cast<double>(chars) : 0; }
};

void report(const char* what, int size, const Score& raw, const Score& corrected) {
  std::printf("%s size %2d: %6.2f %% characters, %3d of %3d lines exact (after corrections %6.2f %%, %3d exact)\n",
              what, size, raw.accuracy(), raw.exact, raw.lines, corrected.accuracy(), corrected.exact);
  for (const auto& m : raw.misreadings) std::printf("    %s\n", m.c_str());
}

class OcrModels : public ::testing::Test {
 protected:
  void SetUp() override { testing::link_ocr_assets(); }
  sim::render::ItemTextPainter painter;
  sim::render::TextVocabulary vocabulary{GRINDLE_D2DATA_DIR};
};

TEST_F(OcrModels, TooltipsOfEverySizeAreReadAboveTheFloor) {
  std::mt19937_64 rng(kHeldOutSeed);
  long total_lines = 0;
  for (int size : {13, 14, 15, 16, 18, 20, 24, 28}) {
    Score raw, corrected;
    for (int i = 0; i < 24; ++i) {
      const auto s = sim::render::make_tooltip_sample(
          painter, vocabulary, rng, {.min_text_height = size, .max_text_height = size, .game_text_only = true});
      const auto r = image_to_text(s.image, kTooltip);
      ASSERT_EQ(r.size(), 1u);
      raw.add(s.lines, lines_of(r[0].original_text));
      corrected.add(corrected_lines(s.lines), lines_of(r[0].text));
    }
    total_lines += raw.lines;
    report("tooltip", size, raw, corrected);
    EXPECT_GE(raw.accuracy(), kTooltipFloor) << "tooltip text of size " << size;
    EXPECT_GE(corrected.accuracy(), kTooltipFloor) << "tooltip text of size " << size << " after corrections";
  }
  EXPECT_GT(total_lines, 500);
}

TEST_F(OcrModels, GroundLabelsOfEverySizeAreReadAboveTheFloor) {
  std::mt19937_64 rng(kHeldOutSeed + 1);
  for (int size : {11, 12, 13, 14, 15, 17, 20, 24}) {
    std::vector<cv::Mat> images;
    std::vector<std::string> texts;
    for (int i = 0; i < 80; ++i) {
      const auto s = sim::render::make_label_sample(
          painter, vocabulary, rng, {.min_text_height = size, .max_text_height = size, .game_text_only = true});
      images.push_back(s.image);
      texts.push_back(s.text);
    }
    // One call for all labels, as the ground reader reads a frame.
    const auto r = image_to_text(images, kLabel);
    ASSERT_EQ(r.size(), images.size());
    Score raw, corrected;
    for (std::size_t i = 0; i < r.size(); ++i) {
      raw.add({texts[i]}, lines_of(r[i].original_text));
      corrected.add(corrected_lines({texts[i]}), lines_of(r[i].text));
    }
    report("label", size, raw, corrected);
    EXPECT_GE(raw.accuracy(), kLabelFloor) << "label text of size " << size;
    EXPECT_GE(corrected.accuracy(), kLabelFloor) << "label text of size " << size << " after corrections";
  }
}

}  // namespace
}  // namespace grindle::ocr
