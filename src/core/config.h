#pragma once
// The process-wide configuration: the INI files under config/ resolved through their lookup
// chain, converted to typed groups. Readers take an immutable snapshot (`Config::get().snapshot()`
// or the shorthand accessors below); a reload publishes a complete new snapshot in one step.
// The three values that change at run time (stash_gold, the launch options, cta_available) are
// atomics beside the snapshot.
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace grindle::config {

// A converted setting. monostate = "no value" (empty→no value keys); bool also stands for the
// "off" of off-or-int keys; vector<string> for list keys such as gamble_items; vector<int> for
// integer pairs such as window_client_area_offset.
using Value =
    std::variant<std::monostate, bool, int, double, std::string, std::vector<std::string>, std::vector<int>>;
//
// How each conversion is stored: int -> int; float -> double (read with number()); flag -> bool;
// text -> string; empty->no value (hwnd_window_title, hwnd_window_process, override_capabilities)
// -> monostate or string (read with optional_text()); off-or-int (discord_status_count,
// runs_per_stash, runs_per_repair) -> bool false or int; gamble_items -> bool false or
// vector<string>; window_client_area_offset -> vector<int>{x, y}; pathing_delay_factor -> int
// clamped to 1..10. Build groups hold strings, except barbarian's cry_frequency (double).
using Group = std::map<std::string, Value>;

struct ColorRange {
  std::array<int, 3> lower{};  // HSV, hue 0..180 (may lie outside: wraps around red)
  std::array<int, 3> upper{};
  friend bool operator==(const ColorRange&, const ColorRange&) = default;
};

struct Roi {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Roi&, const Roi&) = default;
};

struct PathPoint {
  int x = 0, y = 0;
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

struct Account {
  std::string username;
  std::string password;  // only ever placed into the launch options; never logged
  std::string region;
  std::string ini_file;
};

struct TransmuteSettings {
  std::vector<int> stash_destination;
  std::string transmute_every_x_game;
  std::vector<std::string> transmute;
};

// One complete, immutable set of groups.
struct Snapshot {
  Group general;
  Group char_;  // the `char` group
  Group advanced_options;
  Group shop;
  std::map<std::string, bool> routes;
  std::vector<std::string> routes_order;
  std::map<std::string, ColorRange> colors;
  std::map<std::string, int> ui_pos;
  std::map<std::string, Roi> ui_roi;
  std::map<std::string, std::vector<PathPoint>> path;
  std::map<std::string, Group> builds;  // "blizz_sorc", "hammerdin", ... (text values, cry_frequency a double)
  std::vector<Account> accounts;
  TransmuteSettings transmute;

  // Typed reads; a missing key or a wrong type is a fault of code or configuration and throws
  // std::out_of_range / std::bad_variant_access.
  const Value& at(const Group& g, const std::string& key) const;
  bool flag(const Group& g, const std::string& key) const;
  int integer(const Group& g, const std::string& key) const;
  double number(const Group& g, const std::string& key) const;  // accepts int values too
  const std::string& text(const Group& g, const std::string& key) const;
  std::optional<std::string> optional_text(const Group& g, const std::string& key) const;
  const std::vector<std::string>& list(const Group& g, const std::string& key) const;
  const std::vector<int>& integers(const Group& g, const std::string& key) const;
};

// A fault in the configuration files: missing file or key, bad value, duplicate, missing build
// section. The message names the file, section, key and what is allowed, and the offending text as
// written (never the text of a secret key, of a line whose key cannot be told, or the expansion of
// a reference). Loading throws it; the program's entry point turns it into its one fatal stop.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
[[noreturn]] void fatal(const std::string& message);  // throws ConfigError

class Config {
 public:
  // The single instance; the first call loads every file (under config_lock).
  static Config& get();

  std::shared_ptr<const Snapshot> snapshot() const;

  // Resolves one setting through the file chain, with [variables] applied. A missing key throws
  // ConfigError("Key '{key}' not found in section '{section}' of {file}").
  std::string select_val(const std::string& section, const std::string& key) const;
  std::optional<std::string> select_optional(const std::string& section, const std::string& key) const;
  std::string select_optional(const std::string& section, const std::string& key, const std::string& fallback) const;
  // The text of a setting as written in its file (no references or variables filled in), for
  // messages: a reference may name a secret. No value when the chain has no such key.
  struct Written {
    std::string text;
    std::string file;  // e.g. "config/params.ini"
  };
  std::optional<Written> written_value(const std::string& section, const std::string& key) const;

  void load_data();    // (re)reads every file and rebuilds every group
  void reload_data();  // load_data under config_lock
  void load_accounts_list();

  // Fills the account into the account template (when there is one). False when the account lacks
  // its username, password or region.
  bool update_launch_options(const Account& account);
  // Copies config/<ini_file> to config/custom.ini (timestamps kept). False when ini_file is not a
  // plain file name inside the folder (separators, "..", drive or absolute paths) or the copy fails.
  // An ini_file that is custom.ini itself leaves the file as it is (true).
  bool update_custom_ini_file(const Account& account);
  void turn_off_goldpickup();
  void turn_on_goldpickup();

  // Run-time values (restored from the files by every reload).
  bool stash_gold() const;
  bool cta_available() const;
  void set_cta_available(bool available);
  std::string launch_options() const;               // what the game is started with; never logged
  std::string launch_options_with_account() const;  // the account template after update_launch_options
  std::string launch_options_without_account() const;  // as read from the file, <name> filled in

  // The folder holding the INI files (default "config"; a relative folder is below the base folder).
  static void set_config_dir(const std::string& dir);
  static std::string config_dir();
  // Whether custom.ini is read (default yes). The entry point switches it off when the environment
  // says the program runs under test (RUN_ENV=test); the configuration never reads the environment.
  static void set_custom_ini_used(bool used);
  static bool custom_ini_used();

  std::mutex& config_lock();

  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

 private:
  Config();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Keeps only a-z of `text`, in order; "grindle" when none remain.
std::string only_lowercase_letters(const std::string& text);

// Shorthands over the current snapshot.
inline std::shared_ptr<const Snapshot> current() { return Config::get().snapshot(); }
int ui_pos(const std::string& key);
Roi ui_roi(const std::string& key);
ColorRange color(const std::string& key);

}  // namespace grindle::config
