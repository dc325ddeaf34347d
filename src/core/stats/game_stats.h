#pragma once
// Run statistics: games, failed games, runs, deaths, chickens, mercenary deaths and kept items per
// run location, experience gained, and the timers the supervisor uses to spot a stuck game and
// the bot uses for breaks and account limits. After every game the status text is written to the
// statistics file (log/stats/stats_<creation time>.log, replaced whole each time); every
// `discord_status_count` games it is also sent as a status report.
//
// One GameStats per controller start, shared by the bot thread (which writes it), the supervisor
// (which reads the game length and the failures in a row, and logs deaths, chickens and the end
// of a game once the bot thread is stopped) and the hotkey thread (resume_timer). Every counter
// and timer is guarded by one lock; files are written and messages sent outside it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "core/config.h"
#include "core/stats/experience.h"
#include "utils/clock.h"

namespace grindle::messages {
class Notifier;
}

namespace grindle::game_stats {

// What the statistics take from the configuration (and where they write).
struct Settings {
  int discord_status_count = 0;  // status report every that many games; 0: none
  bool discord_log_chicken = false;
  std::filesystem::path stats_dir = "log/stats";
  std::string version;           // "Version: " line of the status report
};
// general discord_status_count (off: 0) and discord_log_chicken; the program's version.
Settings settings_from_config(const config::Snapshot& snapshot);

// (current experience, experience needed for the next level); (0, 0) when unreadable.
using ExperienceReader = std::function<std::pair<std::int64_t, std::int64_t>()>;

// The counts of one run location ("Pin", "Eld", ...) or of all of them.
struct LocationStats {
  std::vector<std::string> items;  // kept item names (a location's list)
  int item_count = 0;              // the totals' number of items
  int deaths = 0;
  int chickens = 0;
  int merc_deaths = 0;
  int failed_runs = 0;
  friend bool operator==(const LocationStats&, const LocationStats&) = default;
};

// Everything the statistics hold, copied under the lock in one step.
struct Snapshot {
  clock::TimePoint start_time;               // start of the statistics period
  std::optional<clock::TimePoint> timer;     // start of the current game (pushed by pauses)
  std::optional<clock::TimePoint> timepaused;  // when the current pause began
  bool paused = false;
  int game_counter = 0;
  int runs_failed = 0;
  int run_counter = 1;
  int consecutive_runs_failed = 0;
  clock::Duration failed_game_time{0};
  std::optional<std::string> location;
  std::vector<std::pair<std::string, LocationStats>> location_stats;  // in order of first use
  LocationStats totals;
  std::string stats_filename;
  bool nopickup_active = false;
  std::int64_t starting_exp = 0;
  std::int64_t current_exp = 1;
  int current_lvl = 0;
  clock::TimePoint timer_break;
  clock::TimePoint timer_account;
};

class GameStats {
 public:
  // `messenger` may be null (no notifications); the program passes messages::notifications(), whose
  // queue keeps a slow endpoint off the calling thread. `read_experience` may be empty (log_exp then
  // reads nothing). Both must outlive the statistics.
  GameStats(Settings settings, messages::Notifier* messenger, ExperienceReader read_experience);
  GameStats(const GameStats&) = delete;
  GameStats& operator=(const GameStats&) = delete;

  void update_location(const std::string& code);
  // Saves the file (and maybe reports) for the games before, then starts game n + 1.
  void log_start_game();
  void log_end_game(bool failed = false);
  // Called for every item kept by the inventory inspection.
  void log_item_keep(const std::string& item_name, bool send_message, const cv::Mat& img,
                     const std::string& ocr_text = "", const std::string& expression = "",
                     const nlohmann::json& item_props = nlohmann::json::object());
  void log_death(const std::optional<std::string>& img_path = std::nullopt);
  void log_chicken(const std::optional<std::string>& img_path = std::nullopt);
  void log_merc_death();
  void log_exp();

  void pause_timer();
  void resume_timer();
  clock::Duration get_current_game_length() const;
  int get_consecutive_runs_failed() const;

  // For the game loop: runs done, the no-pickup mode, the break and account timers.
  int run_counter() const;
  void add_run();
  bool nopickup_active() const;
  void set_nopickup_active(bool active);
  clock::TimePoint timer_break() const;    // start of the period measured for breaks
  clock::TimePoint timer_account() const;  // start of the period measured for the account limit
  void reset_timer_break();
  void reset_timer_account();

  // The status text (lines each preceded by a line break, then the table) and the file's text.
  std::string create_msg() const;
  std::string file_text() const;
  std::filesystem::path stats_path() const;
  Snapshot snapshot() const;

  // Tests: runs between writing the temporary statistics file and renaming it.
  void set_after_write_hook(std::function<void()> hook);

 private:
  std::string create_msg_locked(clock::TimePoint now) const;
  std::string file_text_locked(clock::TimePoint now) const;
  LocationStats* current_location_locked();
  void save_stats_to_file(const std::string& text);
  bool notifications_enabled() const;

  const Settings settings_;
  messages::Notifier* const messenger_;
  const ExperienceReader read_experience_;
  mutable std::mutex m_;
  Snapshot s_;
  std::function<void()> after_write_;
};

// Item names that are never recorded (potions, scrolls, gems, skulls, arrows and bolts).
bool is_excluded_item(const std::string& item_name);

// 1234567 -> "1,234,567"; 1234.5 -> "1,234.5" (one decimal, as the statistics show rates).
std::string with_commas(std::int64_t value);
std::string with_commas_one_decimal(double value);

}  // namespace grindle::game_stats
