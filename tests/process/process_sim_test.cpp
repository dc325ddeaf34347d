// Process control against the simulated game's process on the simulated desktop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "utils/logger.h"
#include "core/process.h"
#include "entry/process_ui.h"
#include "core/window.h"
#include "platform/factory/factory.h"
#include "platform/sim/sim_backend.h"
#include "screen/screen.h"
#include "sim/forge/forge.h"
#include "sim/process_game.h"
#include "sim/testing/session.h"
#include "services/services.h"
#include "utils/clock.h"
#include "utils/paths.h"

#include "test_folder.h"

namespace grindle::process {
namespace {

using test::use_test_folder;
using test::read_log;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kInstall = "C:/Program Files (x86)/Diablo II Resurrected";



class ProcessSimTest : public ::testing::Test {
 protected:
  void start_session(sim::GameProcessScenario scenario) {
    use_test_folder();
    logger::debug("process sim test");
    log_start_ = read_log().size();
    session_ = std::make_unique<sim::testing::Session>(sim::testing::SessionOptions{.start_game = false});
    scenario.install_dir = kInstall;
    scenario.intro_seconds = 1000;  // only a space tap ends the intro
    sim::register_game_process(session_->desktop(), sim::GameOptions{}, scenario);
    screen::start_detecting_window();
  }
  void TearDown() override {
    set_exit_function(nullptr);
  }

  sim::Desktop& desktop() { return session_->desktop(); }
  std::shared_ptr<sim::Game> game() { return sim::running_game(desktop()); }
  std::string log_text() const { return read_log().substr(log_start_); }

  // The program's window and screen side; the main-menu check stands in for the menu markers
  // (it reads which screen the simulated game shows).
  GameUi ui(const std::string& menu) {
    GameUi u;
    u.set_always_on_top = [] { window::set_d2r_always_on_top(); };
    u.window_found = [] { return screen::get_offset_state(); };
    u.main_menu_visible = [this, menu] {
      const auto g = game();
      return g && g->screen_name() == menu;
    };
    return u;
  }
  static std::string menu_screen() { return "hero_selection"; }

  std::unique_ptr<sim::testing::Session> session_;
  std::size_t log_start_ = 0;
};

TEST_F(ProcessSimTest, RestartStartsTheGameAndBringsItToTheMenu) {
  start_session({});
  ASSERT_FALSE(process_exists("D2R.exe"));
  const std::string menu = menu_screen();
  ASSERT_TRUE(restart_game(kInstall, "-mod grindle -txt -password \"s3cret pw\"", ui(menu)));

  const auto starts = desktop().starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].executable, std::string(kInstall) + "/D2R.exe");
  EXPECT_THAT(starts[0].arguments, ElementsAre("-mod", "grindle", "-txt", "-password", "s3cret pw"));
  ASSERT_NE(game(), nullptr);
  EXPECT_EQ(game()->screen_name(), menu);
  EXPECT_TRUE(session_->saw_key_down("space"));
  const auto w = desktop().find_window("Diablo II: Resurrected");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->topmost);
  EXPECT_THAT(log_text(), Not(HasSubstr("s3cret")));
}

TEST_F(ProcessSimTest, RestartReplacesARunningGame) {
  start_session({});
  const std::string menu = menu_screen();
  ASSERT_TRUE(restart_game(kInstall, "", ui(menu)));
  const auto first = desktop().find_window("Diablo II: Resurrected");
  ASSERT_TRUE(first);
  ASSERT_TRUE(restart_game(kInstall, "", ui(menu)));
  const auto second = desktop().find_window("Diablo II: Resurrected");
  ASSERT_TRUE(second);
  EXPECT_NE(first->pid, second->pid);
  EXPECT_EQ(desktop().processes().size(), 1u);
  EXPECT_EQ(game()->screen_name(), menu);
}

TEST_F(ProcessSimTest, KillGameEndsTheGameAndTheErrorReporter) {
  start_session({.error_reporter = true});
  ASSERT_TRUE(desktop().start(std::string(kInstall) + "/D2R.exe", {}, kInstall));
  ASSERT_TRUE(process_exists("BlizzardError.exe"));
  ASSERT_TRUE(desktop().find_window("Diablo II: Resurrected"));
  EXPECT_TRUE(kill_game());
  EXPECT_FALSE(process_exists("D2R.exe"));
  EXPECT_FALSE(process_exists("BlizzardError.exe"));
  EXPECT_FALSE(desktop().find_window("Diablo II: Resurrected"));
}

TEST_F(ProcessSimTest, KillGameLeavesAnotherProgramCalledLikeTheGame) {
  start_session({});
  ASSERT_TRUE(desktop().start(std::string(kInstall) + "/D2R.exe", {}, kInstall));
  const auto stranger = desktop().add_process("D2R.exe");
  ASSERT_TRUE(desktop().find_window("Diablo II: Resurrected"));
  EXPECT_TRUE(kill_game());
  EXPECT_FALSE(desktop().find_window("Diablo II: Resurrected"));
  const auto left = desktop().processes();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].pid, stranger);
}

TEST_F(ProcessSimTest, KillGameWithoutAGameReturnsAtOnce) {
  start_session({});
  const auto before = clock::now();
  EXPECT_TRUE(kill_game());
  EXPECT_EQ(clock::now(), before);
}

TEST_F(ProcessSimTest, SafeExitKillsTheGameFirst) {
  struct Exited {
    int code;
    bool game_running;
  };
  start_session({});
  ASSERT_TRUE(desktop().start(std::string(kInstall) + "/D2R.exe", {}, kInstall));
  set_exit_function([](int code) { throw Exited{code, process_exists("D2R.exe")}; });
  try {
    safe_exit(1);
  } catch (const Exited& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_FALSE(e.game_running);
    EXPECT_FALSE(desktop().find_window("Diablo II: Resurrected"));
    return;
  }
  FAIL() << "safe_exit returned";
}

TEST_F(ProcessSimTest, AWindowThatNeverAppearsEndsTheRestartAfterTheBound) {
  start_session({.window_never_appears = true});
  const auto before = clock::now();
  EXPECT_FALSE(restart_game(kInstall, "", ui(menu_screen()), Bounds{60.0s, 45.0s}));
  EXPECT_GE(clock::now() - before, 45.0s);
  EXPECT_TRUE(process_exists("D2R.exe"));
  EXPECT_THAT(log_text(), HasSubstr("did not appear within 45 s"));
}

TEST_F(ProcessSimTest, AStartFromTheWrongFolderFails) {
  start_session({});
  EXPECT_FALSE(restart_game("C:/Games/Elsewhere", "", ui(menu_screen())));
  EXPECT_FALSE(process_exists("D2R.exe"));
  EXPECT_THAT(log_text(), HasSubstr("Could not start C:/Games/Elsewhere/D2R.exe"));
}

TEST_F(ProcessSimTest, WithoutSpaceTheIntroKeepsPlaying) {
  start_session({.startup_delay = 2.0});
  ASSERT_TRUE(desktop().start(std::string(kInstall) + "/D2R.exe", {}, kInstall));
  ASSERT_NE(game(), nullptr);
  EXPECT_EQ(game()->screen_name(), sim::kStartupScreen);
  session_->advance(2.5s);
  game()->update();
  EXPECT_EQ(game()->screen_name(), sim::kIntroScreen);
  session_->advance(100s);
  game()->update();
  EXPECT_EQ(game()->screen_name(), sim::kIntroScreen);
}

TEST(SimBackEndProcess, StartingTheGameBeginsWithTheStartUpScreen) {
  Services services({.backend = platform::create_backend("sim"), .virtual_clock = true});
  EXPECT_TRUE(kill_game());
  EXPECT_TRUE(platform::get().windows().list().empty());
  ASSERT_TRUE(platform::get().processes().start(std::string(kInstall) + "/D2R.exe", {"-mod", "grindle"}));
  const auto desktop = platform::simbackend::desktop_of(platform::get());
  ASSERT_NE(desktop, nullptr);
  const auto g = sim::running_game(*desktop);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->screen_name(), sim::kStartupScreen);
}

// The program's own GameUi: the main menu is recognised by its markers in a capture.
TEST_F(ProcessSimTest, ProgramUiSeesNoMenuWhereThereIsNone) {
  start_session({.menu_screen = "test_card"});
  forge::write_assets(paths::base_folder().string(), 1);  // the test's folder, not the working folder
  EXPECT_FALSE(restart_game(kInstall, "-mod grindle", program_game_ui()));
  ASSERT_NE(game(), nullptr);
  EXPECT_EQ(game()->screen_name(), "test_card");  // the intro was skipped, but no menu shows
  EXPECT_THAT(log_text(), HasSubstr("main menu did not show"));
}

// A window in front of the game's client area that shows the forged main-menu marker, as the
// hero-selection screen does.
class MarkerCover : public sim::WindowContent {
 public:
  explicit MarkerCover(cv::Mat marker) : marker_(std::move(marker)) {}
  void render(cv::Mat& frame) override {
    frame.setTo(cv::Scalar(30, 30, 30));
    cv::Mat bgr = marker_;
    if (bgr.channels() == 4) cv::cvtColor(marker_, bgr, cv::COLOR_BGRA2BGR);
    bgr.copyTo(frame(cv::Rect(14, 10, bgr.cols, bgr.rows)));
  }

 private:
  cv::Mat marker_;
};

TEST_F(ProcessSimTest, ProgramUiFindsTheMenuMarkersInACapture) {
  start_session({.menu_screen = "test_card"});
  forge::write_assets(paths::base_folder().string(), 1);
  ASSERT_TRUE(restart_game(kInstall, "", ui("test_card")));
  const GameUi program = program_game_ui();
  EXPECT_FALSE(program.main_menu_visible());

  const auto pictures = forge::load_pictures((paths::base_folder() / "assets").string());
  ASSERT_TRUE(pictures.count("MAIN_MENU_TOP_LEFT_DARK"));
  const auto w = desktop().find_window("Diablo II: Resurrected");
  ASSERT_TRUE(w);
  sim::SimWindow cover;
  cover.title = "cover";
  cover.client = w->client;
  cover.topmost = true;  // the game window is topmost after the restart
  cover.content = std::make_shared<MarkerCover>(pictures.at("MAIN_MENU_TOP_LEFT_DARK"));
  desktop().add_window(cover);
  session_->advance(0.1s);  // past the capture cache
  EXPECT_TRUE(program.main_menu_visible());
}

TEST_F(ProcessSimTest, ProgramUiRecognisesTheMainMenu) {
  start_session({.menu_screen = "hero_selection"});
  forge::write_assets(paths::base_folder().string(), 1);
  ASSERT_TRUE(restart_game(kInstall, "-mod grindle", program_game_ui()));
  EXPECT_EQ(game()->screen_name(), "hero_selection");
}

}  // namespace
}  // namespace grindle::process
