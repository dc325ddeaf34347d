#include "core/config.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <span>
#include <sstream>
#include <utility>

#include "core/config_convert.h"
#include "core/ini.h"
#include "utils/paths.h"
#include "utils/logger.h"

namespace grindle::config {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Folder

std::mutex& dir_mutex() {
  static std::mutex m;
  return m;
}
std::string& dir_slot() {
  static std::string d = "config";
  return d;
}
std::atomic<bool>& custom_ini_flag() {
  static std::atomic<bool> used{true};
  return used;
}

// ---------------------------------------------------------------------------------------------
// The parsed files and the lookup chain

enum Slot { kConfig = 0, kGame, kShop, kTransmute, kCustom, kSlots };
constexpr const char* kFileNames[kSlots] = {"params.ini", "game.ini", "shop.ini", "transmute.ini", "custom.ini"};

using Variables = std::vector<std::pair<std::string, std::string>>;

struct Sources {
  std::array<ini::File, kSlots> files;
  std::array<Variables, kSlots> variables;
};

// Keys whose values may hold a password, an access token or a webhook address: their text never
// appears in a message.
bool is_secret_key(const std::string& key) {
  static const std::set<std::string> secret = {"custom_message_hook", "custom_loot_message_hook", "message_headers",
                                               "launch_options", "launch_options_with_account"};
  return secret.count(key) > 0;
}

// Stops for a fault found while reading an INI file; the written text of a secret key stays out
// of the message.
[[noreturn]] void ini_fatal(const ini::Error& e) {
  fatal(is_secret_key(e.key()) ? e.without_text() : std::string(e.what()));
}

struct Found {
  std::string value;              // percent references and [variables] applied
  std::string written;            // as written in the file
  const ini::File* file = nullptr;
};

// Resolves section/key: custom.ini when it has the key; otherwise the first of params.ini,
// shop.ini, transmute.ini that has the section; otherwise game.ini. No value = not found.
std::optional<Found> lookup(const Sources& src, const std::string& section, const std::string& key) {
  int slot = -1;
  const ini::Section* cs = src.files[kCustom].section(section);
  if (cs != nullptr && cs->find(key) != nullptr) {
    slot = kCustom;
  } else if (src.files[kConfig].has_section(section)) {
    slot = kConfig;
  } else if (src.files[kShop].has_section(section)) {
    slot = kShop;
  } else if (src.files[kTransmute].has_section(section)) {
    slot = kTransmute;
  } else {
    slot = kGame;
  }
  const ini::File& file = src.files[slot];
  std::optional<std::string> value;
  try {
    value = file.get(section, key);
  } catch (const ini::Error& e) {
    ini_fatal(e);
  }
  if (!value) return std::nullopt;
  std::string v = std::move(*value);
  for (const auto& [name, text] : src.variables[slot]) v = convert::replace_all(std::move(v), name, text);
  std::string written = file.section(section)->find(key)->raw;
  return Found{std::move(v), std::move(written), &file};
}

// Where a key was looked for: the file whose section the chain chose, or every file when none has
// the section.
std::string not_found_message(const Sources& src, const std::string& section, const std::string& key) {
  for (int slot : {kCustom, kConfig, kShop, kTransmute, kGame}) {
    if (slot != kCustom && src.files[slot].has_section(section)) {
      return fmt::format("Key '{}' not found in section '{}' of {}", key, section, src.files[slot].path);
    }
  }
  std::string files;
  for (int slot : {kConfig, kGame, kShop, kTransmute}) {
    files += (files.empty() ? "" : ", ") + src.files[slot].path;
  }
  return fmt::format("Key '{}' not found in section '{}': no configuration file has a section [{}] (read {})", key,
                     section, section, files);
}

std::string select_or_fatal(const Sources& src, const std::string& section, const std::string& key, Found* where) {
  auto found = lookup(src, section, key);
  if (!found) fatal(not_found_message(src, section, key));
  if (where) *where = *found;
  return std::move(found->value);
}

// ---------------------------------------------------------------------------------------------
// Key inventory

enum class Conv {
  text,
  integer,
  number,
  flag,
  name,          // empty -> "grindle"
  zero_number,   // empty -> 0.0, else float
  off_or_int,    // empty -> false, else int
  gamble_list,   // empty -> false, else list without blanks
  empty_none,    // empty -> no value, else text
  int_pair,      // two comma-separated ints
  delay_factor,  // int clamped to 1..10
  d2r_path,      // empty -> default folder
  launch_options,
  choice,         // one of the allowed texts
  choice_nocase,  // one of the allowed texts, in any case
};

// The values a number may take (both bounds included).
struct Range {
  double min = -std::numeric_limits<double>::max();
  double max = std::numeric_limits<double>::max();
  bool bounded() const { return min > -std::numeric_limits<double>::max() || max < std::numeric_limits<double>::max(); }
};
constexpr Range kNonNegative{0, 1e9};
constexpr Range kFraction{0, 1};
constexpr Range kPositiveSeconds{1, 1e7};
constexpr Range kSeconds{0, 3600};
// Minutes of a start delay: up to a week. Their product with 60 must fit an int.
constexpr Range kDelayMinutes{0, 10080};
constexpr Range kCount{0, 1000000};
constexpr Range kBeltRows{1, 4};
constexpr Range kBeltColumns{0, 4};
constexpr Range kLootColumns{0, 10};
constexpr Range kFrames{0, 100};
constexpr Range kEveryRuns{1, 1000000};

constexpr const char* kDifficulties[] = {"normal", "nightmare", "hell"};
constexpr const char* kMessageApiTypes[] = {"", "discord", "generic_api"};
constexpr const char* kLogLevels[] = {"info", "debug"};
constexpr const char* kBuildTypes[] = {"sorceress", "light_sorc", "blizz_sorc", "nova_sorc", "hydra_sorc",
                                       "hammerdin", "paladin",    "fohdin",     "trapsin",   "barbarian",
                                       "poison_necro", "bone_necro", "necro",   "basic",     "basic_ranged"};
constexpr const char* kRunNames[] = {"run_pindle", "run_shenk",     "run_eldritch", "run_eldritch_shenk", "run_trav",
                                     "run_nihlathak", "run_arcane", "run_diablo",   "run_countess"};
constexpr const char* kPlatforms[] = {"native", "x11", "sim", "none"};

struct KeySpec {
  const char* key;
  Conv conv;
  Range range = {};
  std::span<const char* const> choices = {};
};

constexpr KeySpec kGeneralKeys[] = {
    {"saved_games_folder", Conv::text},
    {"name", Conv::name},
    {"max_game_length_s", Conv::number, kPositiveSeconds},
    {"max_consecutive_fails", Conv::integer, kCount},
    {"max_runtime_before_break_m", Conv::zero_number, kNonNegative},
    {"break_length_m", Conv::zero_number, kNonNegative},
    {"max_runtime_before_exit_account_m", Conv::zero_number, kNonNegative},
    {"max_runtime_after_shutdown", Conv::flag},
    {"change_account_interval_m", Conv::zero_number, kNonNegative},
    {"repeat_account_rotation", Conv::flag},
    {"randomize_runs", Conv::flag},
    {"difficulty", Conv::choice_nocase, {}, kDifficulties},
    {"message_api_type", Conv::choice, {}, kMessageApiTypes},
    {"custom_message_hook", Conv::text},
    {"custom_loot_message_hook", Conv::text},
    {"discord_status_count", Conv::off_or_int, kEveryRuns},
    {"discord_log_chicken", Conv::flag},
    {"info_screenshots", Conv::flag},
    {"loot_screenshots", Conv::flag},
    {"pickit_screenshots", Conv::flag},
    {"d2r_path", Conv::d2r_path},
    {"restart_d2r_when_stuck", Conv::flag},
    {"auto_start", Conv::flag},
    {"auto_start_delay_min_m", Conv::integer, kDelayMinutes},
    {"auto_start_delay_max_m", Conv::integer, kDelayMinutes},
};

constexpr KeySpec kCharKeys[] = {
    {"type", Conv::choice, {}, kBuildTypes},
    {"show_items", Conv::text},
    {"inventory_screen", Conv::text},
    {"teleport", Conv::text},
    {"stand_still", Conv::text},
    {"clear_screen", Conv::text},
    {"force_move", Conv::text},
    {"num_loot_columns", Conv::integer, kLootColumns},
    {"take_health_potion", Conv::number, kFraction},
    {"take_mana_potion", Conv::number, kFraction},
    {"take_rejuv_potion_health", Conv::number, kFraction},
    {"take_rejuv_potion_mana", Conv::number, kFraction},
    {"heal_merc", Conv::number, kFraction},
    {"heal_rejuv_merc", Conv::number, kFraction},
    {"chicken", Conv::number, kFraction},
    {"merc_chicken", Conv::number, kFraction},
    {"town_portal", Conv::text},
    {"belt_rows", Conv::integer, kBeltRows},
    {"show_belt", Conv::text},
    {"potion1", Conv::text},
    {"potion2", Conv::text},
    {"potion3", Conv::text},
    {"potion4", Conv::text},
    {"belt_rejuv_columns", Conv::integer, kBeltColumns},
    {"belt_hp_columns", Conv::integer, kBeltColumns},
    {"belt_mp_columns", Conv::integer, kBeltColumns},
    {"stash_gold", Conv::flag},
    {"use_merc", Conv::flag},
    {"id_items", Conv::flag},
    {"open_chests", Conv::flag},
    {"fill_shared_stash_first", Conv::flag},
    {"pre_buff_every_run", Conv::flag},
    {"cta_available", Conv::flag},
    {"buff_with_2nd_weapon_set", Conv::flag},
    {"weapon_switch", Conv::text},
    {"battle_orders", Conv::text},
    {"battle_command", Conv::text},
    {"casting_frames", Conv::integer, kFrames},
    {"casting_frames_2nd", Conv::integer, kFrames},
    {"atk_len_arc", Conv::number, kSeconds},
    {"atk_len_trav", Conv::number, kSeconds},
    {"atk_len_pindle", Conv::number, kSeconds},
    {"atk_len_eldritch", Conv::number, kSeconds},
    {"atk_len_shenk", Conv::number, kSeconds},
    {"atk_len_nihlathak", Conv::number, kSeconds},
    {"atk_len_diablo_vizier", Conv::number, kSeconds},
    {"atk_len_diablo_deseis", Conv::number, kSeconds},
    {"atk_len_diablo_infector", Conv::number, kSeconds},
    {"atk_len_diablo", Conv::number, kSeconds},
    {"atk_len_cs_trashmobs", Conv::number, kSeconds},
    {"kill_cs_trash", Conv::flag},
    {"cs_town_visits", Conv::flag},
    {"cs_mob_detect", Conv::flag},
    {"runs_per_stash", Conv::off_or_int, kEveryRuns},
    {"runs_per_repair", Conv::off_or_int, kEveryRuns},
    {"gamble_items", Conv::gamble_list},
    {"sell_junk", Conv::flag},
    {"enable_no_pickup", Conv::flag},
    {"safer_routines", Conv::flag},
};

constexpr KeySpec kAdvancedKeys[] = {
    {"pathing_delay_factor", Conv::delay_factor},
    {"message_headers", Conv::text},
    {"message_body_template", Conv::text},
    {"graphic_debugger_layer_creator", Conv::flag},
    {"logg_lvl", Conv::choice, {}, kLogLevels},
    {"exit_key", Conv::text},
    {"resume_key", Conv::text},
    {"auto_settings_key", Conv::text},
    {"restore_settings_from_backup_key", Conv::text},
    {"settings_backup_key", Conv::text},
    {"graphic_debugger_key", Conv::text},
    {"hwnd_window_title", Conv::empty_none},
    {"hwnd_window_process", Conv::empty_none},
    {"window_client_area_offset", Conv::int_pair},
    {"ocr_during_pickit", Conv::flag},
    {"launch_options", Conv::launch_options},
    {"launch_options_with_account", Conv::text},
};

struct ShopKey {
  const char* section;
  const char* key;
  Conv conv;
  Range range = {};
};
constexpr ShopKey kShopKeys[] = {
    {"claws", "shop_trap_claws", Conv::flag},
    {"claws", "shop_melee_claws", Conv::flag},
    {"claws", "trap_min_score", Conv::integer, kNonNegative},
    {"claws", "melee_min_score", Conv::integer, kNonNegative},
    {"gloves", "shop_3_skills_ias_gloves", Conv::flag},
    {"gloves", "shop_2_skills_ias_gloves", Conv::flag},
    {"scepters", "shop_hammerdin_scepters", Conv::flag},
    {"scepters", "speed_factor", Conv::number, Range{0.01, 100}},
    {"scepters", "apply_pather_adjustment", Conv::flag},
};

struct BuildSpec {
  const char* name;
  const char* base;  // nullptr: no base section
};
constexpr BuildSpec kBuilds[] = {
    {"blizz_sorc", "sorceress"}, {"light_sorc", "sorceress"}, {"nova_sorc", "sorceress"},
    {"hydra_sorc", "sorceress"}, {"blizzorb_sorc", "sorceress"}, {"hammerdin", "paladin"},
    {"fohdin", "paladin"},       {"trapsin", nullptr},        {"barbarian", nullptr},
    {"poison_necro", nullptr},   {"bone_necro", nullptr},     {"necro", nullptr},
    {"basic", nullptr},          {"basic_ranged", nullptr},
};

constexpr const char* kDefaultD2rPath = "C:\\Program Files (x86)\\Diablo II Resurrected";

// ---------------------------------------------------------------------------------------------
// Building a snapshot

// The value is shown as written in the file, never after percent references are filled in: a
// reference may name a secret key (`chicken = %(custom_message_hook)s`).
[[noreturn]] void bad_value(const Found& where, const std::string& section, const std::string& key,
                            const std::string& expected) {
  const std::string shown = is_secret_key(key) ? std::string("(value not shown)") : "'" + where.written + "'";
  fatal(fmt::format("Invalid value for key '{}' in section '{}' of {}: expected {}, found {}", key, section,
                    where.file ? where.file->path : std::string("the configuration"), expected, shown));
}

std::string number_text(double v) { return fmt::format("{:g}", v); }

std::string allowed_list(std::span<const char* const> choices) {
  std::string out;
  for (const char* c : choices) {
    if (!out.empty()) out += ", ";
    out += *c ? fmt::format("'{}'", c) : std::string("empty");
  }
  return out;
}

bool is_one_of(const std::string& text, std::span<const char* const> choices, bool any_case) {
  const std::string t = any_case ? ini::to_lower(text) : text;
  for (const char* c : choices)
    if (t == c) return true;
  return false;
}

class Loader {
 public:
  explicit Loader(const Sources& src) : src_(src) {}

  std::string text(const std::string& section, const std::string& key, Found* where = nullptr) const {
    return select_or_fatal(src_, section, key, where);
  }

  Value convert_value(const std::string& section, const std::string& key, Conv conv, const Range& range = {},
                      std::span<const char* const> choices = {}) const {
    Found where;
    const std::string v = text(section, key, &where);
    return convert_found(where, section, key, conv, range, choices);
  }
  Value convert_value(const std::string& section, const KeySpec& k) const {
    return convert_value(section, k.key, k.conv, k.range, k.choices);
  }

  Value convert_found(const Found& where, const std::string& section, const std::string& key, Conv conv,
                      const Range& range, std::span<const char* const> choices) const {
    const std::string& v = where.value;
    const bool empty = ini::trim(v).empty();
    switch (conv) {
      case Conv::text:
        return v;
      case Conv::integer:
        return as_int(where, section, key, v, range);
      case Conv::number:
        return as_float(where, section, key, v, range);
      case Conv::flag: {
        const auto b = convert::to_flag(v);
        if (!b) bad_value(where, section, key, "0 or 1");
        return *b;
      }
      case Conv::name:
        return empty ? std::string("grindle") : v;
      case Conv::zero_number:
        return empty ? 0.0 : as_float(where, section, key, v, range);
      case Conv::off_or_int:
        if (empty) return false;
        return as_int(where, section, key, v, range, " (or empty for off)");
      case Conv::gamble_list: {
        if (empty) return false;
        std::string no_blanks;
        for (char c : v)
          if (c != ' ' && c != '\t') no_blanks.push_back(c);
        return convert::split_trimmed(no_blanks);
      }
      case Conv::empty_none:
        if (empty) return std::monostate{};
        return v;
      case Conv::int_pair: {
        const auto list = convert::to_int_list(v);
        if (!list || list->size() != 2) bad_value(where, section, key, "two comma-separated integers (x, y)");
        return *list;
      }
      case Conv::delay_factor:
        return std::clamp(as_int(where, section, key, v, range), 1, 10);
      case Conv::d2r_path:
        return empty ? std::string(kDefaultD2rPath) : v;
      case Conv::launch_options:
        return v;  // <name> is filled in once `general` is known
      case Conv::choice:
      case Conv::choice_nocase: {
        const std::string t = ini::trim(v);
        if (!is_one_of(t, choices, conv == Conv::choice_nocase)) {
          bad_value(where, section, key, "one of " + allowed_list(choices));
        }
        return t;
      }
    }
    return v;
  }

  // An optional key: the fallback when no file has it, else converted and checked like the others.
  Value optional_value(const std::string& section, const std::string& key, const Value& fallback, Conv conv,
                       const Range& range = {}, std::span<const char* const> choices = {}) const {
    const auto found = lookup(src_, section, key);
    if (!found || ini::trim(found->value).empty()) return fallback;
    return convert_found(*found, section, key, conv, range, choices);
  }

  std::vector<int> int_list(const std::string& section, const std::string& key, Found* where) const {
    const std::string v = text(section, key, where);
    const auto list = convert::to_int_list(v);
    if (!list) bad_value(*where, section, key, "comma-separated integers");
    return *list;
  }

  // The raw build table of one section of `slot` (percent references resolved, no variables).
  void overlay(Group& g, int slot, const std::string& section) const {
    const ini::File& f = src_.files[slot];
    try {
      for (auto& [k, v] : f.items(section)) g[k] = std::move(v);
    } catch (const ini::Error& e) {
      ini_fatal(e);
    }
  }

  const Sources& src() const { return src_; }

 private:
  static std::string range_text(const char* what, const Range& range, const char* suffix) {
    if (!range.bounded()) return std::string(what) + suffix;
    return fmt::format("{} from {} to {}{}", what, number_text(range.min), number_text(range.max), suffix);
  }
  int as_int(const Found& where, const std::string& section, const std::string& key, const std::string& v,
             const Range& range, const char* suffix = "") const {
    const auto i = convert::to_int(v);
    if (!i || *i < range.min || *i > range.max) bad_value(where, section, key, range_text("an integer", range, suffix));
    return *i;
  }
  double as_float(const Found& where, const std::string& section, const std::string& key, const std::string& v,
                  const Range& range) const {
    // inf and nan convert, but mean no duration, fraction or factor.
    const auto d = convert::to_float(v);
    if (!d || !std::isfinite(*d) || *d < range.min || *d > range.max) {
      bad_value(where, section, key, range_text("a number", range, ""));
    }
    return *d;
  }

  const Sources& src_;
};

// The four files every start needs. A missing one almost always means the program was started from
// another folder than the one holding config/, which the message says in plain words.
void require_file(const std::string& dir, const std::string& path) {
  std::error_code ec;
  if (fs::is_regular_file(paths::resolve(path), ec)) return;
  const fs::path folder = paths::resolve(dir);
  if (!fs::is_directory(folder, ec)) {
    fatal(fmt::format("The configuration folder {} does not exist (looked for {}): start Grindle from the folder "
                      "that holds config/ (its configuration files are read relative to the working folder)",
                      dir, folder.generic_string()));
  }
  fatal(fmt::format("The configuration file {} is missing (looked for {}): copy it from the example "
                    "configuration, or start Grindle from the folder that holds your config/",
                    path, (folder / fs::path(path).filename()).generic_string()));
}

std::shared_ptr<Sources> read_sources(const std::string& dir) {
  auto src = std::make_shared<Sources>();
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::string path = (fs::path(dir) / kFileNames[slot]).generic_string();
    if (slot == kCustom) {
      src->files[slot].path = path;
      if (!custom_ini_flag().load()) continue;
      std::error_code ec;
      if (!fs::exists(paths::resolve(path), ec)) continue;
    } else {
      require_file(dir, path);
    }
    try {
      src->files[slot] = ini::read_file(path);
    } catch (const ini::Error& e) {
      if (slot == kCustom && e.kind() == ini::Error::Kind::missing_section_header) {
        logger::error("custom.ini missing section header, defaulting to params.ini");
        src->files[slot] = ini::File{};
        src->files[slot].path = path;
        continue;
      }
      ini_fatal(e);
    }
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    try {
      src->variables[slot] = src->files[slot].items("variables");
    } catch (const ini::Error& e) {
      ini_fatal(e);
    }
  }
  return src;
}

std::vector<Account> read_accounts(const std::string& dir) {
  std::vector<Account> accounts;
  std::ifstream in(paths::resolve(fs::path(dir) / "accounts.ini"), std::ios::binary);
  if (!in) return accounts;
  std::string line;
  while (std::getline(in, line)) {
    for (char& c : line)
      if (c == ',' || c == '\r' || c == '\t') c = ' ';
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size() && fields.size() < 4) {
      while (i < line.size() && line[i] == ' ') ++i;
      if (i >= line.size()) break;
      if (fields.size() == 3) {
        fields.push_back(ini::trim(line.substr(i)));  // the fourth field takes the rest
        break;
      }
      const std::size_t end = line.find(' ', i);
      fields.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? line.size() : end;
    }
    if (fields.empty() || fields[0][0] == ';' || fields.size() < 4) continue;
    accounts.push_back(Account{fields[0], fields[1], fields[2], fields[3]});
  }
  return accounts;
}

std::string fill_name(const std::string& text, const Group& general) {
  const std::string name = only_lowercase_letters(ini::to_lower(std::get<std::string>(general.at("name"))));
  return convert::replace_all(text, "<name>", name);
}

// message_headers: empty, or a JSON object of header names and texts. Its value may hold an access
// token, so neither the text nor the parser's message (which quotes it) is shown; a name or value
// with a line break in it would let the text add headers or a body of its own and is refused.
void check_message_headers(const Loader& L, const Group& advanced_options) {
  const std::string& text = std::get<std::string>(advanced_options.at("message_headers"));
  if (ini::trim(text).empty()) return;
  Found where;
  L.text("advanced_options", "message_headers", &where);
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    bad_value(where, "advanced_options", "message_headers",
              "a JSON object of header names and texts, such as {\"Authorization\": \"Bearer ...\"}");
  }
  auto has_line_break = [](const std::string& t) { return t.find_first_of("\r\n") != std::string::npos; };
  for (const auto& [name, value] : parsed.items()) {
    if (!value.is_string() && !value.is_number()) {
      bad_value(where, "advanced_options", "message_headers", "header values that are texts or numbers");
    }
    const std::string v = value.is_string() ? value.get<std::string>() : value.dump();
    if (has_line_break(name) || has_line_break(v) || name.empty()) {
      bad_value(where, "advanced_options", "message_headers",
                "header names and values without line breaks (CR or LF)");
    }
  }
}

std::shared_ptr<Snapshot> build_snapshot(const Sources& src, const std::string& dir) {
  auto snap = std::make_shared<Snapshot>();
  Loader L(src);

  for (const auto& k : kGeneralKeys) snap->general[k.key] = L.convert_value("general", k);
  {
    const int min = std::get<int>(snap->general.at("auto_start_delay_min_m"));
    const int max = std::get<int>(snap->general.at("auto_start_delay_max_m"));
    if (min > max) {
      Found where;
      L.text("general", "auto_start_delay_min_m", &where);
      fatal(fmt::format("Invalid start delay in section 'general' of {}: auto_start_delay_min_m ({}) is larger than "
                        "auto_start_delay_max_m ({})",
                        where.file ? where.file->path : std::string("the configuration"), min, max));
    }
  }

  Found order_where;
  const std::string order = L.text("routes", "order", &order_where);
  for (const auto& name : convert::split_trimmed(order)) {
    if (!is_one_of(name, kRunNames, false)) {
      bad_value(order_where, "routes", "order", "comma-separated run names out of " + allowed_list(kRunNames));
    }
    snap->routes[name] = true;
    snap->routes_order.push_back(name == "run_eldritch" || name == "run_eldritch_shenk" ? "run_shenk" : name);
  }

  for (const auto& k : kCharKeys) snap->char_[k.key] = L.convert_value("char", k);

  const ini::File& params = src.files[kConfig];
  for (const auto& b : kBuilds) {
    if (!params.has_section(b.name)) {
      fatal(fmt::format("Build section [{}] not found in {}", b.name, params.path));
    }
    if (b.base != nullptr && !params.has_section(b.base)) {
      fatal(fmt::format("Build section [{}] not found in {} (the base of [{}])", b.base, params.path, b.name));
    }
    Group g;
    L.overlay(g, kConfig, b.name);
    L.overlay(g, kCustom, b.name);
    if (b.base != nullptr) {
      L.overlay(g, kConfig, b.base);
      L.overlay(g, kCustom, b.base);
    }
    if (std::string(b.name) == "barbarian") {
      const auto it = g.find("cry_frequency");
      if (it == g.end()) fatal(fmt::format("Key 'cry_frequency' not found in section 'barbarian' of {}", params.path));
      const std::string v = std::get<std::string>(it->second);
      const auto d = convert::to_float(v);
      if (!d || !std::isfinite(*d) || *d < 0) {
        const ini::Section* custom = src.files[kCustom].section(b.name);
        const std::string& from =
            custom != nullptr && custom->find("cry_frequency") != nullptr ? src.files[kCustom].path : params.path;
        fatal(fmt::format("Invalid value for key 'cry_frequency' in section 'barbarian' of {}: expected a number "
                          "of seconds, found '{}'",
                          from, v));
      }
      it->second = *d;
    }
    snap->builds[b.name] = std::move(g);
  }

  for (const auto& k : kAdvancedKeys) snap->advanced_options[k.key] = L.convert_value("advanced_options", k);
  snap->advanced_options["platform"] =
      L.optional_value("advanced_options", "platform", std::string("native"), Conv::choice, {}, kPlatforms);
  snap->advanced_options["time_scale"] =
      L.optional_value("advanced_options", "time_scale", 1.0, Conv::number, Range{0.001, 1000});
  check_message_headers(L, snap->advanced_options);
  {
    auto& lo = snap->advanced_options["launch_options"];
    lo = fill_name(std::get<std::string>(lo), snap->general);
    const auto oc = lookup(src, "advanced_options", "override_capabilities");
    if (oc && !ini::trim(oc->value).empty()) {
      snap->advanced_options["override_capabilities"] = oc->value;
    } else {
      snap->advanced_options["override_capabilities"] = std::monostate{};
    }
  }

  const ini::File& game = src.files[kGame];
  for (const auto& e : game.section("colors") ? game.section("colors")->entries : std::vector<ini::Entry>{}) {
    Found where;
    const auto list = L.int_list("colors", e.key, &where);
    if (list.size() != 6) {
      bad_value(where, "colors", e.key, "six comma-separated integers (lower h, s, v, upper h, s, v)");
    }
    ColorRange c;
    for (int i = 0; i < 3; ++i) {
      c.lower[i] = list[i];
      c.upper[i] = list[i + 3];
    }
    snap->colors[e.key] = c;
  }
  for (const auto& e : game.section("ui_pos") ? game.section("ui_pos")->entries : std::vector<ini::Entry>{}) {
    snap->ui_pos[e.key] = std::get<int>(L.convert_value("ui_pos", e.key, Conv::integer));
  }
  for (const auto& e : game.section("ui_roi") ? game.section("ui_roi")->entries : std::vector<ini::Entry>{}) {
    Found where;
    const auto list = L.int_list("ui_roi", e.key, &where);
    if (list.size() != 4) {
      bad_value(where, "ui_roi", e.key, "four comma-separated integers (x, y, width, height)");
    }
    snap->ui_roi[e.key] = Roi{list[0], list[1], list[2], list[3]};
  }
  {
    const auto sw = snap->ui_pos.find("slot_width");
    if (sw == snap->ui_pos.end()) fatal(not_found_message(src, "ui_pos", "slot_width"));
    const auto ri = snap->ui_roi.find("right_inventory");
    if (ri == snap->ui_roi.end()) fatal(not_found_message(src, "ui_roi", "right_inventory"));
    const int open_width = sw->second * std::get<int>(snap->char_.at("num_loot_columns"));
    Roi restricted = ri->second;
    restricted.x += open_width;
    restricted.width -= open_width;
    Roi open = ri->second;
    open.width = open_width;
    snap->ui_roi["restricted_inventory_area"] = restricted;
    snap->ui_roi["open_inventory_area"] = open;
  }
  for (const auto& e : game.section("path") ? game.section("path")->entries : std::vector<ini::Entry>{}) {
    Found where;
    const auto list = L.int_list("path", e.key, &where);
    if (list.size() % 2 != 0) {
      bad_value(where, "path", e.key, "an even number of comma-separated integers (x, y pairs)");
    }
    std::vector<PathPoint> points;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) points.push_back(PathPoint{list[i], list[i + 1]});
    snap->path[e.key] = std::move(points);
  }

  for (const auto& k : kShopKeys) snap->shop[k.key] = L.convert_value(k.section, k.key, k.conv, k.range);

  {
    Found where;
    const std::string dest = L.text("transmute", "stash_destination", &where);
    for (const auto& part : convert::split_trimmed(dest)) {
      const auto i = convert::to_int(part);
      if (!i) bad_value(where, "transmute", "stash_destination", "comma-separated stash tab numbers");
      snap->transmute.stash_destination.push_back(*i);
    }
    snap->transmute.transmute_every_x_game = L.text("transmute", "transmute_every_x_game");
    snap->transmute.transmute = convert::split_trimmed(L.text("transmute", "transmute"));
  }

  snap->accounts = read_accounts(dir);
  return snap;
}

}  // namespace

// -----------------------------------------------------------------------------------------------

void fatal(const std::string& message) { throw ConfigError(message); }

std::string only_lowercase_letters(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c >= 'a' && c <= 'z') out.push_back(c);
  return out.empty() ? std::string("grindle") : out;
}

// --- Snapshot reads ----------------------------------------------------------------------------

const Value& Snapshot::at(const Group& g, const std::string& key) const { return g.at(key); }
bool Snapshot::flag(const Group& g, const std::string& key) const { return std::get<bool>(at(g, key)); }
int Snapshot::integer(const Group& g, const std::string& key) const { return std::get<int>(at(g, key)); }
double Snapshot::number(const Group& g, const std::string& key) const {
  const Value& v = at(g, key);
  if (const int* i = std::get_if<int>(&v)) return *i;
  return std::get<double>(v);
}
const std::string& Snapshot::text(const Group& g, const std::string& key) const {
  return std::get<std::string>(at(g, key));
}
std::optional<std::string> Snapshot::optional_text(const Group& g, const std::string& key) const {
  const Value& v = at(g, key);
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  return std::get<std::string>(v);
}
const std::vector<std::string>& Snapshot::list(const Group& g, const std::string& key) const {
  return std::get<std::vector<std::string>>(at(g, key));
}
const std::vector<int>& Snapshot::integers(const Group& g, const std::string& key) const {
  return std::get<std::vector<int>>(at(g, key));
}

// --- Config ------------------------------------------------------------------------------------

namespace {
// A shared pointer published in one step: readers copy it under a short lock, writers replace it.
// (A plain mutex rather than std::atomic<std::shared_ptr>, whose libstdc++ 12 form is opaque to
// the thread sanitizer.)
template <class T>
class Published {
 public:
  explicit Published(std::shared_ptr<const T> initial) : ptr_(std::move(initial)) {}
  std::shared_ptr<const T> load() const {
    std::lock_guard lk(m_);
    return ptr_;
  }
  void store(std::shared_ptr<const T> next) {
    std::shared_ptr<const T> old;
    {
      std::lock_guard lk(m_);
      old = std::exchange(ptr_, std::move(next));
    }
    // `old` is released outside the lock.
  }

 private:
  mutable std::mutex m_;
  std::shared_ptr<const T> ptr_;
};
}  // namespace

struct Config::Impl {
  std::mutex config_lock;
  std::mutex publish;  // serialises read-modify-publish of the snapshot
  std::once_flag loaded;
  Published<Snapshot> snapshot{std::make_shared<const Snapshot>()};
  Published<Sources> sources{std::make_shared<const Sources>()};
  std::atomic<bool> stash_gold{false};
  std::atomic<bool> cta_available{false};
  Published<std::string> launch_options{std::make_shared<const std::string>()};
  Published<std::string> with_account{std::make_shared<const std::string>()};
  Published<std::string> without_account{std::make_shared<const std::string>()};

  // Copies the snapshot, applies `change` and publishes the copy.
  template <class F>
  void modify(F&& change) {
    std::lock_guard lk(publish);
    auto copy = std::make_shared<Snapshot>(*snapshot.load());
    change(*copy);
    snapshot.store(std::move(copy));
  }
};

Config::Config() : impl_(std::make_unique<Impl>()) {}

Config& Config::get() {
  static Config instance;
  std::call_once(instance.impl_->loaded, [] {
    std::lock_guard lk(instance.config_lock());
    instance.load_data();
  });
  return instance;
}

std::shared_ptr<const Snapshot> Config::snapshot() const { return impl_->snapshot.load(); }

std::string Config::select_val(const std::string& section, const std::string& key) const {
  const auto src = impl_->sources.load();
  return select_or_fatal(*src, section, key, nullptr);
}

std::optional<std::string> Config::select_optional(const std::string& section, const std::string& key) const {
  const auto src = impl_->sources.load();
  auto found = lookup(*src, section, key);
  if (!found) return std::nullopt;
  return std::move(found->value);
}

std::optional<Config::Written> Config::written_value(const std::string& section, const std::string& key) const {
  const auto src = impl_->sources.load();
  const auto found = lookup(*src, section, key);
  if (!found) return std::nullopt;
  return Written{found->written, found->file ? found->file->path : std::string()};
}

std::string Config::select_optional(const std::string& section, const std::string& key,
                                     const std::string& fallback) const {
  return select_optional(section, key).value_or(fallback);
}

void Config::load_data() {
  logger::debug("Loading config");
  const std::string dir = config_dir();
  std::shared_ptr<const Sources> src = read_sources(dir);
  std::shared_ptr<const Snapshot> snap = build_snapshot(*src, dir);

  const std::string launch = std::get<std::string>(snap->advanced_options.at("launch_options"));
  const std::string with_account = std::get<std::string>(snap->advanced_options.at("launch_options_with_account"));

  std::lock_guard lk(impl_->publish);
  impl_->sources.store(src);
  impl_->stash_gold.store(std::get<bool>(snap->char_.at("stash_gold")));
  impl_->cta_available.store(std::get<bool>(snap->char_.at("cta_available")));
  impl_->launch_options.store(std::make_shared<const std::string>(launch));
  impl_->without_account.store(std::make_shared<const std::string>(launch));
  impl_->with_account.store(std::make_shared<const std::string>(with_account));
  impl_->snapshot.store(std::move(snap));
}

void Config::reload_data() {
  std::lock_guard lk(config_lock());
  load_data();
}

void Config::load_accounts_list() {
  auto accounts = read_accounts(config_dir());
  impl_->modify([&](Snapshot& s) { s.accounts = std::move(accounts); });
}

bool Config::update_launch_options(const Account& account) {
  std::lock_guard lk(impl_->publish);
  std::string text = *impl_->with_account.load();
  if (text.empty()) return true;
  if (account.username.empty() || account.password.empty() || account.region.empty()) return false;
  const auto snap = impl_->snapshot.load();
  const auto general = snap->general.find("name");
  if (general == snap->general.end()) return false;
  text = convert::replace_all(std::move(text), "<username>", account.username);
  text = convert::replace_all(std::move(text), "<password>", account.password);
  text = convert::replace_all(std::move(text), "<region>", account.region);
  text = fill_name(text, snap->general);
  auto copy = std::make_shared<Snapshot>(*snap);
  copy->advanced_options["launch_options_with_account"] = text;
  copy->advanced_options["launch_options"] = text;
  impl_->with_account.store(std::make_shared<const std::string>(text));
  impl_->launch_options.store(std::make_shared<const std::string>(text));
  impl_->snapshot.store(std::move(copy));
  return true;
}

namespace {
// A plain file name: not empty, no folder part, no drive, not "." or "..".
bool is_plain_file_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  }
  return !fs::path(name).is_absolute() && fs::path(name).has_filename() && fs::path(name).filename() == name;
}
}  // namespace

bool Config::update_custom_ini_file(const Account& account) {
  if (!is_plain_file_name(account.ini_file)) {
    // The text itself is not shown: a password with blanks in it shifts the fields of its
    // accounts line, so that the ini_file field may hold part of the password.
    logger::error(fmt::format("The ini_file of an account is not a plain file name inside {}/ (folders, \"..\" "
                              "and absolute paths are refused; check the account's line in accounts.ini)",
                              config_dir()));
    return false;
  }
  const fs::path dir = paths::resolve(config_dir());
  const fs::path target = dir / "custom.ini";
  const fs::path source = dir / account.ini_file;
  std::error_code ec;
  // The account's file is checked before anything is touched: a missing one must not cost the
  // user the custom.ini in place.
  if (!fs::is_regular_file(source, ec)) {
    logger::error(fmt::format("The ini_file of an account names no file in {}/ (custom.ini is left as it is)",
                              fs::path(config_dir()).generic_string()));
    return false;
  }
  // The account names custom.ini itself (in any spelling the file system treats as the same
  // file): it is in place already.
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return true;
  // Copied beside the target first, then renamed over it in one step: custom.ini is either the
  // old file or the complete new one, never missing or half written.
  const fs::path temporary = dir / "custom.ini.tmp";
  fs::remove(temporary, ec);
  if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec) || ec) {
    fs::remove(temporary, ec);
    return false;
  }
  const auto when = fs::last_write_time(source, ec);
  if (!ec) fs::last_write_time(temporary, when, ec);
  fs::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

void Config::turn_off_goldpickup() {
  std::lock_guard lk(config_lock());
  logger::info("All stash tabs and character are full of gold, turn off gold pickup");
  impl_->modify([](Snapshot& s) { s.char_["stash_gold"] = false; });
  impl_->stash_gold.store(false);
}

void Config::turn_on_goldpickup() {
  std::lock_guard lk(config_lock());
  logger::info("All stash tabs and character are no longer full of gold. Turn gold stashing back on.");
  impl_->modify([](Snapshot& s) { s.char_["stash_gold"] = true; });
  impl_->stash_gold.store(true);
}

bool Config::stash_gold() const { return impl_->stash_gold.load(); }
bool Config::cta_available() const { return impl_->cta_available.load(); }
void Config::set_cta_available(bool available) {
  impl_->modify([&](Snapshot& s) { s.char_["cta_available"] = available; });
  impl_->cta_available.store(available);
}
std::string Config::launch_options() const { return *impl_->launch_options.load(); }
std::string Config::launch_options_with_account() const { return *impl_->with_account.load(); }
std::string Config::launch_options_without_account() const { return *impl_->without_account.load(); }

void Config::set_config_dir(const std::string& dir) {
  std::lock_guard lk(dir_mutex());
  dir_slot() = dir;
}
std::string Config::config_dir() {
  std::lock_guard lk(dir_mutex());
  return dir_slot();
}
void Config::set_custom_ini_used(bool used) { custom_ini_flag().store(used); }
bool Config::custom_ini_used() { return custom_ini_flag().load(); }

std::mutex& Config::config_lock() { return impl_->config_lock; }

int ui_pos(const std::string& key) { return current()->ui_pos.at(key); }
Roi ui_roi(const std::string& key) { return current()->ui_roi.at(key); }
ColorRange color(const std::string& key) { return current()->colors.at(key); }

}  // namespace grindle::config
