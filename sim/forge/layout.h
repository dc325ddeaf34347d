#pragma once
// The simulated game's screen geometry for the elements the screen-object catalogue looks for:
// where each picture is drawn (its rectangle, the picture's own size) and the named search
// regions around them. The simulated screens draw from this table and the configuration's
// [ui_roi] values are written from it, so the two cannot drift apart.
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::forge::layout {

inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;

// Named regions (x, y, width, height in the 1280 x 720 client area).
const std::map<std::string, cv::Rect>& ui_roi();
cv::Rect roi(const std::string& name);  // throws std::out_of_range for an unknown name

// Where a picture is drawn: its key and its rectangle (the size is the picture's size).
struct Spot {
  std::string key;
  cv::Rect rect;
};
// Every spot, by key. A key drawn at more than one place has one entry per place under
// "KEY" (first), "KEY#2", ...
const std::map<std::string, Spot>& spots();
const Spot& spot(const std::string& key);  // throws std::out_of_range

// HUD shapes (covered by the interface): the bottom bar and the two globes.
inline const cv::Rect kBottomBar{0, 640, 1280, 80};
inline const cv::Point kLifeGlobe{70, 650};
inline const cv::Point kManaGlobe{1210, 650};
inline constexpr int kGlobeRadius = 66;
// The bottom bar's experience bar (along its top edge), the left skill icon (the right one is the
// TP_ACTIVE spot) and the chat's input line (shown while chat is open).
inline const cv::Rect kXpBar{150, 641, 980, 5};
inline const cv::Rect kLeftSkill{222, 668, 44, 44};
inline const cv::Rect kChatInput{10, 600, 420, 26};
// The left and right panels and the game menu.
inline const cv::Rect kLeftPanel{30, 48, 500, 560};
inline const cv::Rect kRightPanel{750, 48, 500, 560};

// The stash / vendor grid of the left panel: 10 x 10 cells of kCell pixels from kGridOrigin; an
// empty cell shows the STASH_EMPTY_SLOT picture one pixel inside the cell.
inline const cv::Point kGridOrigin{70, 150};
inline constexpr int kCell = 36;

// The [ui_roi] section text of game.ini for these regions ("name = x, y, w, h" lines).
std::string ui_roi_ini_lines();

}  // namespace grindle::forge::layout
