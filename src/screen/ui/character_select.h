#pragma once
// The hero-selection screen: remember the character the user highlighted (its name plate and
// whether it sits on the online or the offline tab) and select it again on later passes.
//
// The remembered state lives from the first hero selection until the controller's next start,
// which clears it with reset(). It is written by the bot thread only.
#include <optional>

#include <opencv2/core.hpp>

#include "screen/template_finder.h"

namespace grindle::ui::character_select {

// Remembers whether the online or the offline tab is active.
void save_char_online_status();
// Remembers the highlighted character's name plate (the ui_roi character_name_sub_roi part of
// the highlighted entry).
void save_char_template();
bool has_char_template_saved();
// The remembered name plate; empty when none.
cv::Mat get_saved_char_template();
// The remembered tab: true online, false offline, no value when unknown.
std::optional<bool> online_character();

// A match of OnlineStatus shows the online tab active.
bool online_active(const template_finder::TemplateMatch& match);
// Clicks the tab of the remembered character (left half of the tab pair for online, right half
// for offline) until it is active, at most 5 times.
bool select_online_tab(const cv::Rect& region, const cv::Point& center);
// Selects the remembered character again: switches the tab, finds its name plate in the list
// (scrolling down once when it is not in view) and clicks it unless it is highlighted already.
bool select_char();

// Forgets the remembered character and tab (the controller's start).
void reset();

}  // namespace grindle::ui::character_select
