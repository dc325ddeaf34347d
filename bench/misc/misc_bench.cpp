// Closest-word lookup (find_best_match) over the unique item names, against the bare distance
// loop it is built on, and the colour filter against OpenCV's own cvtColor + inRange.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "utils/misc.h"

namespace {

const std::vector<std::string>& unique_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    std::ifstream in(std::string(GRINDLE_SOURCE_DIR) + "/data/d2data/uniqueitems.json");
    if (in) {
      const auto j = nlohmann::json::parse(in, nullptr, false);
      if (j.is_object())
        for (const auto& [k, v] : j.items())
          if (v.contains("index") && v["index"].is_string()) out.push_back(v["index"].get<std::string>());
    }
    while (out.size() < 400) out.push_back("Item Name " + std::to_string(out.size()));
    return out;
  }();
  return names;
}

void BM_FindBestMatch(benchmark::State& state) {
  const auto& names = unique_names();
  for (auto _ : state) benchmark::DoNotOptimize(grindle::misc::find_best_match("Harlequim Crest", names));
  state.counters["entries"] = static_cast<double>(names.size());
}
BENCHMARK(BM_FindBestMatch);

void BM_LevenshteinLoop(benchmark::State& state) {
  const auto& names = unique_names();
  for (auto _ : state) {
    int best = 1 << 30;
    for (const auto& n : names) best = std::min(best, grindle::misc::levenshtein("Harlequim Crest", n));
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_LevenshteinLoop);

cv::Mat frame() {
  cv::Mat img(720, 1280, CV_8UC3);
  cv::randu(img, cv::Scalar::all(0), cv::Scalar::all(255));
  return img;
}

void BM_ColorFilterWrapped(benchmark::State& state) {
  const cv::Mat img = frame();
  for (auto _ : state) benchmark::DoNotOptimize(grindle::misc::color_filter(img, {-5, 150, 100}, {5, 255, 255}));
}
BENCHMARK(BM_ColorFilterWrapped);

void BM_OpenCvInRange(benchmark::State& state) {
  const cv::Mat img = frame();
  cv::Mat hsv, mask;
  for (auto _ : state) {
    cv::cvtColor(img, hsv, cv::COLOR_BGR2HSV);
    cv::inRange(hsv, cv::Scalar(0, 150, 100), cv::Scalar(5, 255, 255), mask);
    benchmark::DoNotOptimize(mask.data);
  }
}
BENCHMARK(BM_OpenCvInRange);

}  // namespace

namespace {
void BM_ColorFilterPlain(benchmark::State& state) {
  const cv::Mat img = frame();
  for (auto _ : state) benchmark::DoNotOptimize(grindle::misc::color_filter(img, {100, 150, 100}, {120, 255, 255}));
}
BENCHMARK(BM_ColorFilterPlain);
}  // namespace
