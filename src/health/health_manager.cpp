#include "health/health_manager.h"

#include <filesystem>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>

#include "core/config.h"
#include "health/readings.h"
#include "input/custom_mouse.h"
#include "input/keyboard.h"
#include "items/consumables/belt.h"
#include "screen/screen.h"
#include "screen/ui/view.h"
#include "screen/ui_manager.h"
#include "utils/logger.h"
#include "utils/random.h"
#include "utils/wait.h"

namespace grindle::health {

namespace so = ui_manager::ScreenObjects;
using clock::Duration;

namespace {
constexpr Duration kPassLength = 0.12s;
Duration potion_delay(double value) { return value >= 0.99 ? Duration(0) : Duration(random::uniform(9.0, 10.0)); }
}  // namespace

HealthManager::HealthManager() {
  const auto now = clock::now();
  last_rejuv_ = last_health_ = last_mana_ = last_merc_heal_ = started_ = now;
}

HealthManager::Thresholds HealthManager::read_thresholds() {
  const auto cfg = config::current();
  const auto& c = cfg->char_;
  return {cfg->number(c, "take_rejuv_potion_health"), cfg->number(c, "take_rejuv_potion_mana"),
          cfg->number(c, "take_health_potion"),       cfg->number(c, "take_mana_potion"),
          cfg->number(c, "chicken"),                  cfg->number(c, "heal_merc"),
          cfg->number(c, "heal_rejuv_merc"),          cfg->number(c, "merc_chicken")};
}

void HealthManager::start_monitor() {
  logger::info("Start health monitoring");
  do_monitor_ = true;
  did_chicken_ = false;
  started_ = clock::now();
  while (do_monitor_) {
    if (did_chicken_ || get_pause_state()) {
      wait(1s);
      continue;
    }
    const auto begin = clock::now();
    const screen::Capture cap = screen::capture();
    if (cap) pass(*cap.frame);
    const Duration took = clock::now() - begin;
    if (took < kPassLength) wait(kPassLength - took);
  }
  logger::debug("Stop health monitoring");
}

void HealthManager::stop_monitor() { do_monitor_ = false; }

void HealthManager::set_callback(std::function<void()> callback) {
  std::lock_guard lk(m_);
  callback_ = std::move(callback);
}

bool HealthManager::did_chicken() const { return did_chicken_; }

void HealthManager::reset_chicken_flag() {
  did_chicken_ = false;
  set_pause_state(true);
}

std::string HealthManager::last_chicken_screenshot() const {
  std::lock_guard lk(m_);
  return last_chicken_screenshot_;
}

void HealthManager::pass(const screen::Frame& frame) {
  // The template checks share the frame's grey picture; the readings look at its colours.
  if (!ui_manager::is_visible(so::InGame, frame)) return;
  const cv::Mat& img = frame.bgr();
  const Thresholds t = read_thresholds();
  const auto now = clock::now();
  const double hp = get_health(img), mp = get_mana(img);
  const Duration health_delay = potion_delay(hp), mana_delay = potion_delay(mp);
  bool rejuv_drunk = false;
  if ((hp <= t.rejuv_health && now - last_rejuv_ > 1s) || (mp <= t.rejuv_mana && now - last_rejuv_ > 2s)) {
    rejuv_drunk = items::belt::drink_potion("rejuv", false, hp, mp);
    last_rejuv_ = now;
  }
  if (!rejuv_drunk) {
    if (hp <= t.health && now - last_health_ > health_delay) {
      (void)items::belt::drink_potion("health", false, hp, mp);
      last_health_ = now;
    } else if (hp <= t.chicken && now - started_ > 6s) {
      logger::warning(fmt::format("Trying to chicken, player HP {:.1f}%!", hp * 100));
      do_chicken(img);
    }
    if (mp <= t.mana && now - last_mana_ > mana_delay) {
      (void)items::belt::drink_potion("mana", false, hp, mp);
      last_mana_ = now;
    }
  }
  if ((t.heal_rejuv_merc != 0 || t.merc_chicken != 0 || t.heal_merc != 0) && ui_manager::is_visible(so::MercIcon, frame)) {
    const double m = get_merc_health(img);
    const Duration merc_delay = m == 1.0 ? Duration(0) : Duration(random::uniform(9.0, 10.0));
    const Duration since = now - last_merc_heal_;
    if (t.merc_chicken != 0 && m <= t.merc_chicken) {
      logger::warning(fmt::format("Trying to chicken, merc HP {:.1f}%!", m * 100));
      do_chicken(img);
    }
    if (t.heal_rejuv_merc != 0 && m <= t.heal_rejuv_merc && since > 4s) {
      (void)items::belt::drink_potion("rejuv", true, m);
      last_merc_heal_ = now;
    } else if (t.heal_merc != 0 && m <= t.heal_merc && since > merc_delay) {
      (void)items::belt::drink_potion("health", true, m);
      last_merc_heal_ = now;
    }
  }
  if (!get_panel_check_paused() &&
      (ui_manager::is_visible(so::LeftPanel, frame) || ui_manager::is_visible(so::RightPanel, frame))) {
    logger::warning("Found an open inventory / quest / skill / stats page. Close it.");
    count_panel_detects_ += 1;
    if (count_panel_detects_ >= 2) {
      count_panel_detects_ = 0;
      logger::warning("Found an open inventory / quest / skill / stats page again. Chicken to dismiss.");
      do_chicken(img);
    }
    (void)ui::view::close_panels();
  }
}

void HealthManager::do_chicken(const cv::Mat& img) {
  std::function<void()> callback;
  {
    std::lock_guard lk(m_);
    callback.swap(callback_);
  }
  if (callback) callback();
  const auto cfg = config::current();
  for (const char* key : {"stand_still", "show_items"}) {
    const std::string k = cfg->text(cfg->char_, key);
    if (!k.empty()) keyboard::release(k);
  }
  custom_mouse::mouse::release(platform::Button::left);
  custom_mouse::mouse::release(platform::Button::right);
  // An open panel would take the esc that opens the game menu: close it first, or leaving would
  // wait out the menu's timeout.
  if (ui_manager::is_visible(so::LeftPanel, img) || ui_manager::is_visible(so::RightPanel, img)) {
    keyboard::send("esc");
    (void)ui_manager::wait_until_hidden(so::RightPanel, 0.5, true);
    (void)ui_manager::wait_until_hidden(so::LeftPanel, 0.5, true);
  }
  if (!ui::view::save_and_exit()) logger::warning("The chicken could not leave the game");
  if (cfg->flag(cfg->general, "info_screenshots")) {
    const std::string path = fmt::format("./log/screenshots/info/info_debug_chicken_{:%Y%m%d_%H%M%S}.png",
                                         fmt::localtime(std::chrono::system_clock::to_time_t(clock::wall_now())));
    std::error_code ec;
    std::filesystem::create_directories("./log/screenshots/info", ec);
    if (cv::imwrite(path, img)) {
      std::lock_guard lk(m_);
      last_chicken_screenshot_ = path;
    } else {
      logger::warning(fmt::format("Could not write {}", path));
    }
  }
  did_chicken_ = true;
  set_pause_state(true);
}

}  // namespace grindle::health
