// image_to_text on one ground label and on a 10-line tooltip block: with a fresh engine per call
// (what opening Tesseract for every call costs), with the thread's cached engine, and Tesseract's
// own recognition of the same prepared pixels as the floor, on one thread as the service runs it.
// Prints the ratios at the end.
//
// Run from anywhere: it works in the source tree, where the build put the models and word list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <tesseract/baseapi.h>

#include "ocr/ocr.h"
#include "ocr/ocr_prepare.h"
#include "ocr/ocr_engine.h"
#include "ocr_text_images.h"
#include "ratio_reporter.h"
#include "utils/paths.h"

namespace {

using namespace grindle::ocr;

const OcrOptions kTooltip{.psm = 6};
const OcrOptions kLabel{.model = kGroundModel, .psm = 7, .erode = true};

const cv::Mat& label_image() {
  static const cv::Mat img = testing::ground_label("SUPERIOR GIANT THRESHER", cv::Scalar(230, 230, 230));
  return img;
}

const cv::Mat& tooltip_image() {
  static const cv::Mat img = testing::tooltip_block(
      {"HARLEQUIN CREST", "SHAKO", "DEFENSE: 141", "DURABILITY: 12 OF 12", "REQUIRED LEVEL: 62",
       "+2 TO ALL SKILLS", "+1 TO LIFE", "+15 TO STRENGTH", "10% DAMAGE TAKEN GOES TO MANA",
       "50% BETTER CHANCE OF GETTING MAGIC ITEMS"},
      {});
  return img;
}

void fresh(benchmark::State& state, const cv::Mat& img, const OcrOptions& o) {
  for (auto _ : state) {
    release_engines();
    benchmark::DoNotOptimize(image_to_text(img, o));
  }
}

void cached(benchmark::State& state, const cv::Mat& img, const OcrOptions& o) {
  image_to_text(img, o);  // opens the engine
  for (auto _ : state) benchmark::DoNotOptimize(image_to_text(img, o));
}

// Tesseract alone, opened as the service opens it, on the pixels the service would hand it.
void floor(benchmark::State& state, const cv::Mat& img, const OcrOptions& o) {
  detail::limit_to_one_thread();  // as the service opens its engines
  const cv::Mat pixels = prepare_image(img, o);
  tesseract::TessBaseAPI api;
  std::vector<std::string> names{"user_words_file"}, values{kWordListFile};
  std::string config = kConfigFile;
  char* configs[] = {config.data()};
  if (api.Init(kTessdataDir, o.model.c_str(), tesseract::OEM_LSTM_ONLY, configs, 1, &names, &values, false) != 0) {
    state.SkipWithError("cannot open the model");
    return;
  }
  api.SetPageSegMode(static_cast<tesseract::PageSegMode>(o.psm));
  for (auto _ : state) {
    api.SetImage(pixels.data, pixels.cols, pixels.rows, 1, static_cast<int>(pixels.step));
    char* text = api.GetUTF8Text();
    benchmark::DoNotOptimize(text);
    delete[] text;
  }
  api.End();
}

void BM_Label_Fresh(benchmark::State& s) { fresh(s, label_image(), kLabel); }
void BM_Label_Cached(benchmark::State& s) { cached(s, label_image(), kLabel); }
void BM_Label_Tesseract(benchmark::State& s) { floor(s, label_image(), kLabel); }
void BM_Tooltip_Fresh(benchmark::State& s) { fresh(s, tooltip_image(), kTooltip); }
void BM_Tooltip_Cached(benchmark::State& s) { cached(s, tooltip_image(), kTooltip); }
void BM_Tooltip_Tesseract(benchmark::State& s) { floor(s, tooltip_image(), kTooltip); }

BENCHMARK(BM_Label_Fresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Label_Cached)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Label_Tesseract)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Tooltip_Fresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tooltip_Cached)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Tooltip_Tesseract)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // The OCR files below the source folder unless the working folder has its own.
  std::optional<grindle::paths::BaseFolder> base;
  if (!std::filesystem::exists(kConfigFile)) base.emplace(GRINDLE_SOURCE_DIR);
  benchmark::Initialize(&argc, argv);
  grindle::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nagainst Tesseract's own recognition of the same prepared pixels, one thread (1.00 = no overhead):\n");
  reporter.ratio("tooltip block, cached engine", "BM_Tooltip_Cached", "BM_Tooltip_Tesseract", 1.1);
  reporter.ratio("ground label, cached engine", "BM_Label_Cached", "BM_Label_Tesseract", 1.1);
  reporter.ratio("tooltip block, engine opened per call", "BM_Tooltip_Fresh", "BM_Tooltip_Tesseract");
  reporter.ratio("ground label, engine opened per call", "BM_Label_Fresh", "BM_Label_Tesseract");
  benchmark::Shutdown();
  return 0;
}
