// Reading one tooltip (find, cut, OCR, parse) and one frame of ten ground labels, each beside the
// bare Tesseract call on the same cut-outs, so the share spent inside Tesseract shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "core/config.h"
#include "items/ground_loot.h"
#include "ocr/ocr.h"
#include "items/tooltip.h"
#include "sim/items/item_generator.h"
#include "sim/items/items_state.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/pictures.h"
#include "sim/testing/session.h"
#include "utils/paths.h"

namespace si = grindle::sim::items;
namespace d = grindle::d2r_image;

namespace {

void workdir() {
  static bool done = [] {
    namespace fs = std::filesystem;
    const fs::path forged = GRINDLE_FORGE_DIR;
    const fs::path dir = fs::temp_directory_path() / "grindle-items-bench";
    std::error_code ec;
    fs::create_directories(dir, ec);
    static const grindle::paths::BaseFolder base(dir);  // the bench's base folder for the whole run
    if (!fs::exists(dir / "assets")) fs::create_directory_symlink(forged / "assets", dir / "assets", ec);
    grindle::config::Config::set_config_dir((forged / "config").string());
    grindle::sim::pictures::set_assets_dir("assets");
    return true;
  }();
  (void)done;
}

struct Frames {
  cv::Mat tooltip, labels;
};

// The simulated game stays up for the whole run: the readers convert positions to the monitor
// frame of its window.
grindle::sim::testing::Session& session() {
  static grindle::sim::testing::Session s({.screen = "in_game"});
  return s;
}

const Frames& frames() {
  static const Frames f = [] {
    workdir();
    Frames out;
    auto& s = session();
    si::ItemGenerator gen(5);
    gen.set_identified_chance(1.0);
    si::put_in_inventory(s.game(), gen.make(si::Kind::rare, "amulet"), cv::Point(3, 1));
    s.game().with_state([](grindle::sim::State& st) {
      st.get<grindle::sim::InGameView>().inventory_open = true;
      st.cursor = {866 + 3 * 35 + 8, 411 + 35 + 8};
      st.cursor_inside = true;
      return 0;
    });
    out.tooltip = s.game().frame();
    si::clear_items(s.game());
    s.game().with_state([](grindle::sim::State& st) {
      st.get<grindle::sim::InGameView>().inventory_open = false;
      st.keys_down.insert("alt");
      return 0;
    });
    for (int i = 0; i < 10; ++i) {
      si::Item it = gen.next();
      while (it.label.size() != 1) it = gen.next();
      si::drop_item(s.game(), it, {180 + (i % 5) * 200, 200 + (i / 5) * 160});
    }
    out.labels = s.game().frame();
    return out;
  }();
  return f;
}

// Mean milliseconds of `f` over a few runs (for the share of Tesseract beside a total).
template <class F>
double mean_ms(F&& f, int runs = 5) {
  f();  // warm
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / runs;
}

void BM_Tooltip_Read(benchmark::State& state) {
  const cv::Mat& f = frames().tooltip;
  const cv::Mat box = d::crop_item_tooltip(f).first.img;
  const double tess = mean_ms([&] {
    benchmark::DoNotOptimize(grindle::ocr::image_to_text(
        box, {.psm = 6, .fix_regexps = false, .check_known_errors = false, .correct_words = false}));
  });
  const double total = mean_ms([&] { benchmark::DoNotOptimize(d::get_hovered_item(f)); });
  for (auto _ : state) benchmark::DoNotOptimize(d::get_hovered_item(f));
  state.counters["tesseract_ms"] = tess;
  state.counters["tesseract_share_%"] = 100.0 * tess / total;
}
BENCHMARK(BM_Tooltip_Read)->Unit(benchmark::kMillisecond);

void BM_Tooltip_TesseractOnly(benchmark::State& state) {
  const auto [text, q] = d::crop_item_tooltip(frames().tooltip);
  const cv::Mat box = text.img;
  for (auto _ : state)
    benchmark::DoNotOptimize(grindle::ocr::image_to_text(
        box, {.psm = 6, .fix_regexps = false, .check_known_errors = false, .correct_words = false}));
  state.SetLabel("bare Tesseract call on the same box");
}
BENCHMARK(BM_Tooltip_TesseractOnly)->Unit(benchmark::kMillisecond);

void BM_GroundLabels_Read(benchmark::State& state) {
  const cv::Mat& f = frames().labels;
  std::vector<cv::Mat> cuts;
  for (const auto& c : d::crop_text_clusters(f)) cuts.push_back(c.clean_img);
  const double tess = mean_ms([&] {
    benchmark::DoNotOptimize(grindle::ocr::image_to_text(cuts, {.model = grindle::ocr::kGroundModel, .psm = 7,
                                                                .erode = true, .fix_regexps = false,
                                                                .check_known_errors = false, .correct_words = false}));
  });
  const double total = mean_ms([&] { benchmark::DoNotOptimize(d::get_ground_loot(f)); });
  state.counters["tesseract_ms"] = tess;
  state.counters["tesseract_share_%"] = 100.0 * tess / total;
  std::size_t n = 0;
  for (auto _ : state) {
    auto r = d::get_ground_loot(f);
    n = r.items.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["labels"] = static_cast<double>(n);
}
BENCHMARK(BM_GroundLabels_Read)->Unit(benchmark::kMillisecond);

void BM_GroundLabels_FindOnly(benchmark::State& state) {
  const cv::Mat& f = frames().labels;
  for (auto _ : state) benchmark::DoNotOptimize(d::crop_text_clusters(f));
  state.SetLabel("finding and cutting the labels, no OCR");
}
BENCHMARK(BM_GroundLabels_FindOnly)->Unit(benchmark::kMillisecond);

void BM_GroundLabels_TesseractOnly(benchmark::State& state) {
  const auto clusters = d::crop_text_clusters(frames().labels);
  std::vector<cv::Mat> cuts;
  for (const auto& c : clusters) cuts.push_back(c.clean_img);
  for (auto _ : state)
    benchmark::DoNotOptimize(grindle::ocr::image_to_text(cuts, {.model = grindle::ocr::kGroundModel, .psm = 7, .erode = true,
                                                                .fix_regexps = false, .check_known_errors = false,
                                                                .correct_words = false}));
  state.SetLabel("bare Tesseract call on the same label cuts");
}
BENCHMARK(BM_GroundLabels_TesseractOnly)->Unit(benchmark::kMillisecond);

}  // namespace
