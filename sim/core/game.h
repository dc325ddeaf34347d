#pragma once
// The simulated game: owns the state, the screens and layers of the registry, and draws
// 1280 x 720 frames. It is the content of the "Diablo II: Resurrected" window on the simulated
// desktop and sees only the input that reaches that window.
//
// Locking: every public member takes the game's (recursive) lock. Screens and layers run with
// it held and must not block in the clock. Tests reach the state with with_state().
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "sim/core/desktop.h"
#include "sim/core/realism.h"
#include "sim/core/registry.h"
#include "sim/core/state.h"

namespace grindle::sim {

inline constexpr int kGameWidth = 1280;
inline constexpr int kGameHeight = 720;

struct GameOptions {
  std::uint64_t seed = 1;
  Realism realism;                       // the defaults tests run at
  std::string start_screen;  // empty: the registry's start screen (see Registry::offer_start_screen)
};

class Game : public WindowContent {
 public:
  explicit Game(GameOptions options = {});
  Game(GameOptions options, const Registry& registry);
  ~Game() override;

  const GameOptions& options() const { return options_; }
  void set_realism(const Realism& r);
  Realism realism() const;

  // Switches the screen (throws std::invalid_argument for a name the registry lacks).
  void set_screen(const std::string& name);
  std::string screen_name() const;
  std::vector<std::string> screen_names() const;

  // The state under the game's lock: game.with_state([](State& s) { ... }).
  template <class F>
  auto with_state(F&& f) {
    std::lock_guard lk(m_);
    return f(state_);
  }
  // Direct access for screens and layers (they run with the lock held).
  State& state() { return state_; }
  const State& state() const { return state_; }
  std::recursive_mutex& mutex() const { return m_; }

  // The world's random numbers (deterministic for the seed).
  std::mt19937_64& rng() { return rng_; }

  // Advances simulated time to the clock's now (called before drawing and on input).
  void update();
  // Draws the current frame (with realism) at the clock's now.
  cv::Mat frame();
  // Draws without realism (what the pictures are, for tests that compare exactly).
  cv::Mat clean_frame();
  // Called while drawing: the area (text, typically) stays out of the realism's blur in the frame
  // being drawn; brightness jitter and noise still apply. A capture of the game shows text sharp.
  void keep_sharp(const cv::Rect& area) const;

  // The desktop the game runs on (null when it runs on its own), set by whoever places it.
  void attach(Desktop* desktop, platform::WindowHandle window);
  Desktop* desktop() const { return desktop_; }
  platform::WindowHandle window() const { return window_; }

  // WindowContent
  void render(cv::Mat& frame) override;
  void on_input(const InputEvent& event, platform::Point client) override;

 private:
  void draw_locked(cv::Mat& frame) const;
  mutable std::recursive_mutex m_;
  GameOptions options_;
  State state_;
  std::mt19937_64 rng_;
  std::map<std::string, Registry::ScreenFactory> factories_;
  std::unique_ptr<Screen> screen_;
  std::vector<std::unique_ptr<Screen>> retired_;  // replaced while one of its handlers ran
  std::vector<std::unique_ptr<Layer>> layers_;  // sorted by z
  mutable std::vector<cv::Rect> sharp_areas_;     // of the frame being drawn
  Desktop* desktop_ = nullptr;
  platform::WindowHandle window_ = 0;
};

// Places a game on a desktop as the process "D2R.exe" with a window titled
// "Diablo II: Resurrected" whose client area is at `client_origin`. Ending the process removes
// the window. Returns the game; the desktop holds it as the window's content.
struct RunningGame {
  std::shared_ptr<Game> game;
  std::uint32_t pid = 0;
  platform::WindowHandle window = 0;
};
RunningGame start_game(Desktop& desktop, GameOptions options, platform::Point client_origin = {320, 180});

// Registers "D2R.exe" as a program of the desktop: start() of any path ending in D2R.exe
// starts a game with `options` (unless one already runs).
void register_game_program(Desktop& desktop, GameOptions options, platform::Point client_origin = {320, 180});

}  // namespace grindle::sim
