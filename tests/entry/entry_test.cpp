#include "entry/entry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "config_fixture.h"
#include "entry/action_runner.h"
#include "test_folder.h"
#include "utils/logger.h"
#include "platform/platform.h"
#include "utils/clock.h"
#include "utils/random.h"
#include "utils/threads.h"

namespace grindle::entry {
namespace {

namespace fs = std::filesystem;
using testing::ConfigFolder;

TEST(OutputFolders, CreatedInOrder) {
  EXPECT_EQ(output_folders(),
            (std::vector<std::string>{"log", "log/stats", "log/screenshots", "log/screenshots/info",
                                      "log/screenshots/items", "log/screenshots/pickit", "log/screenshots/generated"}));
  // Below the base folder, whatever the working folder is.
  const fs::path dir = fs::absolute("folders-work");
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    Services services({.base_folder = dir});
    create_output_folders();
  }
  for (const auto& f : output_folders()) EXPECT_TRUE(fs::is_directory(dir / f)) << f;
}

TEST(ConfigureLogging, UnknownLevelPrintsErrorAndKeepsDebug) {
  logger::init(logger::Level::debug);
  std::ostringstream out;
  EXPECT_FALSE(configure_logging("warning", out));
  EXPECT_EQ(out.str(), "ERROR: Unknown logg_lvl warning. Must be one of [info, debug]\n");
  EXPECT_EQ(logger::level(), logger::Level::debug);
  EXPECT_TRUE(configure_logging("info", out));
  EXPECT_EQ(logger::level(), logger::Level::info);
  EXPECT_TRUE(configure_logging("debug", out));
  EXPECT_EQ(logger::level(), logger::Level::debug);
}

struct EncodingCase {
  const char* value;
  bool warns;
};
class EncodingCheck : public ::testing::TestWithParam<EncodingCase> {};
TEST_P(EncodingCheck, WarnsOnlyForNonAscii) {
  const auto w = encoding_warning("Grindle path", GetParam().value);
  EXPECT_EQ(w.has_value(), GetParam().warns) << GetParam().value;
  if (w) {
    EXPECT_EQ(*w, std::string("!! WARNING: Grindle path (") + GetParam().value +
                      ") contains incompatible characters. This could result in Grindle encoding errors.");
  }
}
INSTANTIATE_TEST_SUITE_P(Texts, EncodingCheck,
                         ::testing::Values(EncodingCase{"C:\\Program Files (x86)\\Diablo II Resurrected", false},
                                           EncodingCase{"/home/user/grindle-1.0_[x]!~", false},
                                           EncodingCase{"/home/jörg/grindle", true}, EncodingCase{"", false},
                                           EncodingCase{"C:\\Users\\Zoë's PC", true},
                                           // a legacy code-page byte (Latin-1 e with diaeresis), not UTF-8
                                           EncodingCase{"C:\\Users\\Zo\xeb", true}));

TEST(StartupChecks, WarnsForTheOffendingTextOnly) {
  std::ostringstream out;
  startup_checks({"C:\\Games\\D2R", "player", "/home/player/grindle-ü"}, out);
  EXPECT_EQ(out.str(),
            "\n!! WARNING: Grindle path (/home/player/grindle-ü) contains incompatible characters. This could result "
            "in Grindle encoding errors.\n\n");
  std::ostringstream quiet;
  startup_checks({"C:\\Games\\D2R!", "player.name", "/tmp/x"}, quiet);
  EXPECT_EQ(quiet.str(), "");
}

TEST(Banner, Text) {
  EXPECT_EQ(banner("My Bot"),
            "============ Grindle 0.9.1-dev [name: My Bot] ============\n\n"
            "For getting started and documentation\n"
            "please read README.md (in the program's folder)\n\n");
}

TEST(AutoStartDelay, Bounds) {
  EXPECT_EQ(auto_start_delay_seconds(0, 0), 0);
  EXPECT_EQ(auto_start_delay_seconds(3, 3), 180);
  EXPECT_THROW(static_cast<void>(auto_start_delay_seconds(2, 1)), std::invalid_argument);
  random::set_seed(5);
  int lo = 1000, hi = 0;
  for (int i = 0; i < 3000; ++i) {
    const int d = auto_start_delay_seconds(1, 2);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  EXPECT_EQ(lo, 60);
  EXPECT_EQ(hi, 119);
  EXPECT_EQ(auto_start_message(37 * 60), "wait before start for 00:37:00");
}

using EntryConfig = ConfigFolder;

TEST_F(EntryConfig, HotkeyTableInTableOrder) {
  set("params.ini", "advanced_options", "settings_backup_key", "");
  set("params.ini", "advanced_options", "exit_key", "shift + f12");
  const auto s = load();
  EXPECT_EQ(hotkey_table(*s),
            "╭─────────────┬──────────────────────────────────╮\n"
            "│ hotkey      │ action                           │\n"
            "├─────────────┼──────────────────────────────────┤\n"
            "│ f7          │ Restore D2R settings from backup │\n"
            "│             │ Backup D2R current settings      │\n"
            "│ f9          │ Adjust D2R settings              │\n"
            "│ f10         │ Start / Stop Graphic debugger    │\n"
            "│ f11         │ Start / Pause Grindle            │\n"
            "│ shift + f12 │ Stop bot                         │\n"
            "╰─────────────┴──────────────────────────────────╯\n\n\n");
}

TEST_F(EntryConfig, UnknownHotkeyNameStopsStartUp) {
  set("params.ini", "advanced_options", "graphic_debugger_key", "ctrl + f55");
  const auto s = load();
  const auto error = invalid_hotkey(*s);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("graphic_debugger_key"), std::string::npos) << *error;
  EXPECT_NE(error->find("'ctrl + f55'"), std::string::npos) << *error;
  try {
    register_hotkeys(*s, default_actions());
    FAIL() << "no stop";
  } catch (const config::ConfigError& e) {
    EXPECT_EQ(std::string(e.what()), *error);
  }
}

TEST_F(EntryConfig, ValidHotkeysPass) {
  set("params.ini", "advanced_options", "resume_key", "Shift+F11");
  EXPECT_FALSE(invalid_hotkey(*load()).has_value());
}

// A back end whose keyboard only records hotkey registrations.
class RecordingBackend : public platform::Backend {
 public:
  struct Keys : platform::Keyboard {
    std::vector<std::string> combos;
    std::vector<std::function<void()>> callbacks;
    bool press(const std::string&) override { return true; }
    bool release(const std::string&) override { return true; }
    bool send(const std::string&) override { return true; }
    bool write(const std::string&) override { return true; }
    std::optional<platform::HotkeyId> add_hotkey(const std::string& k, std::function<void()> cb) override {
      combos.push_back(k);
      callbacks.push_back(std::move(cb));
      return static_cast<int>(combos.size());
    }
    void remove_hotkey(platform::HotkeyId) override {}
  };
  Keys keys;
  const char* name() const override { return "recording"; }
  platform::Display& display() override { throw std::logic_error("unused"); }
  platform::Keyboard& keyboard() override { return keys; }
  platform::Mouse& mouse() override { throw std::logic_error("unused"); }
  platform::Windows& windows() override { throw std::logic_error("unused"); }
  platform::Processes& processes() override { throw std::logic_error("unused"); }
};

TEST_F(EntryConfig, HotkeysRegisteredInOrderEmptyOnesSkipped) {
  set("params.ini", "advanced_options", "graphic_debugger_key", "");
  set("params.ini", "advanced_options", "resume_key", "Shift+F11");
  const auto s = load();
  auto backend = std::make_unique<RecordingBackend>();
  auto* rec = backend.get();
  Services services({.backend = std::move(backend)});
  std::vector<std::string> fired;
  Actions a = default_actions();
  a.adjust_settings = [&] { fired.push_back("adjust"); };
  a.restore_settings_from_backup = [&] { fired.push_back("restore"); };
  a.backup_settings = [&] { fired.push_back("backup"); };
  a.start_or_pause_bot = [&] { fired.push_back("resume"); };
  EXPECT_EQ(register_hotkeys(*s, a), 5);
  EXPECT_EQ(rec->keys.combos, (std::vector<std::string>{"f9", "f7", "f8", "shift + f11", "f12"}));
  for (std::size_t i = 0; i + 1 < rec->keys.callbacks.size(); ++i) rec->keys.callbacks[i]();
  ASSERT_TRUE(hotkey_actions().wait_idle(30s));
  EXPECT_EQ(fired, (std::vector<std::string>{"adjust", "restore", "backup", "resume"}));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(rec->keys.callbacks.back()(), ::testing::ExitedWithCode(1), "");  // the exit hotkey
}

// The actions leave the hotkey thread at once and run one after another on a worker, in the
// order of their keys; one that throws is logged and the next still runs.
TEST_F(EntryConfig, HotkeyActionsRunInOrderOffTheHotkeyThread) {
  const auto s = load();
  auto backend = std::make_unique<RecordingBackend>();
  auto* rec = backend.get();
  Services services({.backend = std::move(backend)});
  std::mutex m;
  std::vector<std::string> fired;
  std::set<std::thread::id> threads_seen;
  auto record = [&](const char* what) {
    return [&, what] {
      std::lock_guard lk(m);
      fired.emplace_back(what);
      threads_seen.insert(std::this_thread::get_id());
    };
  };
  Actions a = default_actions();
  a.adjust_settings = record("adjust");
  a.restore_settings_from_backup = [] { throw std::runtime_error("no backup folder"); };
  a.backup_settings = record("backup");
  a.start_or_pause_bot = record("resume");
  a.start_or_stop_graphic_debugger = record("debugger");
  ASSERT_EQ(register_hotkeys(*s, a), 6);
  // Keys in registration order (exit left out), the start key pressed twice.
  for (std::size_t i = 0; i + 1 < rec->keys.callbacks.size(); ++i) rec->keys.callbacks[i]();
  rec->keys.callbacks[4]();
  ASSERT_TRUE(hotkey_actions().wait_idle(30s));
  EXPECT_EQ(fired, (std::vector<std::string>{"adjust", "debugger", "backup", "resume", "resume"}));
  EXPECT_EQ(threads_seen.size(), 1u);
  EXPECT_FALSE(threads_seen.count(std::this_thread::get_id()));
  EXPECT_NE(log_text().find("Hotkey action 'restore_settings_from_backup_key' failed: no backup folder"),
            std::string::npos);
}

// A start takes tens of seconds; the exit key must end the program while it runs.
TEST_F(EntryConfig, ExitKeyActsWhileAStartIsRunning) {
  const auto s = load();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto backend = std::make_unique<RecordingBackend>();
        auto* rec = backend.get();
        Services services({.backend = std::move(backend)});
        std::atomic<bool> starting{false};
        Actions a = default_actions();
        a.start_or_pause_bot = [&] {
          starting = true;
          std::fprintf(stderr, "start running\n");
          clock::sleep(60s);
          starting = false;
        };
        a.before_exit = [&] { std::fprintf(stderr, "exit %s\n", starting ? "while the start runs" : "after the start"); };
        register_hotkeys(*s, a);
        rec->keys.callbacks[4]();  // resume_key: returns at once
        const auto until = clock::now() + 30s;
        while (!starting && clock::now() < until) clock::sleep(0.01s);
        rec->keys.callbacks[5]();  // exit_key
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "start running.*exit while the start runs");
}

struct Recorder {
  int starts = 0;
  bool fail_start = false;
  std::vector<std::string> notes;
  Actions actions() {
    Actions a = default_actions();
    a.start_or_pause_bot = [this] {
      ++starts;
      if (fail_start) throw std::runtime_error("the bot could not start");
    };
    a.notify = [this](const std::string& m) { notes.push_back(m); };
    return a;
  }
};

TEST_F(EntryConfig, AutoStartWithoutDelayStillLogsBothLines) {
  set("params.ini", "general", "auto_start", "1");
  set("params.ini", "general", "name", "Tester");
  set("params.ini", "advanced_options", "platform", "none");
  load();
  clock::VirtualSession session;
  Recorder rec;
  std::ostringstream out;
  const auto start = clock::now();
  Services services;
  main_steps(services, rec.actions(), out);
  EXPECT_EQ(clock::now(), start);
  EXPECT_EQ(rec.starts, 1);
  EXPECT_EQ(rec.notes, (std::vector<std::string>{"wait before start for 00:00:00", "start grindle"}));
  const std::string log = log_text();
  const auto wait_line = log.rfind("DEBUG      wait before start for 00:00:00");
  ASSERT_NE(wait_line, std::string::npos);
  EXPECT_NE(log.find("DEBUG      start grindle", wait_line), std::string::npos);
  EXPECT_NE(out.str().find("[name: Tester]"), std::string::npos);
  EXPECT_NE(out.str().find("│ f12    │ Stop bot"), std::string::npos);
  EXPECT_NE(log.find("No platform back end (platform = none)"), std::string::npos);
}

TEST_F(EntryConfig, AutoStartWaitsTheDrawnDelay) {
  set("params.ini", "general", "auto_start", "1");
  set("params.ini", "general", "auto_start_delay_min_m", "1");
  set("params.ini", "general", "auto_start_delay_max_m", "2");
  set("params.ini", "advanced_options", "platform", "none");
  load();
  clock::VirtualSession session;
  Recorder rec;
  std::ostringstream out;
  const auto start = clock::now();
  Services services;
  main_steps(services, rec.actions(), out);
  const double waited = (clock::now() - start).count();
  EXPECT_GE(waited, 60);
  EXPECT_LT(waited, 120);
  ASSERT_EQ(rec.notes.size(), 2u);
  EXPECT_EQ(rec.notes[0], auto_start_message(static_cast<int>(waited + 0.5)));
}

TEST_F(EntryConfig, EscapedErrorWaitsForEnter) {
  set("params.ini", "advanced_options", "platform", "none");
  set("params.ini", "general", "auto_start", "1");
  load();
  Recorder rec;
  rec.fail_start = true;
  std::istringstream in("\n");
  std::ostringstream out;
  EXPECT_EQ(run(rec.actions(), in, out), 0);
  const std::string text = out.str();
  const auto err = text.find("Error during start-up: the bot could not start");
  ASSERT_NE(err, std::string::npos) << text;
  EXPECT_NE(text.find("Press Enter to exit ...\n", err), std::string::npos);
  EXPECT_TRUE(in.eof() || in.peek() == EOF);  // the line was read
}

TEST_F(EntryConfig, TimeScaleFromConfig) {
  set("params.ini", "advanced_options", "time_scale", "4");
  apply_time_scale(*load());
  EXPECT_DOUBLE_EQ(clock::time_scale(), 4);
  set("params.ini", "advanced_options", "time_scale", std::nullopt);
  apply_time_scale(*load());  // absent: 1
  EXPECT_DOUBLE_EQ(clock::time_scale(), 1);
  set("params.ini", "advanced_options", "time_scale", "fast");
  EXPECT_NE(load_error().find("key 'time_scale' in section 'advanced_options'"), std::string::npos);
}

// A configuration fault found at start: the message, "Closing in 10 seconds..", 10 s on the clock
// and exit code 1, never "Press Enter".
TEST_F(EntryConfig, ConfigurationFaultStopsWithCodeOneAfterTheTenSecondPause) {
  set("params.ini", "advanced_options", "graphic_debugger_key", "ctrl + f55");
  load();
  clock::VirtualSession session;
  Recorder rec;
  std::istringstream in("\n");
  std::ostringstream out;
  const auto start = clock::now();
  EXPECT_EQ(run(rec.actions(), in, out), 1);
  EXPECT_DOUBLE_EQ((clock::now() - start).count(), 10);
  EXPECT_EQ(out.str().find("Press Enter"), std::string::npos) << out.str();
  const std::string log = log_text();
  const auto key = log.find("Invalid hotkey in section 'advanced_options', key 'graphic_debugger_key'");
  ASSERT_NE(key, std::string::npos) << log;
  EXPECT_NE(log.find("ERROR      Closing in 10 seconds..", key), std::string::npos);
  EXPECT_EQ(rec.starts, 0);
}

// On a worker thread that is asked to stop during the pause, the stop still ends the process with
// code 1: the program must not go on with a configuration it could not read.
TEST(ConfigurationStop, KilledWorkerStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atomic<bool> entered{false};
        threads::CancellableThread worker(
            [&] {
              entered = true;
              configuration_stop("Key 'belt_rows' not found in section 'char' of config/params.ini");
            },
            "reloader");
        while (!entered) clock::sleep(0.01s);
        clock::sleep(0.2s);  // the worker is in its 10 s pause
        threads::kill_thread(worker);
        worker.join();
        std::_Exit(0);  // the program would go on
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(ReadEnvironment, RunEnvTestLeavesCustomIniUnread) {
  read_environment("test");
  EXPECT_FALSE(config::Config::custom_ini_used());
  read_environment(nullptr);
  EXPECT_TRUE(config::Config::custom_ini_used());
  read_environment("production");
  EXPECT_TRUE(config::Config::custom_ini_used());
}

TEST(OnExit, ForceExitWithCodeOne) {
  const std::size_t log_start = test::read_log().size();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(on_exit(), ::testing::ExitedWithCode(1), "");
  // The clean-up runs before the end, and a failing clean-up still ends the program.
  EXPECT_EXIT(on_exit([] {
                std::fputs("cleaned up\n", stderr);
                throw std::runtime_error("no window");
              }),
              ::testing::ExitedWithCode(1), "cleaned up");
  EXPECT_NE(test::read_log().substr(log_start).find("INFO       Force Exit"), std::string::npos);
}

}  // namespace
}  // namespace grindle::entry
