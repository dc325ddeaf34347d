#pragma once
// The simulated game's hero-selection screen and the way from it into a game.
//
// The screen shows the online/offline tab pair, the active tab's heroes as a list of name plates
// (seven rows in view; longer lists scroll with the wheel over the list, a row per two notches), the highlighted hero of
// that tab, and the Play button (greyed while the tab has no highlighted hero, or for a while
// after the screen appears when a scenario says so). Play opens the difficulty choice, which takes
// the key r, n or h (held already or pressed while it is open) or a click on its buttons. Then
// the game is created: the creating-game screen, a black screen, the loading screen, and the
// act 5 town with the in-game HUD. A scenario can make the choice end in the server-issues
// dialog instead, which a click on its OK button or esc dismisses.
//
// Tests set the heroes and read back what happened through HeroSelectionState:
//   game.with_state([](grindle::sim::State& s) { auto& h = s.get<HeroSelectionState>(); ... });
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::sim {

inline constexpr const char* kHeroSelectionScreen = "hero_selection";

struct Hero {
  std::string name;
  std::string char_class = "SORCERESS";
  int level = 80;
};

struct StartedGame {
  std::string hero;      // name of the highlighted hero when the game was created
  bool online = false;   // its tab
  std::string difficulty;  // "normal", "nightmare" or "hell"
};

struct HeroSelectionState {
  // Scenario
  std::vector<Hero> online_heroes, offline_heroes;
  bool online_tab = false;            // the active tab
  int highlighted_online = 0;         // index into online_heroes; -1: none
  int highlighted_offline = 0;        // index into offline_heroes; -1: none
  int scroll_online = 0;              // first row in view
  int scroll_offline = 0;
  double play_greyed_seconds = 0;     // Play stays greyed this long after the screen appears
  int server_issues = 0;              // this many difficulty choices end in the server dialog
  int tab_clicks_ignored = 0;         // this many clicks on the tab pair do nothing (a slow screen)
  int play_clicks_ignored = 0;        // this many clicks on an active Play button do nothing
  double difficulty_delay = 0.3;      // the difficulty choice opens this long after Play
  double creating_seconds = 1.5;      // creating-game screen
  double black_seconds = 0.5;         // black screen between creating and loading
  double loading_seconds = 2.0;       // loading screen, then the town
  // Read back
  std::vector<StartedGame> started;   // one entry per game created
  int server_dialogs_shown = 0;
  // Screen state
  double elapsed = 0;                 // clock seconds since the screen appeared
  double difficulty_opens_in = -1;    // counting down after a Play click; < 0: not pending
  bool difficulty_open = false;
  bool server_dialog = false;
  int flow_stage = 0;                 // 0 idle, 1 creating, 2 black, 3 loading

  std::vector<Hero>& heroes(bool online) { return online ? online_heroes : offline_heroes; }
  const std::vector<Hero>& heroes(bool online) const { return online ? online_heroes : offline_heroes; }
  int& highlighted(bool online) { return online ? highlighted_online : highlighted_offline; }
  int highlighted(bool online) const { return online ? highlighted_online : highlighted_offline; }
  int& scroll(bool online) { return online ? scroll_online : scroll_offline; }
  int scroll(bool online) const { return online ? scroll_online : scroll_offline; }
};

// Geometry of the screen (client pixels).
namespace hero_screen {
inline constexpr int kVisibleRows = 7;
inline const cv::Point kListOrigin{930, 140};   // top-left corner of the first row in view
inline const cv::Size kEntry{280, 60};          // one hero's entry (the highlight ring's size)
inline constexpr int kRowStride = 64;
// The wheel moves the list by one row per two notches (14 notches: a page of seven rows).
inline constexpr int kNotchesPerRow = 2;
// The name plate inside an entry (relative to the entry's corner): the part that identifies the
// hero, inside the highlight ring, so it looks the same highlighted or not.
inline const cv::Rect kNamePlate{8, 5, 264, 28};
// The difficulty choice's buttons.
inline const cv::Rect kNormalButton{520, 300, 240, 40};
inline const cv::Rect kNightmareButton{520, 350, 240, 40};
inline const cv::Rect kHellButton{520, 400, 240, 40};
cv::Rect entry_rect(int row);  // row 0 .. kVisibleRows - 1
cv::Rect server_ok_button();
}  // namespace hero_screen

// A few heroes for scenarios that do not set their own: three online, ten offline (more than
// fit in view), the first of each tab highlighted.
void set_default_heroes(HeroSelectionState& s);

}  // namespace grindle::sim
