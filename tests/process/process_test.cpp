#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "utils/logger.h"
#include "core/process.h"
#include "fake_backend.h"
#include "services/services.h"
#include "utils/clock.h"

#include "test_folder.h"

namespace grindle::process {
namespace {

using test::use_test_folder;
using test::read_log;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;



struct ExitCalled {
  int code;
  bool game_running;
};

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_test_folder();
    logger::debug("process test");
    log_start_ = read_log().size();
    auto b = std::make_unique<test::FakeBackend>();
    fake_ = b.get();
    services_ = std::make_unique<Services>(ServicesOptions{.backend = std::move(b)});
  }
  void TearDown() override {
    set_exit_function(nullptr);
    services_.reset();
  }
  std::string log_text() const { return read_log().substr(log_start_); }
  std::vector<std::string> events() { return fake_->log.snapshot(); }

  // A game UI whose window shows after `window_after` checks and whose menu shows after
  // `menu_after` checks (negative: never).
  GameUi ui(int window_after, int menu_after) {
    GameUi u;
    u.set_always_on_top = [this] { fake_->log.add("on top"); };
    u.window_found = [this, window_after] {
      ++window_checks_;
      return window_after >= 0 && window_checks_ > window_after;
    };
    u.main_menu_visible = [this, menu_after] {
      ++menu_checks_;
      return menu_after >= 0 && menu_checks_ > menu_after;
    };
    return u;
  }

  clock::VirtualSession session_;
  test::FakeBackend* fake_ = nullptr;
  std::unique_ptr<Services> services_;
  std::size_t log_start_ = 0;
  int window_checks_ = 0;
  int menu_checks_ = 0;
};

TEST_F(ProcessTest, ProcessExistsIgnoresCase) {
  fake_->fake_processes().add("D2R.exe");
  EXPECT_TRUE(process_exists("d2r.EXE"));
  EXPECT_FALSE(process_exists("D2R"));
  EXPECT_FALSE(process_exists("Battle.net.exe"));
}

TEST_F(ProcessTest, KillGameWithoutAGameReturnsAtOnce) {
  const auto before = clock::now();
  EXPECT_TRUE(kill_game());
  EXPECT_EQ(clock::now(), before);
  EXPECT_TRUE(events().empty());
}

TEST_F(ProcessTest, KillGameEndsTheErrorReporterThenTheGame) {
  fake_->fake_processes().add("D2R.exe");
  fake_->fake_processes().add("BlizzardError.exe");
  EXPECT_TRUE(kill_game());
  EXPECT_THAT(events(), ElementsAre("terminate BlizzardError.exe", "terminate D2R.exe"));
  EXPECT_FALSE(process_exists("D2R.exe"));
  EXPECT_FALSE(process_exists("BlizzardError.exe"));
  EXPECT_GE(clock::to_seconds(clock::now()), 1.0);  // the pause after each round
}

TEST_F(ProcessTest, KillGameGivesUpOnAGameThatSurvives) {
  fake_->fake_processes().add("D2R.exe");
  fake_->fake_processes().stubborn = true;
  EXPECT_FALSE(kill_game(Bounds{10.0s, 120.0s}));
  EXPECT_GE(clock::to_seconds(clock::now()), 10.0);
  EXPECT_LT(clock::to_seconds(clock::now()), 12.0);
  EXPECT_GE(fake_->log.count("terminate D2R.exe"), 7);
  EXPECT_THAT(log_text(), HasSubstr("ERROR"));
  EXPECT_THAT(log_text(), HasSubstr("giving up"));
}

TEST_F(ProcessTest, SafeExitEndsTheGameBeforeTheProgram) {
  fake_->fake_processes().add("D2R.exe");
  set_exit_function([](int code) { throw ExitCalled{code, process_exists("D2R.exe")}; });
  try {
    safe_exit(1);
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_FALSE(e.game_running);
    return;
  }
  FAIL() << "safe_exit returned";
}

TEST_F(ProcessTest, SafeExitEndsTheProcessWithTheCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(safe_exit(3), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(safe_exit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        services_.reset();  // no platform: the program still ends
        safe_exit(1);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(ProcessTest, RestartStartsTheGameWithArgumentsAndReachesTheMenu) {
  fake_->fake_processes().add("D2R.exe");  // a game left over from before
  const std::string options = R"(-username bob@example.com -password "hunter 2\"x" -address eu.actual.battle.net)";
  ASSERT_TRUE(restart_game("/games/Diablo II Resurrected", options, ui(3, 2)));

  const auto& p = fake_->fake_processes();
  EXPECT_EQ(p.last_executable, "/games/Diablo II Resurrected/D2R.exe");
  EXPECT_EQ(p.last_working_directory, "/games/Diablo II Resurrected");
  EXPECT_THAT(p.last_arguments, ElementsAre("-username", "bob@example.com", "-password", "hunter 2\"x", "-address",
                                            "eu.actual.battle.net"));
  const auto ev = events();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[0], "terminate BlizzardError.exe");
  EXPECT_EQ(ev[1], "terminate D2R.exe");
  EXPECT_EQ(ev[2], "start /games/Diablo II Resurrected/D2R.exe");
  EXPECT_EQ(fake_->log.count("key space"), 20 + 2);  // the intro taps, then one per menu miss
  EXPECT_EQ(fake_->log.count("on top"), 1);
  EXPECT_EQ(window_checks_, 4);
  EXPECT_EQ(menu_checks_, 3);
  EXPECT_THAT(log_text(), Not(HasSubstr("hunter")));
  EXPECT_THAT(log_text(), Not(HasSubstr("bob@example.com")));
}

TEST_F(ProcessTest, MenuRightAfterTheWindowNeedsNoFurtherKey) {
  ASSERT_TRUE(restart_game("/games/d2r", "", ui(0, 0)));
  EXPECT_EQ(fake_->log.count("key space"), 20);
  EXPECT_TRUE(fake_->fake_processes().last_arguments.empty());
}

TEST_F(ProcessTest, RestartFailures) {
  struct Case {
    const char* what;
    int window_after, menu_after;
    bool start_fails, survives_kill;
    int menu_checks, spaces;
    const char* log_part;
  };
  const std::vector<Case> cases = {
      {"window never appears", -1, 0, false, false, 0, 20, "did not appear within 30 s"},
      {"menu never shows", 0, -1, false, false, 5, 25, "main menu did not show"},
      {"start fails", 0, 0, true, false, 0, 0, "Could not start"},
      {"old game survives", 0, 0, false, true, 0, 0, "giving up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake_->log.events.clear();
    fake_->fake_processes().stubborn = c.survives_kill;
    if (c.survives_kill) fake_->fake_processes().add("D2R.exe");
    fake_->fake_processes().on_start = [&c](test::FakeProcesses& p) {
      if (!c.start_fails) p.add("D2R.exe");
      return !c.start_fails;
    };
    window_checks_ = menu_checks_ = 0;
    const auto before = clock::now();
    EXPECT_FALSE(restart_game("/games/d2r", "-password secret", ui(c.window_after, c.menu_after), Bounds{60.0s, 30.0s}));
    EXPECT_EQ(menu_checks_, c.menu_checks);
    EXPECT_EQ(fake_->log.count("key space"), c.spaces);
    EXPECT_EQ(fake_->log.count("start /games/d2r/D2R.exe"), c.survives_kill ? 0 : 1);
    if (c.window_after < 0) {
      EXPECT_GE(clock::now() - before, 30.0s);
    }
    EXPECT_THAT(log_text(), HasSubstr(c.log_part));
  }
  EXPECT_THAT(log_text(), Not(HasSubstr("secret")));
}

TEST_F(ProcessTest, RestartWithoutAScreenSideIsACodeFault) {
  EXPECT_THROW(static_cast<void>(restart_game("/games/d2r", "", GameUi{})), std::logic_error);
}

TEST_F(ProcessTest, CloseDownTerminatesOnceWithoutWaiting) {
  fake_->fake_processes().add("D2R.exe");
  fake_->fake_processes().add("Battle.net.exe");
  close_down_d2();
  close_down_bnet_launcher();
  EXPECT_THAT(events(), ElementsAre("terminate D2R.exe", "terminate Battle.net.exe"));
  EXPECT_FALSE(process_exists("Battle.net.exe"));
  EXPECT_FALSE(process_exists("D2R.exe"));
  EXPECT_EQ(clock::to_seconds(clock::now()), 0.0);
}

// Any program may call itself D2R.exe: only the game this program started, or the one whose window
// it plays, is ended.
TEST_F(ProcessTest, AProcessThatOnlyCarriesTheGamesNameIsLeftAlone) {
  const auto stranger = fake_->fake_processes().add("D2R.exe", /*window=*/false);
  EXPECT_TRUE(own_game_pids().empty());
  EXPECT_TRUE(kill_game());
  close_down_d2();
  EXPECT_TRUE(events().empty());
  const auto game = fake_->fake_processes().add("D2R.exe");
  EXPECT_THAT(own_game_pids(), ElementsAre(game));
  EXPECT_TRUE(kill_game());
  const auto left = fake_->fake_processes().list();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].pid, stranger);
}

TEST_F(ProcessTest, TheStartedGameIsOursWithoutAWindow) {
  fake_->fake_processes().add("D2R.exe", /*window=*/false);  // someone else's
  fake_->fake_processes().on_start = [](test::FakeProcesses& p) {
    p.add("D2R.exe", /*window=*/false);
    return true;
  };
  EXPECT_TRUE(restart_game("/games/d2r", "", ui(0, 0)));
  const auto own = own_game_pids();
  ASSERT_EQ(own.size(), 1u);
  EXPECT_TRUE(kill_game());
  EXPECT_EQ(fake_->fake_processes().list().size(), 1u);  // the other one is still there
  EXPECT_TRUE(process_exists("D2R.exe"));
}

}  // namespace
}  // namespace grindle::process
