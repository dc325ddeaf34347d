#include "sim/core/events.h"

#include <cstdio>

namespace grindle::sim {

const char* kind_name(InputEvent::Kind k) {
  switch (k) {
    case InputEvent::Kind::key_down: return "key_down";
    case InputEvent::Kind::key_up: return "key_up";
    case InputEvent::Kind::text: return "text";
    case InputEvent::Kind::mouse_move: return "mouse_move";
    case InputEvent::Kind::button_down: return "button_down";
    case InputEvent::Kind::button_up: return "button_up";
    case InputEvent::Kind::wheel: return "wheel";
  }
  return "?";
}

std::string to_string(const InputEvent& e) {
  char head[64];
  std::snprintf(head, sizeof head, "%.3f %s", e.time, kind_name(e.kind));
  std::string s = head;
  const char* b = e.button == platform::Button::left ? "left" : e.button == platform::Button::right ? "right" : "middle";
  switch (e.kind) {
    case InputEvent::Kind::key_down:
    case InputEvent::Kind::key_up: s += " " + e.key; break;
    case InputEvent::Kind::text: s += " " + e.text; break;
    case InputEvent::Kind::button_down:
    case InputEvent::Kind::button_up: s += std::string(" ") + b; break;
    case InputEvent::Kind::wheel: s += " " + std::to_string(e.notches); break;
    case InputEvent::Kind::mouse_move: break;
  }
  s += " (" + std::to_string(e.pos.x) + ", " + std::to_string(e.pos.y) + ")";
  return s;
}

}  // namespace grindle::sim
