#pragma once
// Screen objects: the recognisable elements of the game's screens, each declared once with its
// templates, search region and threshold, and the operations that detect and wait for them.
// Also the HUD mask: the map of the screen areas covered by the game's interface.
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "screen/frame.h"
#include "screen/screen.h"
#include "screen/template_finder.h"

namespace grindle::ui_manager {

struct ScreenObject {
  const char* name;                // the catalogue name ("InGame", "NPCMenu", ...)
  std::vector<std::string> ref;    // template keys, in search order
  std::optional<std::string> roi;  // name of a Config ui_roi region; null: the whole capture
  double threshold = 0.68;
  bool best_match = false;
  bool use_grayscale = false;

  // The reference as it is searched and logged: one key alone, or the list.
  template_finder::Ref as_ref() const;
};

// The catalogue, in declaration order (the order of list_visible_objects).
namespace ScreenObjects {
extern const ScreenObject InGame, WaypointLabel, WaypointTabs, MercIcon, PlayBtn, MainMenu, Loading, CubeInventory,
    CubeOpened, OnlineStatus, SelectedCharacter, ServerError, SaveAndExit, NeedRepair, ItemPickupText, ShrineArea,
    TownPortal, TownPortalReduced, GoldBtnInventory, GoldBtnStash, GoldBtnVendor, GoldNone, TownPortalSkill, RepairBtn,
    YouHaveDied, Overburdened, Corpse, BeltExpandable, NPCMenu, ChatIcon, LeftPanel, RightPanel, NPCDialogue,
    SkillsExpanded, Unidentified, Key, EmptyStashSlot, NotEnoughGold, QuestSkillBtn, TabIndicator, DepositBtn,
    InventoryBackground, WeaponTabs;
// Every entry, in declaration order.
const std::vector<const ScreenObject*>& all();
// The entry with that name, or null.
const ScreenObject* by_name(const std::string& name);
}  // namespace ScreenObjects

// The search parameters of an object (its region looked up in Config ui_roi).
template_finder::SearchParams search_params(const ScreenObject& obj);

[[nodiscard]] template_finder::TemplateMatch detect_screen_object(const ScreenObject& obj, const cv::Mat& img);
[[nodiscard]] template_finder::TemplateMatch detect_screen_object(const ScreenObject& obj, const screen::Frame& frame);
[[nodiscard]] template_finder::TemplateMatch detect_screen_object(const ScreenObject& obj);  // on grab()
[[nodiscard]] bool is_visible(const ScreenObject& obj, const cv::Mat& img);
[[nodiscard]] bool is_visible(const ScreenObject& obj, const screen::Frame& frame);
[[nodiscard]] bool is_visible(const ScreenObject& obj);

// Polls every 0.05 s (clock time) until the object shows; the last match (valid when it showed).
[[nodiscard]] template_finder::TemplateMatch wait_until_visible(const ScreenObject& obj, double timeout = 30.0,
                                                  bool suppress_debug = false);
// Polls every 0.05 s until the object is not visible at a poll; true when that happened in time.
bool wait_until_hidden(const ScreenObject& obj, double timeout = 3.0, bool suppress_debug = false);
// True when `roi` (whole image when absent) of a new capture differs from the same part of `reference`.
bool wait_for_update(const cv::Mat& reference, std::optional<cv::Rect> roi = std::nullopt, double timeout = 3.0,
                     bool suppress_debug = false);

// Names of every catalogue entry visible in one capture (or `img`), in catalogue order. The grey
// searches share one grey version of the picture.
std::vector<std::string> list_visible_objects(const cv::Mat& img);
std::vector<std::string> list_visible_objects(const screen::Frame& frame);
std::vector<std::string> list_visible_objects();

// The HUD mask from assets/hud_mask.png: 255 where the world is visible, 0 under the interface.
// Loaded once; a missing or unreadable file, or a mask without a world pixel, throws.
const cv::Mat& get_hud_mask();
// The nearest point of the same frame that lies in the world area of the HUD mask (halves rounded
// to even first). No point: logs an error and gives (0, 0); a value outside Coordinates: logs an
// error and gives the rounded point back.
[[nodiscard]] cv::Point get_closest_non_hud_pixel(const std::optional<cv::Point2d>& pos,
                                                  screen::Coordinates frame = screen::Coordinates::abs);
// The nearest world pixel of `mask` to a screen point (clamped onto the mask first); among equally
// near pixels the first in row order wins.
cv::Point nearest_world_pixel(const cv::Mat& mask, cv::Point p);
// Builds a mask from an image file (grey, > 1 becomes 255). Throws std::runtime_error.
cv::Mat load_hud_mask(const std::string& path);

}  // namespace grindle::ui_manager
