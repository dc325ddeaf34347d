#include "screen/ui_manager.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/config.h"
#include "utils/logger.h"
#include "screen/screen.h"
#include "utils/clock.h"
#include "utils/paths.h"

namespace grindle::ui_manager {

namespace tf = grindle::template_finder;

template_finder::Ref ScreenObject::as_ref() const {
  if (ref.size() == 1) return tf::Ref(ref.front());
  return tf::Ref(ref);
}

namespace ScreenObjects {
using S = ScreenObject;
using std::nullopt;
// clang-format off
const S InGame{"InGame", {"GAMEBAR_ANCHOR", "GAMEBAR_ANCHOR_DARK"}, "gamebar_anchor", 0.8, true, true};
const S WaypointLabel{"WaypointLabel", {"LABEL_WAYPOINT"}, "left_panel_header", 0.8, false, true};
const S WaypointTabs{"WaypointTabs", {"WP_A1_ACTIVE", "WP_A2_ACTIVE", "WP_A3_ACTIVE", "WP_A4_ACTIVE", "WP_A5_ACTIVE"}, "wp_act_roi", 0.8, true, true};
const S MercIcon{"MercIcon", {"MERC_A2", "MERC_A1", "MERC_A5", "MERC_A3"}, "merc_icon", 0.9, false, true};
const S PlayBtn{"PlayBtn", {"PLAY_BTN", "PLAY_BTN_GRAY"}, "play_btn", 0.68, true, true};
const S MainMenu{"MainMenu", {"MAIN_MENU_TOP_LEFT", "MAIN_MENU_TOP_LEFT_DARK"}, "main_menu_top_left", 0.68, true, true};
const S Loading{"Loading", {"LOADING", "CREATING_GAME"}, "difficulty_select", 0.9, false, true};
const S CubeInventory{"CubeInventory", {"HORADRIC_CUBE"}, "left_inventory", 0.8, false, true};
const S CubeOpened{"CubeOpened", {"CUBE_TRANSMUTE_BTN"}, "cube_btn_roi", 0.8, false, true};
const S OnlineStatus{"OnlineStatus", {"CHARACTER_STATE_ONLINE", "CHARACTER_STATE_OFFLINE"}, "character_online_status", 0.68, true, false};
const S SelectedCharacter{"SelectedCharacter", {"CHARACTER_ACTIVE"}, "character_select", 0.8, false, false};
const S ServerError{"ServerError", {"SERVER_ISSUES"}, nullopt, 0.68, false, false};
const S SaveAndExit{"SaveAndExit", {"SAVE_AND_EXIT_NO_HIGHLIGHT", "SAVE_AND_EXIT_HIGHLIGHT"}, "save_and_exit", 0.85, false, true};
const S NeedRepair{"NeedRepair", {"REPAIR_NEEDED"}, "repair_needed", 0.68, false, false};
const S ItemPickupText{"ItemPickupText", {"ITEM_PICKUP_ENABLED", "ITEM_PICKUP_DISABLED"}, "chat_line_1", 0.68, true, false};
const S ShrineArea{"ShrineArea", {"SHRINE", "HIDDEN_STASH", "SKULL_PILE"}, "shrine_check", 0.8, false, false};
const S TownPortal{"TownPortal", {"BLUE_PORTAL"}, "tp_search", 0.8, false, false};
const S TownPortalReduced{"TownPortalReduced", {"BLUE_PORTAL"}, "reduce_to_center", 0.8, false, false};
const S GoldBtnInventory{"GoldBtnInventory", {"INVENTORY_GOLD_BTN"}, "gold_btn", 0.68, false, true};
const S GoldBtnStash{"GoldBtnStash", {"INVENTORY_GOLD_BTN"}, "gold_btn_stash", 0.68, false, false};
const S GoldBtnVendor{"GoldBtnVendor", {"VENDOR_GOLD"}, "gold_btn_stash", 0.68, false, false};
const S GoldNone{"GoldNone", {"INVENTORY_NO_GOLD"}, "inventory_gold", 0.83, false, false};
const S TownPortalSkill{"TownPortalSkill", {"TP_ACTIVE", "TP_INACTIVE"}, "skill_right", 0.79, true, false};
const S RepairBtn{"RepairBtn", {"REPAIR_BTN"}, "repair_btn", 0.68, false, true};
const S YouHaveDied{"YouHaveDied", {"YOU_HAVE_DIED"}, "death", 0.9, false, true};
const S Overburdened{"Overburdened", {"INVENTORY_FULL_MSG_0", "INVENTORY_FULL_MSG_1"}, "chat_line_1", 0.9, false, false};
const S Corpse{"Corpse", {"CORPSE", "CORPSE_2", "CORPSE_BARB", "CORPSE_DRU", "CORPSE_NEC", "CORPSE_PAL", "CORPSE_SIN", "CORPSE_SORC", "CORPSE_ZON"}, "corpse", 0.8, false, false};
const S BeltExpandable{"BeltExpandable", {"BELT_EXPANDABLE"}, "gamebar_belt_expandable", 0.8, false, false};
const S NPCMenu{"NPCMenu", {"TALK", "CANCEL"}, nullopt, 0.8, false, true};
const S ChatIcon{"ChatIcon", {"CHAT_ICON"}, "chat_icon", 0.8, false, true};
const S LeftPanel{"LeftPanel", {"CLOSE_PANEL"}, "left_panel_header", 0.8, false, true};
const S RightPanel{"RightPanel", {"CLOSE_PANEL", "CLOSE_PANEL_2"}, "right_panel_header", 0.8, false, true};
const S NPCDialogue{"NPCDialogue", {"NPC_DIALOGUE"}, "npc_dialogue", 0.8, false, true};
const S SkillsExpanded{"SkillsExpanded", {"BIND_SKILL"}, "bind_skill", 0.8, false, true};
const S Unidentified{"Unidentified", {"UNIDENTIFIED"}, nullopt, 0.8, false, false};
const S Key{"Key", {"INV_KEY"}, nullopt, 0.8, false, false};
const S EmptyStashSlot{"EmptyStashSlot", {"STASH_EMPTY_SLOT"}, "left_inventory", 0.8, false, false};
const S NotEnoughGold{"NotEnoughGold", {"NOT_ENOUGH_GOLD"}, nullopt, 0.9, false, true};
const S QuestSkillBtn{"QuestSkillBtn", {"QUEST_SKILL_BTN"}, "quest_skill_btn", 0.9, false, true};
const S TabIndicator{"TabIndicator", {"TAB_INDICATOR"}, "tab_indicator", 0.68, false, false};
const S DepositBtn{"DepositBtn", {"DEPOSIT_BTN", "DEPOSIT_BTN_BRIGHT"}, "deposit_btn", 0.8, false, false};
const S InventoryBackground{"InventoryBackground", {"INVENTORY_BG_PATTERN"}, "inventory_bg_pattern", 0.8, false, false};
const S WeaponTabs{"WeaponTabs", {"WEAPON_TAB_1_ACTIVE", "WEAPON_TAB_2_ACTIVE"}, "weapon_tabs", 0.8, false, true};
// clang-format on

const std::vector<const ScreenObject*>& all() {
  static const std::vector<const ScreenObject*> list{
      &InGame,         &WaypointLabel,     &WaypointTabs,     &MercIcon,         &PlayBtn,         &MainMenu,
      &Loading,        &CubeInventory,     &CubeOpened,       &OnlineStatus,     &SelectedCharacter, &ServerError,
      &SaveAndExit,    &NeedRepair,        &ItemPickupText,   &ShrineArea,       &TownPortal,      &TownPortalReduced,
      &GoldBtnInventory, &GoldBtnStash,    &GoldBtnVendor,    &GoldNone,         &TownPortalSkill, &RepairBtn,
      &YouHaveDied,    &Overburdened,      &Corpse,           &BeltExpandable,   &NPCMenu,         &ChatIcon,
      &LeftPanel,      &RightPanel,        &NPCDialogue,      &SkillsExpanded,   &Unidentified,    &Key,
      &EmptyStashSlot, &NotEnoughGold,     &QuestSkillBtn,    &TabIndicator,     &DepositBtn,      &InventoryBackground,
      &WeaponTabs};
  return list;
}

const ScreenObject* by_name(const std::string& name) {
  for (const auto* o : all())
    if (name == o->name) return o;
  return nullptr;
}
}  // namespace ScreenObjects

template_finder::SearchParams search_params(const ScreenObject& obj) {
  tf::SearchParams p;
  p.threshold = obj.threshold;
  p.best_match = obj.best_match;
  p.use_grayscale = obj.use_grayscale;
  if (obj.roi) {
    const config::Roi r = config::ui_roi(*obj.roi);
    p.roi = cv::Rect(r.x, r.y, r.width, r.height);
  }
  return p;
}

template_finder::TemplateMatch detect_screen_object(const ScreenObject& obj, const cv::Mat& img) {
  return tf::search(obj.as_ref(), img, search_params(obj));
}

template_finder::TemplateMatch detect_screen_object(const ScreenObject& obj, const screen::Frame& frame) {
  return tf::search(obj.as_ref(), frame, search_params(obj));
}

template_finder::TemplateMatch detect_screen_object(const ScreenObject& obj) {
  return detect_screen_object(obj, *screen::grab_frame());
}

bool is_visible(const ScreenObject& obj, const cv::Mat& img) { return detect_screen_object(obj, img).valid; }
bool is_visible(const ScreenObject& obj, const screen::Frame& frame) { return detect_screen_object(obj, frame).valid; }
bool is_visible(const ScreenObject& obj) { return detect_screen_object(obj).valid; }

namespace {
constexpr clock::Duration kPollStep = 50ms;

// The common loop of the waits: the probe at least once, then every 0.05 s until it succeeds or
// the timeout has passed.
template <class Probe>
bool poll(double timeout, Probe probe) {
  const auto start = clock::now();
  do {
    if (probe()) return true;
    clock::sleep(kPollStep);
  } while (clock::now() - start < clock::seconds(timeout));
  return false;
}
}  // namespace

template_finder::TemplateMatch wait_until_visible(const ScreenObject& obj, double timeout, bool suppress_debug) {
  tf::TemplateMatch last;
  const bool ok = poll(timeout, [&] {
    last = detect_screen_object(obj);
    return last.valid;
  });
  if (!ok && !suppress_debug) {
    logger::debug(fmt::format("{} not found after {} seconds", obj.as_ref().to_string(), timeout));
  }
  return last;
}

bool wait_until_hidden(const ScreenObject& obj, double timeout, bool suppress_debug) {
  const bool ok = poll(timeout, [&] { return !is_visible(obj); });
  if (!ok && !suppress_debug) {
    logger::debug(fmt::format("{} still found after {} seconds", obj.as_ref().to_string(), timeout));
  }
  return ok;
}

bool wait_for_update(const cv::Mat& reference, std::optional<cv::Rect> roi, double timeout, bool suppress_debug) {
  const cv::Rect whole(0, 0, reference.cols, reference.rows);
  const cv::Rect r = roi.value_or(whole) & whole;
  const cv::Mat before = reference(r);
  const bool ok = poll(timeout, [&] {
    const cv::Mat now = screen::grab();
    const cv::Mat cut = now(r & cv::Rect(0, 0, now.cols, now.rows));
    if (cut.size() != before.size() || cut.type() != before.type()) return true;
    return cv::norm(cut, before, cv::NORM_INF) != 0.0;
  });
  if (!ok && !suppress_debug) {
    const std::string roi_text = roi ? fmt::format("[{}, {}, {}, {}]", roi->x, roi->y, roi->width, roi->height) : "None";
    logger::debug(fmt::format("ROI: '{}' unchanged after {} seconds", roi_text, timeout));
  }
  return ok;
}

std::vector<std::string> list_visible_objects(const screen::Frame& frame) {
  std::vector<std::string> names;
  for (const auto* o : ScreenObjects::all())
    if (is_visible(*o, frame)) names.emplace_back(o->name);
  return names;
}

std::vector<std::string> list_visible_objects(const cv::Mat& img) { return list_visible_objects(screen::Frame(img)); }

std::vector<std::string> list_visible_objects() { return list_visible_objects(*screen::grab_frame()); }

cv::Mat load_hud_mask(const std::string& path) {
  const cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
  if (grey.empty()) throw std::runtime_error(fmt::format("HUD mask missing or unreadable: {}", path));
  cv::Mat mask;
  cv::threshold(grey, mask, 1, 255, cv::THRESH_BINARY);
  if (cv::countNonZero(mask) == 0) throw std::runtime_error(fmt::format("HUD mask has no world pixel: {}", path));
  return mask;
}

cv::Point nearest_world_pixel(const cv::Mat& mask, cv::Point p) {
  p.x = std::clamp(p.x, 0, mask.cols - 1);
  p.y = std::clamp(p.y, 0, mask.rows - 1);
  if (mask.at<uchar>(p.y, p.x)) return p;
  // Rows top to bottom; in a row the nearest world pixel, the left one first: with distances
  // compared strictly, the first pixel in row order wins every tie. Rows whose vertical distance
  // alone is no better than the best found cannot win.
  long best = std::numeric_limits<long>::max();
  cv::Point answer = p;
  for (int y = 0; y < mask.rows; ++y) {
    const long dy2 = static_cast<long>(y - p.y) * (y - p.y);
    if (dy2 >= best) continue;
    const uchar* row = mask.ptr<uchar>(y);
    for (int d = 0; d < mask.cols; ++d) {
      const long d2 = dy2 + static_cast<long>(d) * d;
      if (d2 >= best) break;
      const int left = p.x - d, right = p.x + d;
      if (left >= 0 && row[left]) {
        best = d2;
        answer = {left, y};
        break;
      }
      if (right < mask.cols && row[right]) {
        best = d2;
        answer = {right, y};
        break;
      }
      if (left < 0 && right >= mask.cols) break;
    }
  }
  return answer;
}

namespace {
// Nearest world pixels by clamped screen point; they depend only on the mask.
cv::Point memo_nearest(cv::Point screen_point) {
  static std::mutex m;
  static std::map<std::pair<int, int>, cv::Point> memo;
  const cv::Mat& mask = get_hud_mask();
  const cv::Point clamped(std::clamp(screen_point.x, 0, mask.cols - 1), std::clamp(screen_point.y, 0, mask.rows - 1));
  {
    std::lock_guard lk(m);
    const auto it = memo.find({clamped.x, clamped.y});
    if (it != memo.end()) return it->second;
  }
  const cv::Point found = nearest_world_pixel(mask, clamped);
  std::lock_guard lk(m);
  memo.emplace(std::pair{clamped.x, clamped.y}, found);
  return found;
}
}  // namespace

cv::Point get_closest_non_hud_pixel(const std::optional<cv::Point2d>& pos, screen::Coordinates frame) {
  if (!pos) {
    logger::error("get_closest_non_hud_pixel: Received empty position!");
    return {0, 0};
  }
  const cv::Point p(static_cast<int>(std::nearbyint(pos->x)), static_cast<int>(std::nearbyint(pos->y)));
  cv::Point on_screen;
  if (frame == screen::Coordinates::abs) {
    on_screen = screen::convert_abs_to_screen(p);
  } else if (frame == screen::Coordinates::monitor) {
    on_screen = screen::convert_monitor_to_screen(p);
  } else if (frame == screen::Coordinates::screen) {
    on_screen = p;
  } else {
    logger::error(fmt::format("Unknown pos type: {}", static_cast<int>(frame)));
    return p;
  }
  const cv::Point world = memo_nearest(on_screen);
  if (frame == screen::Coordinates::abs) return screen::convert_screen_to_abs(world);
  if (frame == screen::Coordinates::monitor) return screen::convert_screen_to_monitor(world);
  return world;
}

const cv::Mat& get_hud_mask() {
  static const cv::Mat mask = load_hud_mask(paths::resolve("assets/hud_mask.png").string());  // loaded once
  return mask;
}

}  // namespace grindle::ui_manager
