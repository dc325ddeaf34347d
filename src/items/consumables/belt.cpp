#include "items/consumables/belt.h"

#include <cmath>

#include <fmt/format.h>
#include <opencv2/core.hpp>

#include "core/config.h"
#include "input/custom_mouse.h"
#include "input/keyboard.h"
#include "items/consumables/needs.h"
#include "screen/screen.h"
#include "screen/ui/view.h"
#include "screen/ui_manager.h"
#include "utils/logger.h"
#include "utils/misc.h"
#include "utils/random.h"
#include "utils/wait.h"

namespace grindle::items::belt {

namespace so = ui_manager::ScreenObjects;

namespace {
const char* const kPotionKinds[3] = {"rejuv", "health", "mana"};

int belt_rows() {
  const auto cfg = config::current();
  return cfg->integer(cfg->char_, "belt_rows");
}
}  // namespace

cv::Rect slot_rect(int column, int row) {
  const int w = config::ui_pos("potion_width"), h = config::ui_pos("potion_height");
  const int next = config::ui_pos("potion_next");
  const int left = config::ui_pos("potion1_x") - w / 2 + column * next;
  const int top = config::ui_pos("potion1_y") - h / 2 - static_cast<int>(std::floor(row * next * 0.92));
  return {left, top, w, h};
}

std::string potion_type(const cv::Mat& slot) {
  if (slot.empty()) return "empty";
  const cv::Rect inner(static_cast<int>(slot.cols * 0.4), static_cast<int>(slot.rows * 0.3),
                       static_cast<int>(slot.cols * 0.4), static_cast<int>(slot.rows * 0.7));
  const cv::Mat part = misc::cut_roi(slot, inner);
  if (part.empty()) return "empty";
  const cv::Scalar m = cv::mean(part);
  if ((m[0] + m[1] + m[2]) / 3.0 < 47) return "empty";
  const auto cfg = config::current();
  const double total = static_cast<double>(part.total());
  double best = 0;
  std::string kind = "empty";
  for (const char* k : kPotionKinds) {
    const auto [mask, filtered] = misc::color_filter(part, cfg->colors.at(std::string(k) + "_potion"));
    const double share = cv::countNonZero(mask) / total;
    if (share > best) {  // strictly larger: on equal shares the earlier kind stays
      best = share;
      kind = k;
    }
  }
  return best > 0.28 ? kind : "empty";
}

Contents read(const cv::Mat& img, int rows) {
  Contents c;
  for (int col = 0; col < 4; ++col)
    for (int r = 0; r < rows; ++r) c[col].push_back(potion_type(misc::cut_roi(img, slot_rect(col, r))));
  return c;
}

PotNeeds pot_needs(const Contents& contents, int rows, int rejuv_columns, int health_columns, int mana_columns) {
  int left[3] = {rejuv_columns, health_columns, mana_columns};
  int need[3] = {0, 0, 0};
  auto index = [](const std::string& k) { return k == "rejuv" ? 0 : k == "health" ? 1 : k == "mana" ? 2 : -1; };
  for (int col = 0; col < 4; ++col) {  // the columns that already hold a kind
    const int kind = index(contents[col].empty() ? "empty" : contents[col][0]);
    if (kind >= 0 && left[kind] > 0) left[kind] -= 1;
  }
  for (int col = 0; col < 4; ++col) {
    const auto& column = contents[col];
    const int kind = index(column.empty() ? "empty" : column[0]);
    if (kind < 0) {  // an empty column goes to the first kind with columns left
      for (int k = 0; k < 3; ++k)
        if (left[k] > 0) {
          left[k] -= 1;
          need[k] += rows;
          break;
        }
      continue;
    }
    for (int r = 1; r < rows && r < static_cast<int>(column.size()); ++r)
      if (column[r] == "empty") need[kind] += 1;
  }
  return {need[0], need[1], need[2]};
}

std::optional<cv::Mat> open(std::optional<cv::Mat> img) {
  cv::Mat frame = img ? *img : screen::grab();
  if (ui_manager::is_visible(so::BeltExpandable, frame) && belt_rows() > 1) {
    const auto cfg = config::current();
    keyboard::send(cfg->text(cfg->char_, "show_belt"));
    if (!ui_manager::wait_until_hidden(so::BeltExpandable, 1.0)) return std::nullopt;
    frame = screen::grab(true);
  }
  return frame;
}

std::optional<cv::Mat> close(std::optional<cv::Mat> img) {
  cv::Mat frame = img ? *img : screen::grab();
  if (!ui_manager::is_visible(so::BeltExpandable, frame)) {
    keyboard::send("esc");
    if (!ui_manager::wait_until_visible(so::BeltExpandable, 2.0).valid && !ui::view::return_to_play()) return std::nullopt;
  }
  return frame;
}

bool drink_potion(const std::string& kind, bool merc, double hp, double mp) {
  const cv::Mat img = screen::grab();
  for (int col = 0; col < 4; ++col) {
    if (potion_type(misc::cut_roi(img, slot_rect(col, 0))) != kind) continue;
    const auto cfg = config::current();
    const std::string key = cfg->text(cfg->char_, fmt::format("potion{}", col + 1));
    if (merc) {
      logger::debug(fmt::format("Give {} potion in slot {} to merc. HP: {:.1f}%", kind, col + 1, hp * 100));
      keyboard::send("left shift + " + key);
    } else {
      logger::debug(fmt::format("Drink {} potion in slot {}. HP: {:.1f}%, Mana: {:.1f}%", kind, col + 1, hp * 100,
                                mp * 100));
      keyboard::send(key);
    }
    increment_need(kind, 1);
    return true;
  }
  return false;
}

void update_pot_needs() {
  const auto cfg = config::current();
  int left[3] = {cfg->integer(cfg->char_, "belt_rejuv_columns"), cfg->integer(cfg->char_, "belt_hp_columns"),
                 cfg->integer(cfg->char_, "belt_mp_columns")};
  const int rows = belt_rows();
  const int height = config::ui_pos("screen_height"), width = config::ui_pos("screen_width");
  // Keep the cursor off the belt.
  const cv::Point at = screen::convert_monitor_to_screen(custom_mouse::mouse::get_position());
  if (at.y > 0.72 * height) {
    const cv::Point2d target(width / 2.0 - 200 + random::uniform(-100.0, 100.0),
                             height / 2.0 - 120 + random::uniform(-100.0, 100.0));
    custom_mouse::mouse::move(screen::convert_screen_to_monitor(cv::Point(static_cast<int>(target.x), static_cast<int>(target.y))),
                       custom_mouse::Move::absolute, 0);
  }
  const auto shown = open();
  if (!shown) {
    throw config::ConfigError(
        "Could not find potions in belt. Most likely due to \"show_belt\" in params.ini having the incorrect hotkey.");
  }
  for (int col = 0; col < 4; ++col) {
    const std::string k = potion_type(misc::cut_roi(*shown, slot_rect(col, 0)));
    const int i = k == "rejuv" ? 0 : k == "health" ? 1 : k == "mana" ? 2 : -1;
    if (i < 0) continue;
    left[i] -= 1;
    if (left[i] < 0) {  // one column of this kind too many: drink it empty
      left[i] += 1;
      const std::string key = cfg->text(cfg->char_, fmt::format("potion{}", col + 1));
      for (int n = 0; n < 5; ++n) {
        keyboard::send(key);
        wait(0.2s, 0.3s);
      }
    }
  }
  const cv::Mat second = screen::grab(true);
  const PotNeeds n =
      pot_needs(read(second, rows), rows, cfg->integer(cfg->char_, "belt_rejuv_columns"),
                cfg->integer(cfg->char_, "belt_hp_columns"), cfg->integer(cfg->char_, "belt_mp_columns"));
  set_needs("health", n.health);
  set_needs("mana", n.mana);
  set_needs("rejuv", n.rejuv);
  (void)close(second);
}

}  // namespace grindle::items::belt
