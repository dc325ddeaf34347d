#pragma once
// The parts of the in-game screen a player reads and types into besides the panels: the
// experience bar with its hover text, the two skill slots with the charges of an item skill, the
// skill tree that the new-skill button opens, and the chat (opened with enter; the game answers
// its commands in the first chat line).
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sim/core/events.h"
#include "sim/screens/ingame_view.h"

namespace grindle::sim {

// The experience bar's hover text in the game's wording: "EXPERIENCE: 1,234,567 / 2,000,000".
std::string experience_hover_text(std::int64_t experience, std::int64_t next_level);

void draw_experience_bar(cv::Mat& frame, const InGameView& view, std::uint64_t seed, cv::Point cursor);
void draw_skill_slots(cv::Mat& frame, const InGameView& view, std::uint64_t seed);
void draw_skill_tree(cv::Mat& frame, std::uint64_t seed);
void draw_chat(cv::Mat& frame, const InGameView& view, std::uint64_t seed);

// The areas of the view's text (hover text, charges, chat) that a capture shows sharp.
std::vector<cv::Rect> text_areas(const InGameView& view, cv::Point cursor);

// A key for the chat: while it is open every key goes into it (enter sends, esc closes, up recalls
// the last line sent, backspace deletes); while it is closed enter opens it. True when the chat
// took the key.
bool chat_on_key(InGameView& view, const InputEvent& event, bool shift_held);
// Counts down the time the last answer stays in the chat line.
void chat_update(InGameView& view, double dt);

// How long an answer of the game stays in the first chat line (clock seconds).
inline constexpr double kChatAnswerSeconds = 10.0;

}  // namespace grindle::sim
