// Template searches against OpenCV's matchTemplate + minMaxLoc on the same pixels: a search on an
// image (which converts its region to grey itself), on a captured frame whose grey picture is made
// already (what every search after the first on a capture costs), search_all against one match of
// its region, a few screen-object checks, whole-screen colour searches with and without a grey look
// first, and the whole catalogue on one frame. Runs in the forged
// working folder of the build; prints each figure as a ratio to its bare call at the end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <opencv2/imgproc.hpp>

#include "core/config.h"
#include "ratio_reporter.h"
#include "screen/frame.h"
#include "screen/template_finder.h"
#include "screen/ui_manager.h"
#include "sim/core/realism.h"
#include "sim/forge/layout.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/pictures.h"
#include "services/services.h"
#include "utils/logger.h"

namespace tf = grindle::template_finder;
namespace ui = grindle::ui_manager;
namespace screen = grindle::screen;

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

// The same pixels as a captured frame after its first grey search: the grey picture is made.
const screen::Frame& cached_frame() {
  static const screen::Frame f(frame());
  static const bool made = [] { return !f.grey().empty(); }();
  (void)made;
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

// The bare calls: the template's picture matched on the region's pixels as the search compares
// them (grey already made), then the maximum.
void raw(benchmark::State& state, const cv::Mat& tpl, const cv::Mat& region) {
  cv::Mat res;
  for (auto _ : state) {
    cv::matchTemplate(region, tpl, res, cv::TM_CCOEFF_NORMED);
    double hi = 0;
    cv::Point at;
    cv::minMaxLoc(res, nullptr, &hi, nullptr, &at);
    benchmark::DoNotOptimize(hi);
  }
}

void raw(benchmark::State& state, const Case& c) {
  const tf::Template& t = tf::stored_templates().at(c.key);
  raw(state, c.grey ? t.img_gray : t.img_bgr, c.grey ? cached_frame().grey(c.roi) : frame()(c.roi));
}

tf::SearchParams params(const Case& c) { return {.threshold = 0.8, .roi = c.roi, .use_grayscale = c.grey}; }

void search_image(benchmark::State& state, const Case& c) {
  const tf::SearchParams p = params(c);
  for (auto _ : state) {
    const tf::TemplateMatch m = tf::search(c.key, frame(), p);
    if (!m) state.SkipWithError("not found");
    benchmark::DoNotOptimize(m.score);
  }
}

void search_frame(benchmark::State& state, const Case& c) {
  const tf::SearchParams p = params(c);
  for (auto _ : state) {
    const tf::TemplateMatch m = tf::search(c.key, cached_frame(), p);
    if (!m) state.SkipWithError("not found");
    benchmark::DoNotOptimize(m.score);
  }
}

void BM_Raw_Region(benchmark::State& s) { raw(s, kRegion); }
void BM_Search_Region(benchmark::State& s) { search_image(s, kRegion); }
void BM_SearchFrame_Region(benchmark::State& s) { search_frame(s, kRegion); }
void BM_Raw_FullFrame(benchmark::State& s) { raw(s, kFull); }
void BM_Search_FullFrame(benchmark::State& s) { search_image(s, kFull); }
void BM_SearchFrame_FullFrame(benchmark::State& s) { search_frame(s, kFull); }
void BM_Raw_RegionColour(benchmark::State& s) { raw(s, kRegionColour); }
void BM_Search_RegionColour(benchmark::State& s) { search_image(s, kRegionColour); }

// A colour search of the whole screen (Key, ServerError): on an image it matches in colour; on a
// captured frame it looks at the frame's grey picture first and matches in colour only when a
// template comes close there. The key is on the frame, the server-error dialog is not.
void whole_screen_colour(benchmark::State& state, const ui::ScreenObject& o, bool on_frame) {
  const tf::SearchParams p = ui::search_params(o);
  bool found = false;
  for (auto _ : state) {
    const tf::TemplateMatch m = on_frame ? tf::search(o.as_ref(), cached_frame(), p) : tf::search(o.as_ref(), frame(), p);
    found = m.valid;
    benchmark::DoNotOptimize(m.score);
  }
  state.counters["found"] = found ? 1 : 0;
}
void BM_SearchColour_KeyShown(benchmark::State& s) { whole_screen_colour(s, ui::ScreenObjects::Key, false); }
void BM_SearchColourFrame_KeyShown(benchmark::State& s) { whole_screen_colour(s, ui::ScreenObjects::Key, true); }
void BM_SearchColour_ErrorAbsent(benchmark::State& s) { whole_screen_colour(s, ui::ScreenObjects::ServerError, false); }
void BM_SearchColourFrame_ErrorAbsent(benchmark::State& s) {
  whole_screen_colour(s, ui::ScreenObjects::ServerError, true);
}

// search_all: every inventory cell of one row is found (10 matches), against one match of the row.
const cv::Rect kRow(860, 405, 356, 45);
const cv::Mat& cell() {
  static const cv::Mat c = frame()(cv::Rect(866, 411, 33, 33)).clone();
  return c;
}
void BM_Raw_InventoryRow(benchmark::State& state) {
  cv::Mat grey_cell;
  cv::cvtColor(cell(), grey_cell, cv::COLOR_BGR2GRAY);
  raw(state, grey_cell, cached_frame().grey(kRow));
}
void search_all_row(benchmark::State& state, bool on_frame) {
  const tf::SearchParams p{.threshold = 0.9, .roi = kRow, .use_grayscale = true};
  std::size_t found = 0;
  for (auto _ : state) {
    found = on_frame ? tf::search_all(cell(), cached_frame(), p).size() : tf::search_all(cell(), frame(), p).size();
    benchmark::DoNotOptimize(found);
  }
  if (found != 10) state.SkipWithError("not the ten cells of the row");
  state.counters["matches"] = static_cast<double>(found);
}
void BM_SearchAllFrame_InventoryRow(benchmark::State& s) { search_all_row(s, true); }
void BM_SearchAll_InventoryRow(benchmark::State& s) { search_all_row(s, false); }

// Four screen-object checks on one captured frame (the panel and presence checks of a monitor's
// pass), against the bare calls of the same four searches.
const ui::ScreenObject* const kFour[] = {&ui::ScreenObjects::InGame, &ui::ScreenObjects::MercIcon,
                                         &ui::ScreenObjects::LeftPanel, &ui::ScreenObjects::RightPanel};
void BM_FourObjectChecks(benchmark::State& state) {
  int visible = 0;
  for (auto _ : state) {
    visible = 0;
    for (const auto* o : kFour) visible += ui::is_visible(*o, cached_frame()) ? 1 : 0;
    benchmark::DoNotOptimize(visible);
  }
  state.counters["visible"] = visible;
}
// The bare calls of those checks: every key each check compares (as the first-hit and best-match
// rules let it), matched on the same grey region.
void BM_Raw_FourObjectChecks(benchmark::State& state) {
  struct Bare {
    cv::Mat tpl, region;
  };
  std::vector<Bare> bare;
  for (const auto* o : kFour) {
    const tf::SearchParams p = ui::search_params(*o);
    const cv::Mat region = o->use_grayscale ? cached_frame().grey(*p.roi) : frame()(*p.roi);
    for (const auto& key : o->ref) {
      const tf::Template& t = tf::stored_templates().at(key);
      bare.push_back({o->use_grayscale ? t.img_gray : t.img_bgr, region});
      const tf::TemplateMatch m = tf::search(key, cached_frame(), p);
      if (m && !o->best_match) break;  // the first hit ends the check
    }
  }
  cv::Mat res;
  for (auto _ : state) {
    for (const Bare& b : bare) {
      cv::matchTemplate(b.region, b.tpl, res, cv::TM_CCOEFF_NORMED);
      double hi = 0;
      cv::minMaxLoc(res, nullptr, &hi);
      benchmark::DoNotOptimize(hi);
    }
  }
}

// The whole catalogue on one capture (recovery paths only): a new frame each time, so its grey
// picture is made once per listing and shared by the grey searches.
void BM_ListVisibleObjects(benchmark::State& state) {
  for (auto _ : state) {
    const screen::Frame f(frame());
    benchmark::DoNotOptimize(ui::list_visible_objects(f).size());
  }
}

// Repetitions run interleaved at random (see the CI step); the ratios use the fastest repetition.
BENCHMARK(BM_Raw_Region)->Repetitions(5);
BENCHMARK(BM_Search_Region)->Repetitions(5);
BENCHMARK(BM_SearchFrame_Region)->Repetitions(5);
BENCHMARK(BM_Raw_FullFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.5);
BENCHMARK(BM_Search_FullFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.5);
BENCHMARK(BM_SearchFrame_FullFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.5);
BENCHMARK(BM_Raw_RegionColour)->Repetitions(5);
BENCHMARK(BM_Search_RegionColour)->Repetitions(5);
BENCHMARK(BM_Raw_InventoryRow)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SearchAllFrame_InventoryRow)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SearchAll_InventoryRow)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Raw_FourObjectChecks)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FourObjectChecks)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SearchColour_KeyShown)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SearchColourFrame_KeyShown)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SearchColour_ErrorAbsent)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SearchColourFrame_ErrorAbsent)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ListVisibleObjects)->Unit(benchmark::kMillisecond)->Repetitions(3)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // The forged folder is the base folder: the template store and the HUD pictures read assets/
  // below it.
  grindle::Services services({.base_folder = GRINDLE_FORGE_DIR});
  grindle::config::Config::set_config_dir((fs::path(GRINDLE_FORGE_DIR) / "config").string());
  grindle::logger::init(grindle::logger::Level::warning);
  benchmark::Initialize(&argc, argv);
  grindle::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nagainst matchTemplate + minMaxLoc on the same pixels (1.00 = no overhead):\n");
  reporter.ratio("grey search of a region, image", "BM_Search_Region", "BM_Raw_Region");
  reporter.ratio("grey search of a region, captured frame", "BM_SearchFrame_Region", "BM_Raw_Region", 1.05);
  reporter.ratio("grey search of the whole frame, image", "BM_Search_FullFrame", "BM_Raw_FullFrame");
  reporter.ratio("grey search of the whole frame, captured frame", "BM_SearchFrame_FullFrame", "BM_Raw_FullFrame",
                 1.05);
  reporter.ratio("colour search of a region", "BM_Search_RegionColour", "BM_Raw_RegionColour");
  reporter.ratio("search_all, 10 hits, captured frame", "BM_SearchAllFrame_InventoryRow", "BM_Raw_InventoryRow", 1.2);
  reporter.ratio("search_all, 10 hits, image", "BM_SearchAll_InventoryRow", "BM_Raw_InventoryRow");
  reporter.ratio("four screen-object checks, captured frame", "BM_FourObjectChecks", "BM_Raw_FourObjectChecks");
  std::printf("\nwhole-screen colour search, grey look first on a frame against colour only on an image:\n");
  reporter.ratio("key shown", "BM_SearchColourFrame_KeyShown", "BM_SearchColour_KeyShown", 0, false);
  reporter.ratio("server error absent", "BM_SearchColourFrame_ErrorAbsent", "BM_SearchColour_ErrorAbsent", 0, false);
  benchmark::Shutdown();
  return 0;
}
