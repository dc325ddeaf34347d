#pragma once
// The simulated game's state. The core fields are here; every part of the simulated game keeps
// its own fields in its own struct, reached through get<T>() (created on first use), so parts
// never edit each other's files:
//
//   struct HudState { double life = 1.0; };           // in sim/screens/hud.h, say
//   game.state().get<HudState>().life = 0.3;
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>

#include "platform/platform.h"

namespace grindle::sim {

struct State {
  std::string screen;                    // name of the current screen
  double time = 0;                       // clock time of the last update
  platform::Point cursor{-1, -1};        // client-area pixels of the cursor (may lie outside)
  bool cursor_inside = false;            // the cursor is over the client area
  std::set<std::string> keys_down;       // canonical key names held
  std::set<platform::Button> buttons_down;
  std::string last_key;                  // last key pressed ("" before any)
  std::uint64_t frames_drawn = 0;

  template <class T>
  T& get() {
    auto& slot = ext_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  template <class T>
  const T* find() const {
    auto it = ext_.find(std::type_index(typeid(T)));
    return it == ext_.end() ? nullptr : static_cast<const T*>(it->second.get());
  }
  bool shift_held() const { return keys_down.count("shift") || keys_down.count("left shift") || keys_down.count("right shift"); }
  bool ctrl_held() const { return keys_down.count("ctrl") || keys_down.count("left ctrl") || keys_down.count("right ctrl"); }

 private:
  std::map<std::type_index, std::shared_ptr<void>> ext_;
};

}  // namespace grindle::sim
