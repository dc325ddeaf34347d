// The game's first screens after a start: a black start-up screen, then the intro that a space
// tap skips, then the menu screen named by the start's scenario.
#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "sim/core/game.h"
#include "sim/process_game.h"

namespace grindle::sim {
namespace {

void leave_intro(Game& game) {
  const auto names = game.screen_names();
  const std::string target = game.state().get<GameProcessState>().menu_screen;
  game.set_screen(std::find(names.begin(), names.end(), target) != names.end() ? target : "test_card");
}

class StartupScreen : public Screen {
 public:
  void enter(Game& game) override { game.state().get<GameProcessState>().elapsed = 0; }
  void update(Game& game, double dt) override {
    auto& p = game.state().get<GameProcessState>();
    p.elapsed += dt;
    if (p.elapsed >= p.startup_delay) game.set_screen(kIntroScreen);
  }
  void draw(cv::Mat& frame, const Game&) const override { frame.setTo(cv::Scalar(0, 0, 0)); }
};

class IntroScreen : public Screen {
 public:
  void enter(Game& game) override { game.state().get<GameProcessState>().elapsed = 0; }
  void update(Game& game, double dt) override {
    auto& p = game.state().get<GameProcessState>();
    p.elapsed += dt;
    if (p.elapsed >= p.intro_seconds) leave_intro(game);
  }
  void on_input(Game& game, const InputEvent& e) override {
    if (e.kind == InputEvent::Kind::key_down && e.key == "space") leave_intro(game);
  }
  void draw(cv::Mat& frame, const Game&) const override {
    frame.setTo(cv::Scalar(10, 10, 40));
    cv::circle(frame, {640, 330}, 150, cv::Scalar(20, 30, 120), cv::FILLED);
    cv::putText(frame, "DIABLO II", {430, 350}, cv::FONT_HERSHEY_TRIPLEX, 2.6, cv::Scalar(60, 140, 220), 4);
    cv::putText(frame, "RESURRECTED", {470, 420}, cv::FONT_HERSHEY_TRIPLEX, 1.4, cv::Scalar(60, 140, 220), 2);
    cv::putText(frame, "press space to skip", {520, 660}, cv::FONT_HERSHEY_SIMPLEX, 0.7, cv::Scalar(120, 120, 120), 1);
  }
};

}  // namespace
}  // namespace grindle::sim

GRINDLE_SIM_MODULE(process_screens) {
  registry.add_screen(grindle::sim::kStartupScreen, [] { return std::make_unique<grindle::sim::StartupScreen>(); });
  registry.add_screen(grindle::sim::kIntroScreen, [] { return std::make_unique<grindle::sim::IntroScreen>(); });
}
