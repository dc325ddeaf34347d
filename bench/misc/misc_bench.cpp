// Closest-word lookup (find_best_match) over the unique item names, against the bare distance
// loop doing the same conversions (the input decoded once, each name decoded, one row reused),
// and the colour filter against OpenCV's cvtColor + inRange + masked copy, for a plain hue range
// and a wrapped one (two ranges joined). Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "ratio_reporter.h"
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

const char* const kQuery = "Harlequim Crest";

void BM_FindBestMatch(benchmark::State& state) {
  const auto& names = unique_names();
  for (auto _ : state) benchmark::DoNotOptimize(grindle::misc::find_best_match(kQuery, names));
  state.counters["entries"] = static_cast<double>(names.size());
}

// UTF-8 to code points, as the lookup reads its texts.
void decode(const std::string& s, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
}

// The bare loop: the same decoding and the textbook distance on one reused row.
void BM_Bare_ClosestName(benchmark::State& state) {
  const auto& names = unique_names();
  std::vector<char32_t> a, b;
  std::vector<int> row;
  for (auto _ : state) {
    decode(kQuery, a);
    int best = 1 << 30;
    for (const auto& n : names) {
      decode(n, b);
      row.resize(b.size() + 1);
      for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
      for (std::size_t i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
          const int up = row[j];
          row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
          diag = up;
        }
      }
      best = std::min(best, row[b.size()]);
      if (best == 0) break;
    }
    benchmark::DoNotOptimize(best);
  }
}

cv::Mat frame() {
  cv::Mat img(720, 1280, CV_8UC3);
  cv::randu(img, cv::Scalar::all(0), cv::Scalar::all(255));
  return img;
}

void BM_ColorFilterWrapped(benchmark::State& state) {
  const cv::Mat img = frame();
  for (auto _ : state) benchmark::DoNotOptimize(grindle::misc::color_filter(img, {-5, 150, 100}, {5, 255, 255}));
}
void BM_ColorFilterPlain(benchmark::State& state) {
  const cv::Mat img = frame();
  for (auto _ : state) benchmark::DoNotOptimize(grindle::misc::color_filter(img, {100, 150, 100}, {120, 255, 255}));
}

// The bare calls of a filter: HSV, the in-range mask of each piece of the range (joined), and the
// picture copied through the mask onto black. The mask and the filtered picture are new each time
// (the filter hands both out); the HSV picture is reused.
void bare_filter(benchmark::State& state, const std::vector<std::pair<cv::Scalar, cv::Scalar>>& pieces) {
  const cv::Mat img = frame();
  cv::Mat hsv, part;
  for (auto _ : state) {
    cv::Mat mask;
    cv::cvtColor(img, hsv, cv::COLOR_BGR2HSV);
    cv::inRange(hsv, pieces[0].first, pieces[0].second, mask);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      cv::inRange(hsv, pieces[i].first, pieces[i].second, part);
      cv::bitwise_or(mask, part, mask);
    }
    cv::Mat filtered = cv::Mat::zeros(img.size(), img.type());
    img.copyTo(filtered, mask);
    benchmark::DoNotOptimize(filtered.data);
    benchmark::DoNotOptimize(mask.data);
  }
}
void BM_Bare_ColorFilterWrapped(benchmark::State& state) {
  bare_filter(state, {{cv::Scalar(0, 150, 100), cv::Scalar(5, 255, 255)}, {cv::Scalar(175, 150, 100), cv::Scalar(180, 255, 255)}});
}
void BM_Bare_ColorFilterPlain(benchmark::State& state) {
  bare_filter(state, {{cv::Scalar(100, 150, 100), cv::Scalar(120, 255, 255)}});
}

BENCHMARK(BM_FindBestMatch)->Repetitions(3);
BENCHMARK(BM_Bare_ClosestName)->Repetitions(3);
BENCHMARK(BM_ColorFilterWrapped)->Repetitions(3);
BENCHMARK(BM_Bare_ColorFilterWrapped)->Repetitions(3);
BENCHMARK(BM_ColorFilterPlain)->Repetitions(3);
BENCHMARK(BM_Bare_ColorFilterPlain)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  grindle::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nagainst the bare calls doing the same work (1.00 = no overhead):\n");
  reporter.ratio("closest name", "BM_FindBestMatch", "BM_Bare_ClosestName");
  reporter.ratio("colour filter, wrapped hue", "BM_ColorFilterWrapped", "BM_Bare_ColorFilterWrapped");
  reporter.ratio("colour filter, plain hue", "BM_ColorFilterPlain", "BM_Bare_ColorFilterPlain");
  benchmark::Shutdown();
  return 0;
}
