#include "screen/ui/character_select.h"

#include <exception>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "core/config.h"
#include "utils/logger.h"
#include "input/custom_mouse.h"
#include "ocr/ocr.h"
#include "screen/screen.h"
#include "screen/ui_manager.h"
#include "utils/misc.h"
#include "utils/wait.h"

namespace grindle::ui::character_select {
namespace {

namespace so = ui_manager::ScreenObjects;
using template_finder::TemplateMatch;

constexpr int kTabAttempts = 5;
constexpr int kScrollAttempts = 2;
constexpr int kScrollNotches = -14;
constexpr double kTemplateThreshold = 0.8;

struct State {
  std::mutex lock;
  cv::Mat last_char_template;  // empty: none
  std::optional<bool> online_character;
};

State& state() {
  static State s;
  return s;
}

// The name read off the plate, for the log only; no value when the OCR fails.
std::optional<std::string> read_name(const cv::Mat& plate) {
  try {
    const auto results = ocr::image_to_text(plate, {.model = ocr::kHoverModel,
                                                    .psm = 6,
                                                    .scale = 1.2,
                                                    .crop_pad = false,
                                                    .erode = false,
                                                    .invert = false,
                                                    .threshold = 0,
                                                    .digits_only = false,
                                                    .fix_regexps = false,
                                                    .check_known_errors = false,
                                                    .correct_words = false});
    if (results.empty()) return std::nullopt;
    const std::string& text = results.front().text;
    return text.substr(0, text.find('\n'));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void move_and_wait(cv::Point monitor, clock::Duration min, clock::Duration max) {
  custom_mouse::mouse::move(monitor);
  wait(min, max);
}

}  // namespace

void save_char_online_status() {
  const auto match = ui_manager::detect_screen_object(so::OnlineStatus);
  if (!match.valid) {
    logger::error("save_char_online_status: Could not determine character's online status");
    return;
  }
  const bool online = online_active(match);
  {
    std::lock_guard g(state().lock);
    state().online_character = online;
  }
  logger::debug(fmt::format("Saved online status. Online={}", online ? "True" : "False"));
}

void save_char_template() {
  const cv::Mat img = screen::grab();
  const auto match = ui_manager::detect_screen_object(so::SelectedCharacter, img);
  if (!match.valid || !match.region) {
    logger::error("save_char_template: Could not save character template");
    return;
  }
  const auto sub = config::ui_roi("character_name_sub_roi");
  const cv::Rect plate_roi(match.region->x + sub.x, match.region->y + sub.y, sub.width, sub.height);
  const cv::Mat plate = misc::cut_roi(img, plate_roi).clone();
  if (plate.empty()) {
    // The configured plate lies outside the capture: nothing to remember.
    logger::error("save_char_template: Could not save character template");
    return;
  }
  const auto name = read_name(plate);
  logger::debug(name ? "Saved character template: " + *name : std::string("Saved character template"));
  std::lock_guard g(state().lock);
  state().last_char_template = plate;
}

bool has_char_template_saved() {
  std::lock_guard g(state().lock);
  return !state().last_char_template.empty();
}

cv::Mat get_saved_char_template() {
  std::lock_guard g(state().lock);
  return state().last_char_template.clone();
}

std::optional<bool> online_character() {
  std::lock_guard g(state().lock);
  return state().online_character;
}

void reset() {
  std::lock_guard g(state().lock);
  state().last_char_template = cv::Mat();
  state().online_character.reset();
}

bool online_active(const TemplateMatch& match) { return match.name == "CHARACTER_STATE_ONLINE"; }

bool select_online_tab(const cv::Rect& region, const cv::Point& center) {
  const auto wanted = online_character();
  if (!wanted) {
    logger::error("select_online_tab: the character's tab is not known");
    return false;
  }
  const double btn_width = center.x - region.x;  // half the width of the tab pair
  double x = 0;
  if (*wanted) {
    logger::debug("Selecting online tab");
    x = region.x + btn_width / 2;
  } else {
    logger::debug("Selecting offline tab");
    x = region.x + 3 * btn_width / 2;
  }
  const cv::Point2d target = screen::convert_screen_to_monitor(cv::Point2d(x, center.y));
  custom_mouse::mouse::move(target.x, target.y);
  wait(0.3s, 0.5s);
  for (int i = 0; i < kTabAttempts; ++i) {
    custom_mouse::mouse::click(platform::Button::left);
    const auto match = ui_manager::detect_screen_object(so::OnlineStatus, screen::grab(true));
    if (match.valid && online_active(match) == *wanted) return true;
    wait(1.5s);
  }
  logger::error(fmt::format("select_online_tab: unable to select {} tab after {} attempts",
                            *wanted ? "online" : "offline", kTabAttempts));
  return false;
}

bool select_char() {
  const cv::Mat saved = get_saved_char_template();
  if (saved.empty()) return false;
  cv::Mat img = screen::grab();
  const auto status = ui_manager::detect_screen_object(so::OnlineStatus, img);
  if (!status.valid || !status.region || !status.center) {
    logger::error("select_char: Could not find online/offline tabs");
    return false;
  }
  const auto wanted = online_character();
  if (wanted && online_active(status) != *wanted) {
    if (!select_online_tab(*status.region, *status.center)) return false;
    img = screen::grab(true);
  }
  wait(1.0s, 1.5s);

  const auto highlighted = ui_manager::detect_screen_object(so::SelectedCharacter, img);
  if (!highlighted.valid || !highlighted.region) {
    logger::error("select_char: Could not find highlighted profile");
    return false;
  }
  const cv::Rect list = misc::to_rect(config::ui_roi("character_select"));
  int scrolls = 0;
  while (scrolls < kScrollAttempts) {
    if (scrolls > 0) img = screen::grab(true);
    const auto found = template_finder::search(saved, img, {.threshold = kTemplateThreshold, .roi = list});
    if (found.valid && found.center && found.center_monitor) {
      if (scrolls == 0 && misc::is_in_roi(*highlighted.region, *found.center)) {
        logger::debug("Saved character template found and already highlighted, continue");
        return true;
      }
      logger::debug("Selecting saved character");
      move_and_wait(*found.center_monitor, 400ms, 600ms);
      custom_mouse::mouse::click(platform::Button::left);
      wait(0.4s, 0.6s);
      return true;
    }
    logger::debug("Highlighted profile found but saved character not in view, scroll");
    move_and_wait(screen::convert_screen_to_monitor(misc::roi_center(list)), 400ms, 600ms);
    custom_mouse::mouse::wheel(kScrollNotches);
    ++scrolls;
    wait(0.4s, 0.6s);
  }
  logger::error(fmt::format("select_char: unable to find saved profile after {} scroll attempts", kScrollAttempts));
  return false;
}

}  // namespace grindle::ui::character_select
