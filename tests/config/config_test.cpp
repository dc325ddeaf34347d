#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "config_fixture.h"
#include "test_folder.h"
#include "utils/logger.h"
#include "utils/clock.h"
#include "utils/threads.h"

namespace grindle::testing {
namespace {

namespace fs = std::filesystem;
using config::Snapshot;

using ExampleConfig = ConfigFolder;

TEST_F(ExampleConfig, LoadsEveryGroup) {
  const auto s = load();
  EXPECT_EQ(s->text(s->general, "name"), "grindle");
  EXPECT_EQ(s->general.size(), 25u);
  EXPECT_EQ(s->char_.size(), 59u);
  EXPECT_EQ(s->builds.size(), 14u);
  EXPECT_EQ(s->colors.size(), 21u);
  EXPECT_EQ(s->ui_pos.size(), 35u);
  EXPECT_EQ(s->path.size(), 66u);
  EXPECT_TRUE(s->ui_roi.count("restricted_inventory_area"));
  EXPECT_EQ(s->integer(s->char_, "num_loot_columns"), 4);
  EXPECT_DOUBLE_EQ(s->number(s->char_, "chicken"), 0.25);
  EXPECT_EQ(s->at(s->general, "discord_status_count"), config::Value(false));
  EXPECT_EQ(s->list(s->char_, "gamble_items"), (std::vector<std::string>{"coronet", "circlet", "amulet", "ring"}));
  EXPECT_EQ(s->integers(s->advanced_options, "window_client_area_offset"), (std::vector<int>{0, 0}));
  EXPECT_FALSE(s->optional_text(s->advanced_options, "override_capabilities").has_value());
  EXPECT_EQ(s->transmute.stash_destination, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(s->accounts.empty());  // no accounts.ini: an empty list
  EXPECT_EQ(cfg().select_optional("advanced_options", "platform", "native"), "sim");
  EXPECT_EQ(cfg().select_optional("advanced_options", "no_such_key", "fallback"), "fallback");
  EXPECT_EQ(config::color("health_potion").lower[0], -5);
  EXPECT_TRUE(cfg().stash_gold());
}

struct NameCase {
  const char* name;
  const char* general_name;
  const char* launch_name;
};
class NameToLaunchOptions : public ConfigFolder, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameToLaunchOptions, FillsNamePlaceholder) {
  set("params.ini", "general", "name", GetParam().general_name);
  set("params.ini", "advanced_options", "launch_options", "-mod grindle -name <name> <name>");
  const auto s = load();
  const std::string expected = std::string("-mod grindle -name ") + GetParam().launch_name + " " + GetParam().launch_name;
  EXPECT_EQ(cfg().launch_options(), expected);
  EXPECT_EQ(cfg().launch_options_without_account(), expected);
  EXPECT_EQ(s->text(s->advanced_options, "launch_options"), expected);
}
INSTANTIATE_TEST_SUITE_P(Names, NameToLaunchOptions,
                         ::testing::Values(NameCase{"empty", "", "grindle"}, NameCase{"mixed", "My Bot 2", "mybot"},
                                           NameCase{"digits", "123", "grindle"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(OnlyLowercaseLetters, KeepsAToZ) {
  EXPECT_EQ(config::only_lowercase_letters("My Bot 2"), "yot");
  EXPECT_EQ(config::only_lowercase_letters("äbc-d"), "bcd");
  EXPECT_EQ(config::only_lowercase_letters("ABC 12"), "grindle");
}

TEST_F(ConfigFolder, EmptyNameBecomesGrindle) {
  set("params.ini", "general", "name", "");
  const auto s = load();
  EXPECT_EQ(s->text(s->general, "name"), "grindle");
}

TEST_F(ConfigFolder, RoutesKeepNamesAndOrderMapsEldritchToShenk) {
  set("params.ini", "routes", "order", "run_pindle, run_eldritch_shenk ,run_trav,run_eldritch");
  const auto s = load();
  EXPECT_EQ(s->routes.size(), 4u);
  EXPECT_TRUE(s->routes.at("run_eldritch_shenk"));
  EXPECT_TRUE(s->routes.count("run_eldritch"));
  EXPECT_EQ(s->routes_order, (std::vector<std::string>{"run_pindle", "run_shenk", "run_trav", "run_shenk"}));
}

TEST_F(ConfigFolder, CustomKeyWinsAndMissingCustomKeyFallsThrough) {
  write("custom.ini", "[general]\ndifficulty = nightmare\n[char]\n");
  const auto s = load();
  EXPECT_EQ(s->text(s->general, "difficulty"), "nightmare");
  EXPECT_EQ(s->text(s->general, "saved_games_folder"), cfg().select_val("general", "saved_games_folder"));
  EXPECT_EQ(s->text(s->char_, "type"), "light_sorc");  // [char] in custom.ini lacks the key
}

TEST_F(ConfigFolder, RunEnvTestIgnoresCustomIni) {
  write("custom.ini", "[general]\ndifficulty = nightmare\n");
  config::Config::set_custom_ini_used(false);  // what the entry point does for RUN_ENV=test
  const auto s = load();
  EXPECT_EQ(s->text(s->general, "difficulty"), "hell");
  config::Config::set_custom_ini_used(true);
  const auto with_custom = load();
  EXPECT_EQ(with_custom->text(with_custom->general, "difficulty"), "nightmare");
}

TEST_F(ConfigFolder, CustomIniWithoutHeaderIsIgnoredWithError) {
  write("custom.ini", "difficulty = nightmare\n");
  const auto s = load();
  EXPECT_EQ(s->text(s->general, "difficulty"), "hell");
  EXPECT_NE(log_text().find("custom.ini missing section header, defaulting to params.ini"), std::string::npos);
}

TEST_F(ConfigFolder, ChainChoosesFileBySectionNotKey) {
  set("params.ini", "general", "difficulty", std::nullopt);
  write("game.ini", read("game.ini") + "\n[general]\ndifficulty = normal\n");
  EXPECT_EQ(load_error(), "Key 'difficulty' not found in section 'general' of " + file("params.ini").generic_string());
}

// A missing params.ini (usually: started from another folder) says so, instead of naming the first
// key it would have read.
TEST_F(ConfigFolder, MissingParamsSaysTheFileIsMissing) {
  fs::remove(file("params.ini"));
  const std::string error = load_error();
  EXPECT_EQ(error.rfind("The configuration file " + file("params.ini").generic_string() + " is missing", 0), 0u)
      << error;
  EXPECT_NE(error.find("start Grindle from the folder that holds"), std::string::npos) << error;
  config::Config::set_config_dir((dir() / "no-such-folder").string());
  EXPECT_NE(load_error().find("The configuration folder"), std::string::npos);
  config::Config::set_config_dir(dir().string());
}

TEST_F(ConfigFolder, VariablesApplyOnlyToTheirOwnFile) {
  set("params.ini", "variables", "dir", "C:\\Games");
  set("params.ini", "general", "d2r_path", "dir\\D2R");
  set("params.ini", "general", "saved_games_folder", "Dir\\saves_dir");
  auto s = load();
  EXPECT_EQ(s->text(s->general, "d2r_path"), "C:\\Games\\D2R");
  EXPECT_EQ(s->text(s->general, "saved_games_folder"), "Dir\\saves_C:\\Games");  // plain substring, case-sensitive

  write("custom.ini", "[general]\nd2r_path = dir\\Custom\n");
  s = load();
  EXPECT_EQ(s->text(s->general, "d2r_path"), "dir\\Custom");
  write("custom.ini", "[variables]\ndir = E:\n[general]\nd2r_path = dir\\Custom\n");
  s = load();
  EXPECT_EQ(s->text(s->general, "d2r_path"), "E:\\Custom");
}

TEST_F(ConfigFolder, BuildOverlays) {
  set("params.ini", "sorceress", "telekinesis", "t");
  set("params.ini", "blizz_sorc", "telekinesis", "y");
  set("params.ini", "hammerdin", "vigor", "h");
  write("custom.ini", "[blizz_sorc]\nblizzard = b\n[paladin]\nvigor = v\n");
  const auto s = load();
  const auto& blizz = s->builds.at("blizz_sorc");
  EXPECT_EQ(s->text(blizz, "telekinesis"), "t");  // the base is applied last
  EXPECT_EQ(s->text(blizz, "blizzard"), "b");
  EXPECT_EQ(s->text(blizz, "static_field"), "f5");
  EXPECT_EQ(s->text(s->builds.at("hammerdin"), "vigor"), "v");  // custom base wins over everything
  EXPECT_FALSE(s->builds.at("trapsin").count("telekinesis"));
  EXPECT_DOUBLE_EQ(s->number(s->builds.at("barbarian"), "cry_frequency"), 1.0);
  EXPECT_EQ(s->text(s->builds.at("necro"), "clear_pindle_pack"), "0");
}

TEST_F(ConfigFolder, BuildValuesIgnoreVariables) {
  set("params.ini", "variables", "f1", "XX");
  const auto s = load();
  EXPECT_EQ(s->text(s->builds.at("nova_sorc"), "nova"), "f1");
}

class DelayFactor : public ConfigFolder, public ::testing::WithParamInterface<std::pair<const char*, int>> {};
TEST_P(DelayFactor, IsClamped) {
  set("params.ini", "advanced_options", "pathing_delay_factor", GetParam().first);
  const auto s = load();
  EXPECT_EQ(s->integer(s->advanced_options, "pathing_delay_factor"), GetParam().second);
}
INSTANTIATE_TEST_SUITE_P(Values, DelayFactor,
                         ::testing::Values(std::pair{"0", 1}, std::pair{"25", 10}, std::pair{"7", 7},
                                           std::pair{"-3", 1}));

TEST_F(ConfigFolder, DerivedInventoryAreas) {
  set("game.ini", "ui_roi", "right_inventory", "800,300,400,160");
  set("game.ini", "ui_pos", "slot_width", "40");
  set("params.ini", "char", "num_loot_columns", "4");
  const auto s = load();
  EXPECT_EQ(s->ui_roi.at("open_inventory_area"), (config::Roi{800, 300, 160, 160}));
  EXPECT_EQ(s->ui_roi.at("restricted_inventory_area"), (config::Roi{960, 300, 240, 160}));
}

TEST_F(ConfigFolder, ConversionsOfEmptyValues) {
  set("params.ini", "general", "max_runtime_before_break_m", "");
  set("params.ini", "general", "d2r_path", "");
  set("params.ini", "char", "runs_per_stash", "3");
  set("params.ini", "char", "gamble_items", "");
  set("params.ini", "advanced_options", "hwnd_window_title", "");
  set("params.ini", "advanced_options", "override_capabilities", std::nullopt);
  set("params.ini", "char", "stash_gold", "7");
  const auto s = load();
  EXPECT_DOUBLE_EQ(s->number(s->general, "max_runtime_before_break_m"), 0.0);
  EXPECT_EQ(s->text(s->general, "d2r_path"), "C:\\Program Files (x86)\\Diablo II Resurrected");
  EXPECT_EQ(s->integer(s->char_, "runs_per_stash"), 3);
  EXPECT_EQ(s->at(s->char_, "gamble_items"), config::Value(false));
  EXPECT_FALSE(s->optional_text(s->advanced_options, "hwnd_window_title").has_value());
  EXPECT_FALSE(s->optional_text(s->advanced_options, "override_capabilities").has_value());
  EXPECT_TRUE(s->flag(s->char_, "stash_gold"));
}

// --- Bad input -------------------------------------------------------------------------------

struct BadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  std::optional<std::string> value;  // no value: remove the key
  std::vector<std::string> expected;  // each must be in the message
};
class BadInput : public ConfigFolder, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, StopsWithClearMessage) {
  const auto& c = GetParam();
  set(c.file, c.section, c.key, c.value);
  const std::string message = load_error();
  ASSERT_FALSE(message.empty()) << c.name;
  for (const auto& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        BadCase{"missing_key", "params.ini", "char", "belt_rows", std::nullopt,
                {"Key 'belt_rows' not found in section 'char'"}},
        BadCase{"letters_for_int", "params.ini", "char", "belt_rows", "four",
                {"params.ini", "'char'", "'belt_rows'", "'four'"}},
        BadCase{"letters_for_float", "params.ini", "general", "max_game_length_s", "12s",
                {"params.ini", "'general'", "'max_game_length_s'", "'12s'"}},
        BadCase{"bad_flag", "params.ini", "general", "auto_start", "yes", {"'auto_start'", "'yes'"}},
        BadCase{"odd_colour", "game.ini", "colors", "red", "1,2,3,4,5", {"game.ini", "'colors'", "'red'", "1,2,3,4,5"}},
        BadCase{"short_roi", "game.ini", "ui_roi", "death", "1,2,3", {"game.ini", "'ui_roi'", "'death'", "1,2,3"}},
        BadCase{"odd_path", "game.ini", "path", "pindle_end", "1,2,3", {"game.ini", "'path'", "'pindle_end'"}},
        BadCase{"single_percent", "params.ini", "general", "difficulty", "100% hell",
                {"params.ini", "[general] difficulty", "100% hell"}},
        BadCase{"bad_offset", "params.ini", "advanced_options", "window_client_area_offset", "1",
                {"'window_client_area_offset'", "'1'"}},
        BadCase{"bad_stash_tab", "transmute.ini", "transmute", "stash_destination", "1, two",
                {"transmute.ini", "'stash_destination'", "1, two"}},
        BadCase{"bad_cry_frequency", "params.ini", "barbarian", "cry_frequency", "often",
                {"params.ini", "'barbarian'", "'cry_frequency'", "'often'"}},
        BadCase{"bad_custom_cry_frequency", "custom.ini", "barbarian", "cry_frequency", "often",
                {"custom.ini", "'barbarian'", "'cry_frequency'", "'often'"}},
        BadCase{"letters_for_int_in_custom", "custom.ini", "char", "belt_rows", "four",
                {"custom.ini", "'char'", "'belt_rows'", "'four'"}},
        BadCase{"missing_shop_key", "shop.ini", "gloves", "shop_2_skills_ias_gloves", std::nullopt,
                {"Key 'shop_2_skills_ias_gloves' not found in section 'gloves'"}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(ConfigFolder, DuplicateSectionNamesTheLine) {
  write("params.ini", read("params.ini") + "\n[routes]\norder = run_pindle\n");
  const std::string m = load_error();
  EXPECT_NE(m.find("params.ini line"), std::string::npos) << m;
  EXPECT_NE(m.find("'routes'"), std::string::npos) << m;
}

TEST_F(ConfigFolder, DuplicateKeyNamesTheLine) {
  write("shop.ini", "[claws]\ntrap_min_score = 1\nTrap_Min_Score = 2\n");
  const std::string m = load_error();
  EXPECT_NE(m.find("shop.ini line 3"), std::string::npos) << m;
  EXPECT_NE(m.find("'trap_min_score'"), std::string::npos) << m;
}

TEST_F(ConfigFolder, MissingBuildSection) {
  std::string text = read("params.ini");
  text.replace(text.find("[fohdin]"), 8, "[fohdin_old]");
  write("params.ini", text);
  const std::string m = load_error();
  EXPECT_NE(m.find("[fohdin]"), std::string::npos) << m;
  EXPECT_NE(m.find("params.ini"), std::string::npos) << m;
}

// Values that may hold a password, a token or a webhook address never appear in a message, even
// when the fault is found while parsing the file or inside a value that another key refers to.
struct SecretCase {
  const char* name;
  const char* key;                                        // set to `value` in [general] or [advanced_options]
  const char* value;
  const char* duplicate;                                  // a second line for the key (nullptr: none)
  std::vector<std::pair<const char*, const char*>> more;  // further [general] keys to set
  const char* named;                                      // the key the message must name
};
class SecretValues : public ConfigFolder, public ::testing::WithParamInterface<SecretCase> {};

TEST_P(SecretValues, NeverInMessages) {
  const auto& c = GetParam();
  const std::string section =
      std::string(c.key).find("hook") != std::string::npos ? "general" : "advanced_options";
  set("params.ini", section, c.key, c.value);
  for (const auto& [k, v] : c.more) set("params.ini", "general", k, v);
  if (c.duplicate != nullptr) {
    std::string text = read("params.ini");
    const std::string line = std::string(c.key) + " = " + c.value + "\n";
    const auto at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + line.size(), std::string(c.key) + " = " + c.duplicate + "\n");
    write("params.ini", text);
  }
  const std::string m = load_error();
  ASSERT_FALSE(m.empty());
  EXPECT_NE(m.find(c.named), std::string::npos) << m;
  EXPECT_NE(m.find("params.ini"), std::string::npos) << m;
  EXPECT_EQ(m.find("hunter2"), std::string::npos) << m;
  EXPECT_EQ(log_text().find("hunter2"), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, SecretValues,
    ::testing::Values(
        SecretCase{"percent_in_account_template", "launch_options_with_account", "-password hunter2 100%", nullptr,
                   {}, "launch_options_with_account"},
        SecretCase{"percent_in_headers", "message_headers", "{\"Authorization\": \"Bearer hunter2%\"}", nullptr, {},
                   "message_headers"},
        SecretCase{"duplicated_hook", "custom_message_hook", "https://hooks.example/hunter2",
                   "https://hooks.example/hunter2b", {}, "custom_message_hook"},
        SecretCase{"referenced_hook", "custom_message_hook", "https://hooks.example/hunter2/100%", nullptr,
                   {{"difficulty", "%(custom_message_hook)s"}}, "custom_message_hook"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(ConfigFolder, FailedReloadKeepsPreviousSnapshot) {
  const auto before = load();
  set("params.ini", "char", "belt_rows", "x");
  EXPECT_FALSE(load_error().empty());
  EXPECT_EQ(cfg().snapshot(), before);
}

// Loading never ends the process: the fault is an error for the caller (the entry point stops).
TEST_F(ConfigFolder, MissingKeyIsAnErrorNamingTheFile) {
  set("params.ini", "char", "belt_rows", std::nullopt);
  EXPECT_EQ(load_error(), "Key 'belt_rows' not found in section 'char' of " + file("params.ini").generic_string());
}

// --- Accounts and launch options ---------------------------------------------------------------

TEST_F(ConfigFolder, AccountLines) {
  write("accounts.ini",
        "alice, pw1, eu, custom_a.ini\n"
        "; bob, pw2, us, custom_b.ini\n"
        "carol pw3 us\n"
        "\n"
        "dave,pw4,kr,my custom.ini \r\n"
        "   \n");
  const auto s = load();
  ASSERT_EQ(s->accounts.size(), 2u);
  EXPECT_EQ(s->accounts[0].username, "alice");
  EXPECT_EQ(s->accounts[0].password, "pw1");
  EXPECT_EQ(s->accounts[0].region, "eu");
  EXPECT_EQ(s->accounts[0].ini_file, "custom_a.ini");
  EXPECT_EQ(s->accounts[1].username, "dave");
  EXPECT_EQ(s->accounts[1].ini_file, "my custom.ini");  // the fourth field takes the rest

  write("accounts.ini", "erin, pw5, eu, e.ini\n");
  cfg().load_accounts_list();
  ASSERT_EQ(cfg().snapshot()->accounts.size(), 1u);
  EXPECT_EQ(cfg().snapshot()->accounts[0].username, "erin");
}

TEST_F(ConfigFolder, LaunchOptionsWithAccount) {
  set("params.ini", "general", "name", "Bot One");
  set("params.ini", "advanced_options", "launch_options_with_account",
      "-username <username> -password <password> -address <region>.example -name <name>");
  load();
  const config::Account acc{"alice@example.com", "s3cr3t-pass", "eu", "a.ini"};
  ASSERT_TRUE(cfg().update_launch_options(acc));
  const std::string expected = "-username alice@example.com -password s3cr3t-pass -address eu.example -name botone";
  EXPECT_EQ(cfg().launch_options(), expected);
  EXPECT_EQ(cfg().launch_options_with_account(), expected);
  EXPECT_EQ(cfg().launch_options_without_account(), "-mod grindle -txt");
  EXPECT_EQ(cfg().snapshot()->text(cfg().snapshot()->advanced_options, "launch_options"), expected);

  load();  // a reload brings the placeholders back
  EXPECT_EQ(cfg().launch_options(), "-mod grindle -txt");
  EXPECT_FALSE(cfg().update_launch_options(config::Account{"bob", "", "eu", "b.ini"}));
  EXPECT_EQ(log_text().find("s3cr3t-pass"), std::string::npos);
}

TEST_F(ConfigFolder, EmptyAccountTemplateLeavesLaunchOptions) {
  load();
  EXPECT_TRUE(cfg().update_launch_options(config::Account{"alice", "pw", "eu", "a.ini"}));
  EXPECT_EQ(cfg().launch_options(), "-mod grindle -txt");
}

TEST_F(ConfigFolder, CustomIniCopiedPerAccount) {
  load();
  write("custom_a.ini", "[general]\ndifficulty = normal\n");
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(file("custom_a.ini"), old_time);
  write("custom.ini", "[general]\ndifficulty = nightmare\n");
  ASSERT_TRUE(cfg().update_custom_ini_file(config::Account{"a", "p", "eu", "custom_a.ini"}));
  EXPECT_EQ(read("custom.ini"), "[general]\ndifficulty = normal\n");
  EXPECT_EQ(fs::last_write_time(file("custom.ini")), old_time);
  const auto s = load();
  EXPECT_EQ(s->text(s->general, "difficulty"), "normal");

  // An account naming a file that is not there keeps the custom.ini in place.
  EXPECT_FALSE(cfg().update_custom_ini_file(config::Account{"a", "p", "eu", "missing.ini"}));
  EXPECT_EQ(read("custom.ini"), "[general]\ndifficulty = normal\n");
  EXPECT_NE(log_text().find("names no file"), std::string::npos);
  EXPECT_FALSE(fs::exists(file("custom.ini.tmp")));
}

TEST_F(ConfigFolder, AccountNamingCustomIniKeepsIt) {
  write("custom.ini", "[general]\ndifficulty = nightmare\n");
  EXPECT_TRUE(cfg().update_custom_ini_file(config::Account{"a", "p", "eu", "custom.ini"}));
  EXPECT_EQ(read("custom.ini"), "[general]\ndifficulty = nightmare\n");
}

class UnsafeIniFile : public ConfigFolder, public ::testing::WithParamInterface<const char*> {};
TEST_P(UnsafeIniFile, IsRefusedAndCustomIniKept) {
  fs::create_directories(dir() / "sub");
  write("sub/x.ini", "[general]\ndifficulty = normal\n");
  write("custom.ini", "[general]\ndifficulty = nightmare\n");
  EXPECT_FALSE(cfg().update_custom_ini_file(config::Account{"a", "p", "eu", GetParam()}));
  EXPECT_EQ(read("custom.ini"), "[general]\ndifficulty = nightmare\n");
}
// A password with blanks shifts the fields of its line: part of it lands in ini_file, which is then
// refused without being shown.
TEST_F(ConfigFolder, RefusedIniFileIsNotShown) {
  write("accounts.ini", "alice, my secret /hunter2, eu, a.ini\n");
  const auto s = load();
  ASSERT_EQ(s->accounts.size(), 1u);
  ASSERT_NE(s->accounts[0].ini_file.find("/hunter2"), std::string::npos);
  EXPECT_FALSE(cfg().update_custom_ini_file(s->accounts[0]));
  const std::string log = log_text();
  EXPECT_NE(log.find("The ini_file of an account is not a plain file name"), std::string::npos);
  EXPECT_EQ(log.find("hunter2"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeIniFile,
                         ::testing::Values("", ".", "..", "../params.ini", "sub/x.ini", "sub\\x.ini", "/etc/passwd",
                                           "C:x.ini", "..\\..\\secret.ini"));

// --- Run-time values -------------------------------------------------------------------------

TEST_F(ConfigFolder, GoldTogglesAndReloadRestores) {
  load();
  cfg().turn_off_goldpickup();
  EXPECT_FALSE(cfg().stash_gold());
  EXPECT_FALSE(cfg().snapshot()->flag(cfg().snapshot()->char_, "stash_gold"));
  cfg().turn_on_goldpickup();
  EXPECT_TRUE(cfg().stash_gold());
  cfg().turn_off_goldpickup();
  cfg().set_cta_available(true);
  EXPECT_TRUE(cfg().cta_available());
  load();
  EXPECT_TRUE(cfg().stash_gold());
  EXPECT_FALSE(cfg().cta_available());
  const std::string log = log_text();
  EXPECT_NE(log.find("All stash tabs and character are full of gold, turn off gold pickup"), std::string::npos);
  EXPECT_NE(log.find("All stash tabs and character are no longer full of gold. Turn gold stashing back on."),
            std::string::npos);
}

// Readers on other threads always see one complete snapshot while reloads switch between two
// configurations (name and difficulty change together).
TEST_F(ConfigFolder, ReadersSeeWholeSnapshotsDuringReload) {
  const fs::path a = dir() / "a", b = dir() / "b";
  for (const auto& [d, name, diff] : {std::tuple{a, "alpha", "normal"}, std::tuple{b, "beta", "hell"}}) {
    fs::create_directories(d);
    for (const char* f : {"params.ini", "game.ini", "shop.ini", "transmute.ini"}) fs::copy_file(file(f), d / f);
  }
  config::Config::set_config_dir(a.string());
  set("a/params.ini", "general", "name", "alpha");
  set("a/params.ini", "general", "difficulty", "normal");
  set("b/params.ini", "general", "name", "beta");
  set("b/params.ini", "general", "difficulty", "hell");
  load();

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0}, reads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const auto s = config::current();
        const std::string& n = s->text(s->general, "name");
        const std::string& d = s->text(s->general, "difficulty");
        if (!((n == "alpha" && d == "normal") || (n == "beta" && d == "hell"))) ++bad;
        ++reads;
      }
    });
  }
  for (int i = 0; i < 20; ++i) {
    config::Config::set_config_dir((i % 2 ? a : b).string());
    cfg().reload_data();
  }
  while (reads.load() < 100) std::this_thread::yield();
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace grindle::testing
