#pragma once
// Input events as the simulated desktop receives them from the platform back end.
#include <string>

#include "platform/platform.h"

namespace grindle::sim {

struct InputEvent {
  enum class Kind { key_down, key_up, text, mouse_move, button_down, button_up, wheel };
  Kind kind = Kind::mouse_move;
  double time = 0;            // clock seconds when it arrived
  std::string key;            // canonical key name (key_down, key_up)
  std::string text;           // one character that has no key (text)
  platform::Button button = platform::Button::left;  // button_down, button_up
  platform::Point pos;        // cursor position in desktop pixels when it happened
  int notches = 0;            // wheel
};

const char* kind_name(InputEvent::Kind k);
// "0.125 key_down f1", "0.300 button_down left (740, 410)", ...
std::string to_string(const InputEvent& e);

}  // namespace grindle::sim
