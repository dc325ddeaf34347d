#pragma once
// State of the screens between areas: where a loading, game-creation or black screen leads, and
// after how much clock time.
#include <string>

namespace grindle::sim {

struct TransitionState {
  double remaining = 0;  // clock seconds left on the current transition screen
  std::string next;      // screen that follows ("" = stay)
};

}  // namespace grindle::sim
