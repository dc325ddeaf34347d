#include "sim/screens/ingame_view.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "sim/forge/forge.h"
#include "sim/forge/keys_common.h"
#include "sim/forge/layout.h"
#include "sim/forge/paint.h"
#include "sim/screens/ingame_hud.h"
#include "sim/screens/pictures.h"

namespace grindle::sim {

namespace L = grindle::forge::layout;
namespace kit = grindle::forge::kit;
using forge::Painter;

namespace {

// Large textures are drawn once per seed and name.
const cv::Mat& cached(const std::string& name, std::uint64_t seed, cv::Mat (*make)(Painter&)) {
  static std::mutex m;
  static std::map<std::pair<std::string, std::uint64_t>, cv::Mat> store;
  std::lock_guard lk(m);
  auto& slot = store[{name, seed}];
  if (slot.empty()) {
    Painter p(seed, "sim:" + name);
    slot = make(p);
  }
  return slot;
}

cv::Mat make_ground(Painter& p) {
  cv::Mat g = p.texture({L::kWidth, L::kHeight}, cv::Scalar(38, 52, 60), 9, 7);
  for (int i = 0; i < 90; ++i) {  // stones and tufts: low-contrast structure
    const cv::Point c(p.uniform(0, L::kWidth - 1), p.uniform(0, L::kHeight - 1));
    const int v = p.uniform(25, 75);
    cv::ellipse(g, c, {p.uniform(4, 22), p.uniform(3, 12)}, p.uniform(0, 180), 0, 360, cv::Scalar(v, v + 8, v + 14),
                cv::FILLED, cv::LINE_AA);
  }
  return g;
}

cv::Mat make_bar(Painter& p) {
  cv::Mat bar = p.texture(L::kBottomBar.size(), cv::Scalar(30, 34, 38), 8, 2);
  cv::line(bar, {0, 0}, {bar.cols - 1, 0}, cv::Scalar(60, 90, 110), 2);
  return bar;
}

cv::Mat make_panel(Painter& p) {
  cv::Mat panel = p.texture(L::kLeftPanel.size(), cv::Scalar(22, 26, 30), 6, 3);
  cv::rectangle(panel, {0, 0}, {panel.cols - 1, panel.rows - 1}, cv::Scalar(60, 100, 130), 2);
  cv::rectangle(panel, {0, 0}, {panel.cols - 1, 43}, cv::Scalar(16, 18, 22), cv::FILLED);
  cv::line(panel, {0, 44}, {panel.cols - 1, 44}, cv::Scalar(60, 100, 130), 2);
  return panel;
}

cv::Mat make_vendor_cell(Painter& p) { return p.texture({L::kCell - 2, L::kCell - 2}, cv::Scalar(34, 24, 20), 3, 6); }

// A painter kept per thread and name (fonts load once), re-seeded for every use so each frame
// draws the same.
Painter& painter(std::uint64_t seed, const std::string& name) {
  thread_local std::map<std::string, std::unique_ptr<Painter>> painters;
  auto& slot = painters[name];
  if (!slot) slot = std::make_unique<Painter>(seed, name);
  slot->rng().seed(forge::stable_hash(name, seed));
  return *slot;
}

void dim(cv::Mat& frame, double factor) { frame.convertTo(frame, CV_8UC3, factor); }

void draw_globe(cv::Mat& frame, cv::Point c, double fill, cv::Scalar colour) {
  cv::circle(frame, c, L::kGlobeRadius, cv::Scalar(20, 20, 24), cv::FILLED, cv::LINE_AA);
  cv::Mat globe = cv::Mat::zeros(frame.size(), CV_8UC1);
  cv::circle(globe, c, L::kGlobeRadius - 6, cv::Scalar(255), cv::FILLED);
  const int top = c.y + L::kGlobeRadius - 6 - static_cast<int>((2 * (L::kGlobeRadius - 6)) * std::clamp(fill, 0.0, 1.0));
  cv::rectangle(globe, {0, 0}, {frame.cols - 1, std::max(0, top - 1)}, cv::Scalar(0), cv::FILLED);
  frame.setTo(colour, globe);
  cv::circle(frame, c, L::kGlobeRadius, cv::Scalar(60, 90, 110), 3, cv::LINE_AA);
}

void draw_hud(cv::Mat& frame, const InGameView& v, std::uint64_t seed) {
  cached("bar", seed, make_bar).copyTo(frame(L::kBottomBar));
  draw_globe(frame, L::kLifeGlobe, v.life, cv::Scalar(30, 30, 190));
  draw_globe(frame, L::kManaGlobe, v.mana, cv::Scalar(190, 60, 30));
  draw_skill_slots(frame, v, seed);
  pictures::draw_spot(frame, "GAMEBAR_ANCHOR");
  if (v.belt_expandable) pictures::draw_spot(frame, "BELT_EXPANDABLE");
  pictures::draw_spot(frame, "CHAT_ICON");
  if (v.quest_skill_button) pictures::draw_spot(frame, "QUEST_SKILL_BTN");
  if (v.merc_alive && v.left == LeftPanelKind::none) {  // a left panel covers the portrait
    pictures::draw_spot(frame, "MERC_A2", v.merc_key);  // its life bar: sim/screens/vitals
  }
  if (v.repair_warning) pictures::draw_spot(frame, "REPAIR_NEEDED");
}

void draw_grid_cells(cv::Mat& frame, bool vendor, std::uint64_t seed, bool with_cube) {
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      if (with_cube && c < 2 && r < 3) continue;
      const cv::Point at(L::kGridOrigin.x + c * L::kCell + 1, L::kGridOrigin.y + r * L::kCell + 1);
      if (vendor) {
        cached("vendor_cell", seed, make_vendor_cell).copyTo(frame(cv::Rect(at, cv::Size(L::kCell - 2, L::kCell - 2))));
      } else {
        pictures::draw(frame, "STASH_EMPTY_SLOT", at);
      }
    }
  }
  if (with_cube) pictures::draw_spot(frame, "HORADRIC_CUBE");
}

void draw_left_panel(cv::Mat& frame, const InGameView& v, std::uint64_t seed) {
  cached("panel", seed, make_panel).copyTo(frame(L::kLeftPanel));
  Painter& p = painter(seed, "sim:left_panel");
  const cv::Rect title = L::spot("LABEL_WAYPOINT").rect;
  switch (v.left) {
    case LeftPanelKind::waypoint: {
      pictures::draw_spot(frame, "LABEL_WAYPOINT");
      pictures::draw_spot(frame, "WP_A1_ACTIVE", fmt::format("WP_A{}_ACTIVE", std::clamp(v.waypoint_act, 1, 5)));
      for (int i = 0; i < 9; ++i) {
        p.text(frame, fmt::format("Waypoint {}", i + 1), cv::Rect(60, 150 + i * 40, 300, 30), 16, kit::kGrey, forge::Font::sans);
      }
      break;
    }
    case LeftPanelKind::stash:
    case LeftPanelKind::cube:
    case LeftPanelKind::vendor: {
      const bool vendor = v.left == LeftPanelKind::vendor;
      p.text(frame, vendor ? "Vendor" : "Stash", title, 19, kit::kGold, forge::Font::serif_bold);
      for (int t = 0; t < 4; ++t) {
        const cv::Rect tab(70 + t * 95, 94, 90, 18);
        kit::unlit_tab(p, tab.size(), vendor ? fmt::format("Tab {}", t + 1) : (t == 0 ? "Personal" : "Shared"))
            .copyTo(frame(tab));
      }
      if (!vendor) pictures::draw_spot(frame, "TAB_INDICATOR");
      draw_grid_cells(frame, vendor, seed, !vendor);
      if (vendor) {
        pictures::draw_spot(frame, "VENDOR_GOLD");
        pictures::draw_spot(frame, "REPAIR_BTN");
      } else {
        pictures::draw_spot(frame, "INVENTORY_GOLD_BTN");
        pictures::draw_spot(frame, "DEPOSIT_BTN");
      }
      if (v.left == LeftPanelKind::cube) {
        const cv::Rect window(160, 250, 210, 260);
        cv::rectangle(frame, window, cv::Scalar(18, 20, 24), cv::FILLED);
        cv::rectangle(frame, window, cv::Scalar(60, 100, 130), 2);
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 3; ++c)
            cv::rectangle(frame, cv::Rect(200 + c * 36, 280 + r * 36, 34, 34), cv::Scalar(50, 60, 70), 1);
        pictures::draw_spot(frame, "CUBE_TRANSMUTE_BTN");
      }
      break;
    }
    case LeftPanelKind::none: break;
  }
  pictures::draw_spot(frame, "CLOSE_PANEL");
}

void draw_right_panel(cv::Mat& frame, const InGameView& v, std::uint64_t seed) {
  const cv::Rect body = L::kRightPanel;
  const cv::Mat& tile = pictures::get("INVENTORY_BG_PATTERN");
  for (int y = body.y + 32; y < body.y + body.height; y += tile.rows)
    for (int x = body.x; x < body.x + body.width; x += tile.cols) pictures::draw(frame, tile, {x, y});
  cv::rectangle(frame, cv::Rect(body.x, body.y, body.width, 44), cv::Scalar(16, 18, 22), cv::FILLED);
  cv::rectangle(frame, body, cv::Scalar(60, 100, 130), 2);
  Painter& p = painter(seed, "sim:right_panel");
  p.text(frame, "Inventory", cv::Rect(940, 58, 120, 24), 19, kit::kGold, forge::Font::serif_bold);
  pictures::draw_spot(frame, "CLOSE_PANEL_2");
  pictures::draw_spot(frame, "WEAPON_TAB_1_ACTIVE", v.weapon_set == 2 ? "WEAPON_TAB_2_ACTIVE" : "");
  // equipped-items frames and the 10 x 4 inventory grid
  for (const cv::Rect& r : {cv::Rect(900, 150, 70, 100), cv::Rect(1010, 120, 70, 70), cv::Rect(1010, 200, 70, 100),
                            cv::Rect(1120, 150, 70, 100)}) {
    cv::rectangle(frame, r, cv::Scalar(18, 20, 24), cv::FILLED);
    cv::rectangle(frame, r, cv::Scalar(70, 90, 110), 1);
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 10; ++c) {
      const cv::Rect cell(866 + c * 35, 411 + r * 35, 33, 33);
      cv::rectangle(frame, cell, cv::Scalar(16, 18, 20), cv::FILLED);
      cv::rectangle(frame, cell, cv::Scalar(55, 62, 70), 1);
    }
  pictures::draw_spot(frame, "INVENTORY_GOLD_BTN#2");
  pictures::draw_spot(frame, "INVENTORY_NO_GOLD");
  if (v.inventory_gold > 0) {
    const cv::Rect field = L::spot("INVENTORY_NO_GOLD").rect;
    p.text(frame, std::to_string(v.inventory_gold), field, 16, kit::kGold, forge::Font::sans_bold);
  }
}

}  // namespace

cv::Rect save_and_exit_rect() { return L::spot("SAVE_AND_EXIT_NO_HIGHLIGHT").rect; }

void draw_in_game(cv::Mat& frame, const InGameView& v, std::uint64_t seed, cv::Point cursor) {
  cached("ground:" + v.area, seed, make_ground).copyTo(frame);
  if (v.corpse) pictures::draw_spot(frame, "CORPSE_SORC", v.corpse_key);
  draw_hud(frame, v, seed);
  if (v.left != LeftPanelKind::none) draw_left_panel(frame, v, seed);
  if (v.skill_tree_open) draw_skill_tree(frame, seed);
  if (v.inventory_open) draw_right_panel(frame, v, seed);
  for (const auto& s : v.extras) pictures::draw_spot(frame, s);
  draw_chat(frame, v, seed);
  draw_experience_bar(frame, v, seed, cursor);
  if (v.dead) {
    pictures::draw_spot(frame, "YOU_HAVE_DIED");
    Painter& p = painter(seed, "sim:death");
    p.text(frame, "Press ESC to continue", cv::Rect(480, 280, 320, 30), 16, kit::kGrey, forge::Font::sans);
  }
  if (v.game_menu) {
    dim(frame, 0.35);
    const cv::Rect entry = save_and_exit_rect();
    pictures::draw(frame, entry.contains(cursor) ? "SAVE_AND_EXIT_HIGHLIGHT" : "SAVE_AND_EXIT_NO_HIGHLIGHT", entry.tl());
    Painter& p = painter(seed, "sim:menu");
    p.text(frame, "OPTIONS", cv::Rect(460, 240, 360, 40), 26, kit::kGrey, forge::Font::serif_bold);
    p.text(frame, "RETURN TO GAME", cv::Rect(460, 360, 360, 40), 26, kit::kGrey, forge::Font::serif_bold);
  }
}

void draw_black_with(cv::Mat& frame, const std::vector<std::string>& spots) {
  frame.setTo(cv::Scalar(0, 0, 0));
  for (const auto& s : spots) pictures::draw_spot(frame, s);
}

}  // namespace grindle::sim
