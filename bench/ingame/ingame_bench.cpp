// The skill-bar and player-bar readers on a frame of the simulated game, each beside the bare
// library call it wraps: the charges (colour filter and OCR of the icon's lower half) against
// image_to_text on the same prepared mask, the experience hover text against image_to_text on the
// same cut, and the usable check against cv::mean on the icon. Prints the ratios at the end.
//
// Run from the source tree (where the build put the OCR models): it reads the forged pictures and
// configuration of the build. Each OCR benchmark opens its engine before it is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/config.h"
#include "ocr/ocr.h"
#include "screen/ui/player_bar.h"
#include "screen/ui/skills.h"
#include "sim/forge/layout.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/pictures.h"
#include "utils/misc.h"

namespace {

using namespace grindle;

const cv::Mat& frame() {
  static const cv::Mat f = [] {
    config::Config::set_config_dir(std::string(GRINDLE_FORGE_DIR) + "/config");
    sim::pictures::set_assets_dir(std::string(GRINDLE_FORGE_DIR) + "/assets");
    sim::InGameView v;
    v.right_skill = "TELE_ACTIVE";
    v.right_skill_charges = 47;
    v.experience = 4700000;
    v.experience_next = 5493363;
    cv::Mat img(720, 1280, CV_8UC3);
    sim::draw_in_game(img, v, 1, {640, 643});  // the cursor on the experience bar
    return img;
  }();
  return f;
}

cv::Rect icon_rect() {
  const int w = config::ui_pos("skill_width"), h = config::ui_pos("skill_height");
  return {config::ui_pos("skill_right_x") - w / 2, config::ui_pos("skill_y") - h / 2, w, h};
}

void BM_Charges(benchmark::State& s) {
  const cv::Mat& f = frame();
  ui::skills::get_skill_charges(f);  // opens the engine
  for (auto _ : s) benchmark::DoNotOptimize(ui::skills::get_skill_charges(f));
}
void BM_Charges_ImageToText(benchmark::State& s) {
  const cv::Mat& f = frame();
  const cv::Mat cut = misc::cut_roi(f, ui::skills::charges_region(misc::to_rect(config::ui_roi("skill_right"))));
  auto [mask, filtered] = misc::color_filter(cut, config::color("skill_charges"));
  cv::Mat framed;
  cv::copyMakeBorder(mask, framed, 10, 10, 10, 10, cv::BORDER_CONSTANT, cv::Scalar(0));
  const ocr::OcrOptions o{.model = ocr::kHoverModel, .psm = 7, .word_list = "", .scale = 1.4, .crop_pad = false,
                          .erode = false, .invert = true, .threshold = 0, .digits_only = true, .fix_regexps = false,
                          .check_known_errors = false, .correct_words = false};
  ocr::image_to_text(framed, o);
  for (auto _ : s) benchmark::DoNotOptimize(ocr::image_to_text(framed, o));
}
void BM_Experience(benchmark::State& s) {
  const cv::Mat& f = frame();
  ui::player_bar::read_experience_text(f);
  for (auto _ : s) benchmark::DoNotOptimize(ui::player_bar::parse_experience(ui::player_bar::read_experience_text(f)));
}
void BM_Experience_ImageToText(benchmark::State& s) {
  const cv::Mat cut = misc::cut_roi(frame(), misc::to_rect(config::ui_roi("xp_bar_text"))).clone();
  const ocr::OcrOptions o{.model = ocr::kGroundModel, .psm = 7, .scale = 1.3, .crop_pad = true, .erode = true,
                          .invert = true, .digits_only = false, .fix_regexps = false, .check_known_errors = false,
                          .correct_words = false};
  ocr::image_to_text(cut, o);
  for (auto _ : s) benchmark::DoNotOptimize(ocr::image_to_text(cut, o));
}
void BM_RightSkillActive(benchmark::State& s) {
  const cv::Mat& f = frame();
  for (auto _ : s) benchmark::DoNotOptimize(ui::skills::is_right_skill_active(f));
}
void BM_RightSkillActive_Mean(benchmark::State& s) {
  const cv::Mat& f = frame();
  const cv::Rect r = icon_rect();
  for (auto _ : s) benchmark::DoNotOptimize(cv::mean(f(r)));
}

BENCHMARK(BM_Charges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Charges_ImageToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Experience)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Experience_ImageToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RightSkillActive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RightSkillActive_Mean)->Unit(benchmark::kMicrosecond);

// Keeps every run's time and prints each reader against its library call.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [&](const char* ours, const char* bare) {
      if (times_.count(ours) && times_.count(bare) && times_[bare] > 0)
        std::printf("%-22s / %-28s = %.2f\n", ours, bare, times_[ours] / times_[bare]);
    };
    ratio("BM_Charges", "BM_Charges_ImageToText");
    ratio("BM_Experience", "BM_Experience_ImageToText");
    ratio("BM_RightSkillActive", "BM_RightSkillActive_Mean");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
