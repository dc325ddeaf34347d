#include "core/stats/game_stats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <string_view>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "utils/logger.h"
#include "utils/paths.h"
#include "messages/notifier.h"
#include "utils/atomic_file.h"
#include "utils/clock.h"
#include "utils/console_table.h"
#include "utils/misc.h"
#include "utils/version.h"

namespace grindle::game_stats {

namespace {

constexpr std::array<std::string_view, 9> kExcludedParts{" POTION",  " OF IDENTIFY", " OF TOWN PORTAL",
                                                         " AMETHYST", " RUBY",        " TOPAZ",
                                                         " EMERALD",  " SAPPHIRE",    " DIAMOND"};
constexpr std::array<std::string_view, 13> kExcludedNames{"DIAMOND",      "AMETHYST",      "RUBY",   "TOPAZ",
                                                          "EMERALD",      "SAPPHIRE",      "ARROWS", "BOLTS",
                                                          "CHIPPED SKULL", "FLAWED SKULL", "SKULL",  "FLAWLESS SKULL",
                                                          "PERFECT SKULL"};

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(b, e - b + 1);
}

std::string stats_filename_for(std::chrono::system_clock::time_point wall) {
  const std::time_t t = std::chrono::system_clock::to_time_t(wall);
  return fmt::format("stats_{:%Y%m%d_%H%M%S}.log", fmt::localtime(t));
}

// Whole digits with commas between groups of three; keeps the sign.
std::string group_digits(const std::string& digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

Settings settings_from_config(const config::Snapshot& snapshot) {
  Settings s;
  const config::Value& count = snapshot.at(snapshot.general, "discord_status_count");
  if (const int* n = std::get_if<int>(&count)) s.discord_status_count = std::max(0, *n);
  s.discord_log_chicken = snapshot.flag(snapshot.general, "discord_log_chicken");
  s.version = kVersion;
  return s;
}

bool is_excluded_item(const std::string& item_name) {
  for (const auto part : kExcludedParts)
    if (item_name.find(part) != std::string::npos) return true;
  const std::string bare = trimmed(item_name);
  return std::find(kExcludedNames.begin(), kExcludedNames.end(), bare) != kExcludedNames.end();
}

std::string with_commas(std::int64_t value) {
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  const std::string digits = std::to_string(magnitude);
  return (value < 0 ? "-" : "") + group_digits(digits);
}

std::string with_commas_one_decimal(double value) {
  std::string text = fmt::format("{:.1f}", value);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.erase(0, 1);
  const auto dot = text.find('.');
  return (negative ? "-" : "") + group_digits(text.substr(0, dot)) + text.substr(dot);
}

GameStats::GameStats(Settings settings, messages::Notifier* messenger, ExperienceReader read_experience)
    : settings_(std::move(settings)), messenger_(messenger), read_experience_(std::move(read_experience)) {
  const clock::TimePoint now = clock::now();
  s_.start_time = now;
  s_.timer_break = now;
  s_.timer_account = now;
  s_.stats_filename = stats_filename_for(clock::wall_now());
}

bool GameStats::notifications_enabled() const { return messenger_ != nullptr && messenger_->enabled(); }

LocationStats* GameStats::current_location_locked() {
  if (!s_.location) return nullptr;
  for (auto& [code, stats] : s_.location_stats)
    if (code == *s_.location) return &stats;
  return nullptr;
}

void GameStats::update_location(const std::string& code) {
  std::lock_guard lk(m_);
  if (s_.location == code) return;
  s_.location = code;
  if (!current_location_locked()) s_.location_stats.emplace_back(code, LocationStats{});
}

void GameStats::log_start_game() {
  std::string file;
  std::string report;
  int game = 0;
  {
    std::lock_guard lk(m_);
    const clock::TimePoint now = clock::now();
    if (s_.game_counter >= 1) {
      file = file_text_locked(now);
      if (settings_.discord_status_count > 0 && s_.game_counter % settings_.discord_status_count == 0) {
        report = "Status Report\n" + create_msg_locked(now) + "\nVersion: " + settings_.version;
      }
    }
    s_.game_counter += 1;
    s_.timer = now;
    s_.timepaused.reset();
    s_.paused = false;
    game = s_.game_counter;
  }
  if (!file.empty()) save_stats_to_file(file);
  if (!report.empty() && notifications_enabled()) messenger_->send_message(report);
  logger::info(fmt::format("Starting game #{}", game));
}

void GameStats::log_end_game(bool failed) {
  std::lock_guard lk(m_);
  const clock::TimePoint now = clock::now();
  clock::Duration elapsed{0};
  if (s_.timer) elapsed = (s_.paused && s_.timepaused ? *s_.timepaused : now) - *s_.timer;
  s_.timer.reset();
  s_.timepaused.reset();
  s_.paused = false;
  if (failed) {
    s_.runs_failed += 1;
    s_.consecutive_runs_failed += 1;
    if (LocationStats* loc = current_location_locked()) {
      loc->failed_runs += 1;
      s_.totals.failed_runs += 1;
    }
    s_.failed_game_time += elapsed;
    logger::warning(
        fmt::format("End failed game: Elapsed time: {:.2f}s Fails: {}", elapsed.count(), s_.consecutive_runs_failed));
  } else {
    s_.consecutive_runs_failed = 0;
    logger::info(fmt::format("End game. Elapsed time: {:.2f}s", elapsed.count()));
  }
}

void GameStats::log_item_keep(const std::string& item_name, bool send_message, const cv::Mat& img,
                              const std::string& ocr_text, const std::string& expression,
                              const nlohmann::json& item_props) {
  const bool excluded = is_excluded_item(item_name);
  std::string location;
  {
    std::lock_guard lk(m_);
    if (!excluded) {
      if (LocationStats* loc = current_location_locked()) {
        logger::debug(fmt::format("Stashed and logged: {}", item_name));
        loc->items.push_back(item_name);
        s_.totals.item_count += 1;
      }
    }
    location = s_.location.value_or("");
  }
  if (send_message && !excluded && notifications_enabled() && !expression.starts_with("@")) {
    messenger_->send_item(item_name, img, location, ocr_text, expression, item_props);
  }
}

void GameStats::log_death(const std::optional<std::string>& img_path) {
  std::string location;
  {
    std::lock_guard lk(m_);
    if (LocationStats* loc = current_location_locked()) loc->deaths += 1;
    s_.totals.deaths += 1;
    location = s_.location.value_or("");
  }
  if (notifications_enabled()) messenger_->send_death(location, img_path);
}

void GameStats::log_chicken(const std::optional<std::string>& img_path) {
  std::string location;
  {
    std::lock_guard lk(m_);
    if (LocationStats* loc = current_location_locked()) loc->chickens += 1;
    s_.totals.chickens += 1;
    location = s_.location.value_or("");
  }
  if (settings_.discord_log_chicken && notifications_enabled()) messenger_->send_chicken(location, img_path);
}

void GameStats::log_merc_death() {
  std::lock_guard lk(m_);
  if (LocationStats* loc = current_location_locked()) loc->merc_deaths += 1;
  s_.totals.merc_deaths += 1;
}

void GameStats::log_exp() {
  if (!read_experience_) return;
  const auto [current, needed] = read_experience_();  // moves the mouse: outside the lock
  std::lock_guard lk(m_);
  if (needed > 0) {
    const int lvl = get_level(needed).lvl;
    if (lvl > 0) s_.current_lvl = lvl - 1;
  }
  if (s_.starting_exp == 0) s_.starting_exp = current;
  if (current > 0) s_.current_exp = current;
}

void GameStats::pause_timer() {
  std::lock_guard lk(m_);
  if (!s_.timer || s_.paused) return;
  s_.timepaused = clock::now();
  s_.paused = true;
}

void GameStats::resume_timer() {
  std::lock_guard lk(m_);
  if (!s_.timer || !s_.paused) return;
  const clock::TimePoint now = clock::now();
  const clock::Duration paused_for = now - s_.timepaused.value_or(now);
  *s_.timer += paused_for;
  s_.timer_break += paused_for;
  s_.timer_account += paused_for;
  s_.timepaused.reset();
  s_.paused = false;
}

clock::Duration GameStats::get_current_game_length() const {
  std::lock_guard lk(m_);
  if (!s_.timer) return clock::Duration{0};
  if (s_.paused && s_.timepaused) return *s_.timepaused - *s_.timer;
  return clock::now() - *s_.timer;
}

int GameStats::get_consecutive_runs_failed() const {
  std::lock_guard lk(m_);
  return s_.consecutive_runs_failed;
}

int GameStats::run_counter() const {
  std::lock_guard lk(m_);
  return s_.run_counter;
}
void GameStats::add_run() {
  std::lock_guard lk(m_);
  s_.run_counter += 1;
}
bool GameStats::nopickup_active() const {
  std::lock_guard lk(m_);
  return s_.nopickup_active;
}
void GameStats::set_nopickup_active(bool active) {
  std::lock_guard lk(m_);
  s_.nopickup_active = active;
}
clock::TimePoint GameStats::timer_break() const {
  std::lock_guard lk(m_);
  return s_.timer_break;
}
clock::TimePoint GameStats::timer_account() const {
  std::lock_guard lk(m_);
  return s_.timer_account;
}
void GameStats::reset_timer_break() {
  std::lock_guard lk(m_);
  s_.timer_break = clock::now();
}
void GameStats::reset_timer_account() {
  std::lock_guard lk(m_);
  s_.timer_account = clock::now();
}

std::string GameStats::create_msg() const {
  std::lock_guard lk(m_);
  return create_msg_locked(clock::now());
}

std::string GameStats::file_text() const {
  std::lock_guard lk(m_);
  return file_text_locked(clock::now());
}

// A relative stats folder is below the base folder.
std::filesystem::path GameStats::stats_path() const { return paths::resolve(settings_.stats_dir) / s_.stats_filename; }

Snapshot GameStats::snapshot() const {
  std::lock_guard lk(m_);
  return s_;
}

void GameStats::set_after_write_hook(std::function<void()> hook) {
  std::lock_guard lk(m_);
  after_write_ = std::move(hook);
}

std::string GameStats::create_msg_locked(clock::TimePoint now) const {
  const double elapsed = (now - s_.start_time).count();
  int good_games = s_.game_counter - s_.runs_failed;
  if (good_games == 0) good_games = 1;
  const double good_time = elapsed - s_.failed_game_time.count();
  const double avg_length = good_time / good_games;

  std::string msg;
  msg += "\nSession length: " + misc::hms(elapsed);
  msg += fmt::format("\nGames: {}", s_.game_counter);
  msg += "\nAvg Game Length: " + misc::hms(avg_length);

  const LevelRecord& level = get_level(s_.current_lvl);
  msg += fmt::format("\nCurrent Level: {}", level.lvl);
  if (level.lvl < kMaxLevel) {
    // Every divisor is checked: a zero one drops all of the experience lines.
    const std::int64_t xp_to_next = level.xp_to_next.value_or(0);
    const std::int64_t gained_in_level = s_.current_exp - level.exp;
    const std::int64_t gained = s_.current_exp - s_.starting_exp;
    const double per_second = good_time != 0 ? static_cast<double>(gained) / good_time : 0.0;
    const double per_game = std::round(static_cast<double>(gained) / good_games * 10.0) / 10.0;
    const double per_hour = std::round(per_second * 3600.0 * 10.0) / 10.0;
    const std::int64_t needed = xp_to_next - gained_in_level;
    if (xp_to_next == 0 || good_time == 0 || per_second == 0 || per_game == 0) {
      logger::warning("Failed to log exp");
    } else {
      const double share = static_cast<double>(gained_in_level) / static_cast<double>(xp_to_next);
      const double time_to_level = static_cast<double>(needed) / per_second;
      const double games_to_level = static_cast<double>(needed) / per_game;
      msg += fmt::format("\nPercent to Level: {}%", static_cast<std::int64_t>(std::ceil(share * 100.0)));
      msg += "\nXP Gained: " + with_commas(gained);
      msg += "\nXP Per Hour: " + with_commas_one_decimal(per_hour);
      msg += "\nXP Per Game: " + with_commas_one_decimal(per_game);
      msg += "\nTime Needed To Level: " + misc::hms(time_to_level);
      msg += "\nGames Needed To Level: " + with_commas(static_cast<std::int64_t>(std::ceil(games_to_level)));
    }
  }

  std::vector<std::vector<std::string>> rows;
  for (const auto& [code, st] : s_.location_stats) {
    rows.push_back({code, std::to_string(st.items.size()), std::to_string(st.chickens), std::to_string(st.deaths),
                    std::to_string(st.merc_deaths), std::to_string(st.failed_runs)});
  }
  const LocationStats& t = s_.totals;
  rows.push_back({"T", std::to_string(t.item_count), std::to_string(t.chickens), std::to_string(t.deaths),
                  std::to_string(t.merc_deaths), std::to_string(t.failed_runs)});
  msg += "\n" + console_table::render({"Rn", "It", "Ck", "Dd", "MD", "Fl"}, rows);
  return msg;
}

std::string GameStats::file_text_locked(clock::TimePoint now) const {
  std::string text = create_msg_locked(now);
  text += "\nItems:";
  for (const auto& [code, st] : s_.location_stats) {
    text += "\n  " + code + ":";
    for (const auto& item : st.items) text += "\n    " + item;
  }
  return text;
}

void GameStats::save_stats_to_file(const std::string& text) {
  std::function<void()> hook;
  {
    std::lock_guard lk(m_);
    hook = after_write_;
  }
  std::string error;
  if (!atomic_file::write(stats_path(), text, &error, hook)) {
    logger::error("Could not write the statistics file: " + error);
  }
}

}  // namespace grindle::game_stats
