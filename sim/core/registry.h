#pragma once
// The table of the simulated game's screens and layers.
//
// A module is one source file that registers what it adds; the build collects every module
// listed with grindle_sim_module() in a sim/*.cmake fragment, so adding a screen never edits a
// shared file:
//
//   // sim/screens/main_menu.cpp
//   GRINDLE_SIM_MODULE(main_menu) {
//     registry.add_screen("main_menu", [] { return std::make_unique<MainMenu>(); });
//   }
//   # sim/menus.cmake
//   grindle_sim_module(main_menu ${CMAKE_CURRENT_LIST_DIR}/screens/main_menu.cpp)
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sim/core/events.h"

namespace grindle::sim {

class Game;

// One exclusive screen: the intro, a menu, the hero selection, loading, in game, ...
class Screen {
 public:
  virtual ~Screen() = default;
  // Called when the game switches to this screen (state already names it).
  virtual void enter(Game& /*game*/) {}
  // Simulated time passed (dt clock seconds since the last update).
  virtual void update(Game& /*game*/, double /*dt*/) {}
  // Draws the whole 1280 x 720 frame (8-bit BGR).
  virtual void draw(cv::Mat& frame, const Game& game) const = 0;
  // An input event (after the layers declined it). The core state (cursor, keys held, last key)
  // is already updated.
  virtual void on_input(Game& /*game*/, const InputEvent& /*event*/) {}
};

// Drawn over the screen in increasing z; gets input first, from the highest z down.
class Layer {
 public:
  virtual ~Layer() = default;
  virtual int z() const = 0;
  // Whether it takes part now (for example only in game, only while a panel is open).
  virtual bool active(const Game& game) const = 0;
  virtual void update(Game& /*game*/, double /*dt*/) {}
  virtual void draw(cv::Mat& frame, const Game& game) const = 0;
  // True: consumed; lower layers and the screen do not see it.
  virtual bool on_input(Game& /*game*/, const InputEvent& /*event*/) { return false; }
};

class Registry {
 public:
  using ScreenFactory = std::function<std::unique_ptr<Screen>()>;
  using LayerFactory = std::function<std::unique_ptr<Layer>()>;
  void add_screen(const std::string& name, ScreenFactory make);
  void add_layer(const std::string& name, LayerFactory make);
  const std::map<std::string, ScreenFactory>& screens() const { return screens_; }
  const std::map<std::string, LayerFactory>& layers() const { return layers_; }
  std::vector<std::string> screen_names() const;
  // The screen a game starts at when its options name none: the one offered with the highest
  // priority (the test card offers itself at 0; the game's own start-up screens offer more).
  void offer_start_screen(const std::string& name, int priority);
  std::string start_screen() const;

 private:
  std::map<std::string, ScreenFactory> screens_;
  std::string start_;
  int start_priority_ = -1;
  std::map<std::string, LayerFactory> layers_;
};

// Every module of the build (generated from the grindle_sim_module() list).
void register_builtin_modules(Registry& registry);

}  // namespace grindle::sim

#define GRINDLE_SIM_MODULE(NAME)                                                   \
  namespace grindle::sim::modules {                                                \
  void register_##NAME(::grindle::sim::Registry& registry);                        \
  }                                                                                \
  void ::grindle::sim::modules::register_##NAME([[maybe_unused]] ::grindle::sim::Registry& registry)
