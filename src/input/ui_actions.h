#pragma once
// Clicking and hovering screen objects found by a search, and centring the cursor on the
// character. Built on the mouse (input/custom_mouse), so it is its own small library above both.
#include <utility>

#include "screen/template_finder.h"

namespace grindle::ui_manager {

using DelayFactor = std::pair<double, double>;

// Moves to the match's monitor centre with `delay_factor`, waits 0.05 to 0.09 s, left-clicks,
// waits 0.05 to 0.09 s. A match without a monitor position (never found, or no window) is a
// fault of the caller: throws std::invalid_argument.
void select_screen_object_match(const template_finder::TemplateMatch& match, DelayFactor delay_factor = {0.9, 1.1});
// Moves to the match's monitor centre with the default motion, then waits 0.2 to 0.4 s.
void hover_over_screen_object_match(const template_finder::TemplateMatch& match);
// Moves the cursor to the character (abs (0, 0)) with a jitter of 20 pixels.
void center_mouse(DelayFactor delay_factor = {0.1, 0.2});

}  // namespace grindle::ui_manager
