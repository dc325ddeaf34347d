// image_to_text on one ground label and on a 10-line tooltip block: with a fresh engine per call
// (what opening Tesseract for every call costs), with the thread's cached engine, and Tesseract's
// own recognition of the same prepared pixels as the floor. Prints the ratios at the end.
//
// Run from anywhere: it works in the source tree, where the build put the models and word list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <tesseract/baseapi.h>

#include "ocr/ocr.h"
#include "ocr/ocr_prepare.h"
#include "ocr_text_images.h"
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
BENCHMARK(BM_Label_Cached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Label_Tesseract)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tooltip_Fresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tooltip_Cached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tooltip_Tesseract)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred && r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  // The OCR files below the source folder unless the working folder has its own.
  std::optional<grindle::paths::BaseFolder> base;
  if (!std::filesystem::exists(kConfigFile)) base.emplace(GRINDLE_SOURCE_DIR);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto t = [&](const char* name) {
    auto it = reporter.times.find(name);
    return it == reporter.times.end() ? 0.0 : it->second;
  };
  for (const char* what : {"Label", "Tooltip"}) {
    const std::string w = what;
    const double f = t(("BM_" + w + "_Fresh").c_str()), c = t(("BM_" + w + "_Cached").c_str()),
                 tess = t(("BM_" + w + "_Tesseract").c_str());
    if (f > 0 && c > 0 && tess > 0)
      std::printf("%-8s fresh/cached %.2fx   cached/tesseract %.2fx   (fresh %.1f ms, cached %.1f ms, tesseract %.1f ms)\n",
                  what, f / c, c / tess, f, c, tess);
  }
  benchmark::Shutdown();
  return 0;
}
