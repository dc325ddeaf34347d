// Template search against OpenCV's matchTemplate on the same pixels, search_all, and one pass
// over the screen objects the health monitor checks. Runs in the forged working folder of the
// build; prints each search figure as a ratio to the raw library call at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <opencv2/imgproc.hpp>

#include "core/config.h"
#include "utils/logger.h"
#include "screen/template_finder.h"
#include "screen/ui_manager.h"
#include "sim/core/realism.h"
#include "sim/forge/layout.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/pictures.h"
#include "services/services.h"

namespace tf = grindle::template_finder;
namespace ui = grindle::ui_manager;

namespace {

// A simulated in-game frame with the inventory open, as a capture would show it.
const cv::Mat& frame() {
  static const cv::Mat f = [] {
    grindle::sim::InGameView v;
    v.inventory_open = true;
    v.extras = {"INV_KEY", "SHRINE", "BLUE_PORTAL#2"};
    cv::Mat img(720, 1280, CV_8UC3);
    grindle::sim::draw_in_game(img, v, 1, {-1, -1});
    grindle::sim::apply_realism(img, grindle::sim::Realism{}, 1, 0);
    return img;
  }();
  return f;
}

struct Case {
  const char* key;
  cv::Rect roi;
  bool grey;
};
// CLOSE_PANEL_2 in the right panel header (grey), and the whole frame.
const Case kRegion{"CLOSE_PANEL_2", grindle::forge::layout::roi("right_panel_header"), true};
const Case kFull{"CLOSE_PANEL_2", cv::Rect(0, 0, 1280, 720), true};
const Case kRegionColour{"INV_KEY", cv::Rect(860, 400, 360, 160), false};

void raw(benchmark::State& state, const Case& c) {
  const cv::Mat tpl = c.grey ? tf::stored_templates().at(c.key).img_gray : tf::stored_templates().at(c.key).img_bgr;
  cv::Mat region = frame()(c.roi);
  if (c.grey) cv::cvtColor(region, region, cv::COLOR_BGR2GRAY);  // the same pixels the search compares
  cv::Mat res;
  for (auto _ : state) {
    cv::matchTemplate(region, tpl, res, cv::TM_CCOEFF_NORMED);
    double hi = 0;
    cv::Point at;
    cv::minMaxLoc(res, nullptr, &hi, nullptr, &at);
    benchmark::DoNotOptimize(hi);
  }
}

void search(benchmark::State& state, const Case& c) {
  const tf::SearchParams p{.threshold = 0.8, .roi = c.roi, .use_grayscale = c.grey};
  for (auto _ : state) {
    const tf::TemplateMatch m = tf::search(c.key, frame(), p);
    if (!m.valid) state.SkipWithError("not found");
    benchmark::DoNotOptimize(m.score);
  }
}

void BM_Raw_Region(benchmark::State& s) { raw(s, kRegion); }
void BM_Search_Region(benchmark::State& s) { search(s, kRegion); }
void BM_Raw_FullFrame(benchmark::State& s) { raw(s, kFull); }
void BM_Search_FullFrame(benchmark::State& s) { search(s, kFull); }
void BM_Raw_RegionColour(benchmark::State& s) { raw(s, kRegionColour); }
void BM_Search_RegionColour(benchmark::State& s) { search(s, kRegionColour); }

// search_all: every inventory cell of one row is found (10 matches), on a copy each time.
void BM_SearchAll_InventoryRow(benchmark::State& state) {
  cv::Mat row = frame().clone();
  const cv::Mat cell = row(cv::Rect(866, 411, 33, 33)).clone();
  const tf::SearchParams p{.threshold = 0.9, .roi = cv::Rect(860, 405, 356, 45), .use_grayscale = true};
  std::size_t found = 0;
  for (auto _ : state) {
    found = tf::search_all(cell, row, p).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = static_cast<double>(found);
}

// What the health monitor asks on each of its passes.
void BM_HealthMonitorObjects(benchmark::State& state) {
  const ui::ScreenObject* objs[] = {&ui::ScreenObjects::InGame, &ui::ScreenObjects::MercIcon,
                                    &ui::ScreenObjects::LeftPanel, &ui::ScreenObjects::RightPanel};
  int visible = 0;
  for (auto _ : state) {
    visible = 0;
    for (const auto* o : objs) visible += ui::is_visible(*o, frame()) ? 1 : 0;
    benchmark::DoNotOptimize(visible);
  }
  state.counters["visible"] = visible;
}

// The whole catalogue on one frame (recovery paths only).
void BM_ListVisibleObjects(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ui::list_visible_objects(frame()).size());
}

// Each pair runs in several repetitions; the ratio uses the fastest repetition of each, which is
// the figure least disturbed by other work on the machine.
BENCHMARK(BM_Raw_Region)->Repetitions(5);
BENCHMARK(BM_Search_Region)->Repetitions(5);
BENCHMARK(BM_Raw_FullFrame)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Search_FullFrame)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Raw_RegionColour)->Repetitions(5);
BENCHMARK(BM_Search_RegionColour)->Repetitions(5);
BENCHMARK(BM_SearchAll_InventoryRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HealthMonitorObjects);
BENCHMARK(BM_ListVisibleObjects)->Unit(benchmark::kMillisecond)->Iterations(3);

// Console output as usual, then each search against its raw call.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.run_name.function_name;
      const double t = r.GetAdjustedRealTime() * to_ns(r.time_unit);
      const auto it = times_.find(name);
      if (it == times_.end() || t < it->second) times_[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nsearch against matchTemplate + minMaxLoc on the same pixels, fastest repetitions (1.00 = no overhead):\n");
    for (const char* which : {"Region", "FullFrame", "RegionColour"}) {
      const auto raw = times_.find(std::string("BM_Raw_") + which);
      const auto srch = times_.find(std::string("BM_Search_") + which);
      if (raw == times_.end() || srch == times_.end() || raw->second <= 0) continue;
      const double ratio = srch->second / raw->second;
      std::printf("  %-13s search / raw = %.3f  (%s)\n", which, ratio, ratio < 1.10 ? "under 10 % overhead" : "OVER 10 %");
    }
    const auto hm = times_.find("BM_HealthMonitorObjects");
    const auto region = times_.find("BM_Raw_Region");
    if (hm != times_.end() && region != times_.end() && region->second > 0) {
      std::printf("  health-monitor pass (4 objects) = %.2f raw region searches\n", hm->second / region->second);
    }
  }

 private:
  static double to_ns(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // The forged folder is the base folder: the template store and the HUD pictures read assets/
  // below it.
  grindle::Services services({.base_folder = GRINDLE_FORGE_DIR});
  grindle::config::Config::set_config_dir((fs::path(GRINDLE_FORGE_DIR) / "config").string());
  grindle::logger::init(grindle::logger::Level::warning);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
