#include "screen/ui/skills.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <ctime>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "core/config.h"
#include "utils/logger.h"
#include "input/keyboard.h"
#include "ocr/ocr.h"
#include "screen/screen.h"
#include "screen/template_finder.h"
#include "screen/ui_manager.h"
#include "utils/clock.h"
#include "utils/misc.h"
#include "utils/paths.h"
#include "utils/wait.h"

namespace grindle::ui::skills {
namespace {

namespace tf = template_finder;

bool on_slot(const std::vector<std::string>& keys, const cv::Mat& img, const char* slot) {
  tf::SearchParams p;
  p.threshold = kSkillThreshold;
  p.roi = misc::to_rect(config::ui_roi(slot));
  for (const auto& key : keys) {
    if (tf::search(key, img, p).valid) return true;
  }
  return false;
}

const std::vector<std::string> kTeleport{"TELE_ACTIVE", "TELE_INACTIVE"};

constexpr int kChargesMargin = 10;

int round_half_even(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

bool is_left_skill_selected(const std::vector<std::string>& keys, const cv::Mat& img) {
  return on_slot(keys, img, "skill_left");
}
bool is_left_skill_selected(const std::vector<std::string>& keys) { return is_left_skill_selected(keys, screen::grab()); }
bool is_right_skill_selected(const std::vector<std::string>& keys, const cv::Mat& img) {
  return on_slot(keys, img, "skill_right");
}
bool is_right_skill_selected(const std::vector<std::string>& keys) {
  return is_right_skill_selected(keys, screen::grab());
}

bool is_right_skill_active(const cv::Mat& img) {
  const int w = config::ui_pos("skill_width");
  const int h = config::ui_pos("skill_height");
  const cv::Rect icon(config::ui_pos("skill_right_x") - w / 2, config::ui_pos("skill_y") - h / 2, w, h);
  const cv::Mat cut = misc::cut_roi(img, icon);
  if (cut.empty()) return false;
  const cv::Scalar m = cv::mean(cut);
  double mean = 0;
  for (int c = 0; c < cut.channels(); ++c) mean += m[c];
  mean /= cut.channels();
  return mean > kActiveMean;
}
bool is_right_skill_active() { return is_right_skill_active(screen::grab()); }

bool select_tp(const std::string& hotkey) {
  if (!hotkey.empty() && !is_right_skill_selected(kTeleport)) {
    keyboard::send(hotkey);
    wait(0.1s, 0.2s);
  }
  return is_right_skill_selected(kTeleport);
}

bool has_tps() {
  const auto cfg = config::current();
  const std::string key = cfg->text(cfg->char_, "town_portal");
  if (key.empty()) return false;
  keyboard::send(key);
  const bool shown = ui_manager::wait_until_visible(ui_manager::ScreenObjects::TownPortalSkill, 4.0).valid;
  if (!shown) {
    logger::warning("You are out of tps");
    if (cfg->flag(cfg->general, "info_screenshots")) {
      // The info screenshots' folder, below the base folder.
      const std::time_t t = std::chrono::system_clock::to_time_t(clock::wall_now());
      const std::filesystem::path folder = paths::resolve("log/screenshots/info");
      const std::string path =
          (folder / fmt::format("debug_out_of_tps_{:%Y%m%d_%H%M%S}.png", fmt::localtime(t))).string();
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      if (!cv::imwrite(path, screen::grab())) logger::error("Could not save " + path);
    }
  }
  return shown;
}

cv::Rect charges_region(const cv::Rect& r) {
  return {r.x - 1, r.y + round_half_even(r.height / 2.0), r.width, round_half_even(r.height / 2.0 + 5)};
}

std::optional<int> get_skill_charges(const std::optional<cv::Mat>& img) {
  const cv::Mat frame = img ? *img : screen::grab();
  const cv::Mat cut = misc::cut_roi(frame, charges_region(misc::to_rect(config::ui_roi("skill_right"))));
  if (cut.empty()) return std::nullopt;
  const auto [mask, filtered] = misc::color_filter(cut, config::color("skill_charges"));
  // A margin around the digits: the engine reads a lone digit that fills its picture poorly.
  cv::Mat framed;
  cv::copyMakeBorder(mask, framed, kChargesMargin, kChargesMargin, kChargesMargin, kChargesMargin, cv::BORDER_CONSTANT,
                     cv::Scalar(0));
  const auto results = ocr::image_to_text(framed, {.model = ocr::kHoverModel,
                                                 .psm = 7,
                                                 .word_list = "",
                                                 .scale = 1.4,
                                                 .crop_pad = false,
                                                 .erode = false,
                                                 .invert = true,
                                                 .threshold = 0,
                                                 .digits_only = true,
                                                 .fix_regexps = false,
                                                 .check_known_errors = false,
                                                 .correct_words = false});
  if (results.empty()) return std::nullopt;
  std::string text = results.front().text;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
  if (text.empty() || text.size() > 9) {
    logger::debug(fmt::format("get_skill_charges: no number in '{}'", results.front().original_text));
    return std::nullopt;
  }
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      logger::debug(fmt::format("get_skill_charges: no number in '{}'", results.front().original_text));
      return std::nullopt;
    }
  }
  return std::stoi(text);
}

}  // namespace grindle::ui::skills
