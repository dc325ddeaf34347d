// Every screen object is found on the simulated screen that shows it, and no object is found on
// a screen that does not show it: one table of simulated screens with the exact list of objects
// each one shows.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <set>

#include <opencv2/imgproc.hpp>

#include "forged_workdir.h"
#include "screen/ui_manager.h"
#include "sim/core/realism.h"
#include "sim/forge/forge.h"
#include "sim/forge/layout.h"
#include "screen/screen.h"
#include "sim/screens/hero_selection.h"
#include "sim/screens/ingame_view.h"
#include "sim/testing/session.h"

namespace ui = grindle::ui_manager;
namespace so = grindle::ui_manager::ScreenObjects;
using grindle::sim::InGameView;
using grindle::sim::LeftPanelKind;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ForgedWorkdir);

// As a capture shows it: the simulated game's default realism (blur, brightness jitter, noise),
// a different frame number for each screen.
cv::Mat like_a_capture(cv::Mat frame, int n) {
  grindle::sim::apply_realism(frame, grindle::sim::Realism{}, 1, static_cast<std::uint64_t>(n));
  return frame;
}

cv::Mat in_game(const std::function<void(InGameView&)>& setup, cv::Point cursor = {-1, -1}) {
  InGameView v;
  setup(v);
  cv::Mat f(720, 1280, CV_8UC3);
  grindle::sim::draw_in_game(f, v, 1, cursor);
  return f;
}

cv::Mat black_with(std::vector<std::string> spots) {
  cv::Mat f(720, 1280, CV_8UC3);
  grindle::sim::draw_black_with(f, spots);
  return f;
}

// A capture of the simulated game itself on one of its screens (realism applied by the game),
// after `setup` changed the hero-selection state.
cv::Mat captured(const std::string& screen, const std::function<void(grindle::sim::HeroSelectionState&)>& setup = {}) {
  grindle::sim::testing::Session s({.screen = screen});
  if (setup) {
    s.game().with_state([&](grindle::sim::State& st) {
      setup(st.get<grindle::sim::HeroSelectionState>());
      return 0;
    });
  }
  return grindle::screen::grab(true).clone();
}

struct Case {
  const char* screen;
  std::function<cv::Mat()> draw;
  std::set<std::string> visible;
  bool from_the_game = false;  // a capture of the running simulated game: already like a capture
};

// What a town screen with the HUD always shows.
const std::set<std::string> kHud{"InGame", "MercIcon", "TownPortalSkill", "BeltExpandable", "ChatIcon"};
std::set<std::string> hud_and(std::initializer_list<std::string> more) {
  std::set<std::string> s = kHud;
  s.insert(more);
  return s;
}

// An open left panel covers the mercenary's portrait.
std::set<std::string> left_panel_and(std::initializer_list<std::string> more) {
  std::set<std::string> s = hud_and(more);
  s.erase("MercIcon");
  return s;
}

std::vector<Case> cases() {
  return {
      {"town", [] { return in_game([](InGameView&) {}); }, kHud},
      {"town without merc, belt open, no skill",
       [] {
         return in_game([](InGameView& v) {
           v.merc_alive = false;
           v.belt_expandable = false;
           v.right_skill = "";
         });
       },
       {"InGame", "ChatIcon"}},
      {"town with corpse, repair warning, quest button",
       [] {
         return in_game([](InGameView& v) {
           v.corpse = true;
           v.repair_warning = true;
           v.quest_skill_button = true;
         });
       },
       hud_and({"Corpse", "NeedRepair", "QuestSkillBtn"})},
      {"town portal skill greyed", [] { return in_game([](InGameView& v) { v.right_skill = "TP_INACTIVE"; }); }, kHud},
      {"merc of act 5", [] { return in_game([](InGameView& v) { v.merc_key = "MERC_A5"; }); }, kHud},
      {"waypoint panel", [] { return in_game([](InGameView& v) { v.left = LeftPanelKind::waypoint; v.waypoint_act = 3; }); },
       left_panel_and({"WaypointLabel", "WaypointTabs", "LeftPanel"})},
      {"stash and inventory",
       [] {
         return in_game([](InGameView& v) {
           v.left = LeftPanelKind::stash;
           v.inventory_open = true;
         });
       },
       left_panel_and({"CubeInventory", "LeftPanel", "RightPanel", "GoldBtnInventory", "GoldBtnStash", "GoldNone",
                "EmptyStashSlot", "TabIndicator", "DepositBtn", "InventoryBackground", "WeaponTabs"})},
      {"cube open", [] { return in_game([](InGameView& v) { v.left = LeftPanelKind::cube; }); },
       left_panel_and({"CubeInventory", "CubeOpened", "LeftPanel", "GoldBtnStash", "EmptyStashSlot", "TabIndicator",
                "DepositBtn"})},
      {"vendor and inventory with gold",
       [] {
         return in_game([](InGameView& v) {
           v.left = LeftPanelKind::vendor;
           v.inventory_open = true;
           v.inventory_gold = 123456;
           v.weapon_set = 2;
         });
       },
       left_panel_and({"LeftPanel", "RightPanel", "GoldBtnInventory", "GoldBtnVendor", "RepairBtn", "InventoryBackground",
                "WeaponTabs"})},
      {"game menu", [] { return in_game([](InGameView& v) { v.game_menu = true; }); }, hud_and({"SaveAndExit"})},
      {"game menu, save and exit hovered",
       [] { return in_game([](InGameView& v) { v.game_menu = true; }, {640, 320}); }, hud_and({"SaveAndExit"})},
      {"death", [] { return in_game([](InGameView& v) { v.dead = true; }); }, hud_and({"YouHaveDied"})},
      {"world objects",
       [] { return in_game([](InGameView& v) { v.extras = {"SHRINE", "BLUE_PORTAL#2"}; }); },
       hud_and({"ShrineArea", "TownPortal", "TownPortalReduced"})},
      {"town portal far from the centre", [] { return in_game([](InGameView& v) { v.extras = {"BLUE_PORTAL"}; }); },
       hud_and({"TownPortal"})},
      {"npc menu and dialogue",
       [] { return in_game([](InGameView& v) { v.extras = {"TALK", "CANCEL", "NPC_DIALOGUE"}; }); },
       hud_and({"NPCMenu", "NPCDialogue"})},
      {"chat: pickup answer", [] { return in_game([](InGameView& v) { v.extras = {"ITEM_PICKUP_ENABLED"}; }); },
       hud_and({"ItemPickupText"})},
      {"chat: pickup disabled", [] { return in_game([](InGameView& v) { v.extras = {"ITEM_PICKUP_DISABLED"}; }); },
       hud_and({"ItemPickupText"})},
      {"chat: inventory full", [] { return in_game([](InGameView& v) { v.extras = {"INVENTORY_FULL_MSG_0"}; }); },
       hud_and({"Overburdened"})},
      {"messages and tooltip",
       [] {
         return in_game([](InGameView& v) {
           v.inventory_open = true;
           v.extras = {"UNIDENTIFIED", "INV_KEY", "NOT_ENOUGH_GOLD", "BIND_SKILL"};
         });
       },
       hud_and({"RightPanel", "GoldBtnInventory", "GoldNone", "InventoryBackground", "WeaponTabs", "Unidentified",
                "Key", "NotEnoughGold", "SkillsExpanded"})},
      {"loading", [] { return black_with({"LOADING"}); }, {"Loading"}},
      {"creating game", [] { return black_with({"CREATING_GAME"}); }, {"Loading"}},
      {"black", [] { return black_with({}); }, {}},
      {"hero selection", [] { return captured(grindle::sim::kHeroSelectionScreen); },
       {"PlayBtn", "MainMenu", "OnlineStatus", "SelectedCharacter"}, true},
      {"hero selection, online tab without heroes",
       [] {
         return captured(grindle::sim::kHeroSelectionScreen, [](grindle::sim::HeroSelectionState& h) {
           h.online_tab = true;
           h.online_heroes.clear();
         });
       },
       {"PlayBtn", "MainMenu", "OnlineStatus"}, true},
      {"server error dialog over hero selection",
       [] {
         return captured(grindle::sim::kHeroSelectionScreen,
                         [](grindle::sim::HeroSelectionState& h) { h.server_dialog = true; });
       },
       {"PlayBtn", "MainMenu", "OnlineStatus", "SelectedCharacter", "ServerError"}, true},
      {"loading screen of the game", [] { return captured("loading"); }, {"Loading"}, true},
  };
}

}  // namespace

TEST(Catalogue, EachScreenShowsExactlyItsObjects) {
  // The screens are independent: look at them on several threads (searches share only the
  // read-only store), then compare in order.
  const std::vector<Case> all = cases();
  std::vector<std::future<std::vector<std::string>>> seen;
  const cv::Mat warm = like_a_capture(all.front().draw(), 0);
  ui::list_visible_objects(warm);  // loads the store and the configuration once
  // Every frame is drawn before any search starts: the screens taken from the simulated game
  // install and remove a platform back end, which a search still running would see go.
  std::vector<cv::Mat> frames;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const cv::Mat drawn = all[i].draw();
    frames.push_back(all[i].from_the_game ? drawn : like_a_capture(drawn, static_cast<int>(i)));
  }
  for (const cv::Mat& frame : frames) {
    seen.push_back(std::async(std::launch::async, [frame] { return ui::list_visible_objects(frame); }));
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto names = seen[i].get();
    const std::set<std::string> got(names.begin(), names.end());
    EXPECT_EQ(got, all[i].visible) << "screen: " << all[i].screen;
    // Listed in catalogue order.
    std::vector<std::string> in_order;
    for (const auto* o : so::all())
      if (got.count(o->name)) in_order.emplace_back(o->name);
    EXPECT_EQ(names, in_order) << "screen: " << all[i].screen;
  }
}

TEST(Catalogue, EveryEntryIsShownBySomeScreen) {
  std::set<std::string> shown;
  for (const Case& c : cases()) shown.insert(c.visible.begin(), c.visible.end());
  for (const auto* o : so::all()) {
    EXPECT_TRUE(shown.count(o->name)) << o->name;
  }
  EXPECT_EQ(so::all().size(), 43u);
}

TEST(Catalogue, EveryKeyHasAForgedPicture) {
  const auto& table = grindle::forge::all_keys();
  for (const auto* o : so::all())
    for (const auto& k : o->ref) EXPECT_TRUE(table.contains(k)) << o->name << ": " << k;
}


// Where a screen object lists variants, the variant on the screen is the one found. (Not for a
// purely dimmed variant such as GAMEBAR_ANCHOR_DARK: scaling every pixel leaves the normalised
// correlation unchanged, so either key may win; callers only ask whether the object shows.)
TEST(Catalogue, TheVariantOnTheScreenIsTheOneFound) {
  struct Row {
    const ui::ScreenObject* object;
    std::function<cv::Mat()> draw;
    const char* expected;
  };
  const std::vector<Row> rows{
      {&so::TownPortalSkill, [] { return in_game([](InGameView&) {}); }, "TP_ACTIVE"},
      {&so::TownPortalSkill, [] { return in_game([](InGameView& v) { v.right_skill = "TP_INACTIVE"; }); }, "TP_INACTIVE"},
      {&so::WeaponTabs, [] { return in_game([](InGameView& v) { v.inventory_open = true; }); }, "WEAPON_TAB_1_ACTIVE"},
      {&so::WeaponTabs, [] { return in_game([](InGameView& v) { v.inventory_open = true; v.weapon_set = 2; }); },
       "WEAPON_TAB_2_ACTIVE"},
      {&so::WaypointTabs, [] { return in_game([](InGameView& v) { v.left = LeftPanelKind::waypoint; v.waypoint_act = 1; }); },
       "WP_A1_ACTIVE"},
      {&so::WaypointTabs, [] { return in_game([](InGameView& v) { v.left = LeftPanelKind::waypoint; v.waypoint_act = 4; }); },
       "WP_A4_ACTIVE"},
      {&so::MercIcon, [] { return in_game([](InGameView& v) { v.merc_key = "MERC_A3"; }); }, "MERC_A3"},
      {&so::MercIcon, [] { return in_game([](InGameView& v) { v.merc_key = "MERC_A1"; }); }, "MERC_A1"},
      {&so::Corpse, [] { return in_game([](InGameView& v) { v.corpse = true; v.corpse_key = "CORPSE_NEC"; }); }, "CORPSE_NEC"},
      {&so::ItemPickupText, [] { return in_game([](InGameView& v) { v.extras = {"ITEM_PICKUP_DISABLED"}; }); },
       "ITEM_PICKUP_DISABLED"},
      {&so::PlayBtn, [] { return black_with({"PLAY_BTN"}); }, "PLAY_BTN"},
      {&so::OnlineStatus, [] { return black_with({"CHARACTER_STATE_ONLINE"}); }, "CHARACTER_STATE_ONLINE"},
      {&so::SaveAndExit, [] { return in_game([](InGameView& v) { v.game_menu = true; }); }, "SAVE_AND_EXIT_NO_HIGHLIGHT"},
  };
  int n = 0;
  for (const Row& r : rows) {
    const auto m = ui::detect_screen_object(*r.object, like_a_capture(r.draw(), 100 + n++));
    EXPECT_TRUE(m.valid) << r.object->name << " " << r.expected;
    EXPECT_EQ(m.name.value_or("-"), r.expected) << r.object->name;
  }
}

// The greyed Play button and the offline tab are drawn where the lit ones are.
TEST(Catalogue, GreyedAndOfflineVariantsAreTold) {
  cv::Mat grey_play(720, 1280, CV_8UC3, cv::Scalar(0, 0, 0));
  grindle::sim::pictures::draw_spot(grey_play, "PLAY_BTN", "PLAY_BTN_GRAY");
  grindle::sim::pictures::draw_spot(grey_play, "CHARACTER_STATE_ONLINE", "CHARACTER_STATE_OFFLINE");
  const cv::Mat f = like_a_capture(grey_play, 7);
  EXPECT_EQ(ui::detect_screen_object(so::PlayBtn, f).name.value_or("-"), "PLAY_BTN_GRAY");
  EXPECT_EQ(ui::detect_screen_object(so::OnlineStatus, f).name.value_or("-"), "CHARACTER_STATE_OFFLINE");
}

// Keys of one object that tell callers different things are forged apart: drawn where the game
// shows it, each key scores below the object's threshold for every other key of the object.
// Keys the game itself draws alike (a lit and a greyed button, two chat answers that differ in
// one word) may pass that threshold for each other; best match still returns the drawn one.
TEST(Catalogue, KeysThatMeanDifferentThingsDoNotPassForEachOther) {
  namespace L = grindle::forge::layout;
  struct Row {
    const ui::ScreenObject* object;
    bool alike;
  };
  const std::vector<Row> rows{{&so::WaypointTabs, false}, {&so::MercIcon, false},     {&so::OnlineStatus, false},
                              {&so::TownPortalSkill, false}, {&so::WeaponTabs, false}, {&so::Corpse, false},
                              {&so::Loading, false},      {&so::Overburdened, false}, {&so::ShrineArea, false},
                              {&so::NPCMenu, false},      {&so::ItemPickupText, true}, {&so::PlayBtn, true}};
  int n = 0;
  for (const Row& r : rows) {
    const ui::ScreenObject& o = *r.object;
    std::string anchor;  // where the keys without a place of their own are drawn
    for (const auto& k : o.ref)
      if (L::spots().count(k)) {
        anchor = k;
        break;
      }
    ASSERT_FALSE(anchor.empty()) << o.name;
    for (const auto& drawn : o.ref) {
      cv::Mat f = in_game([](InGameView&) {});
      grindle::sim::pictures::draw(f, drawn, L::spot(L::spots().count(drawn) ? drawn : anchor).rect.tl());
      f = like_a_capture(f, 200 + n++);
      grindle::template_finder::SearchParams p = ui::search_params(o);
      if (r.alike) {
        p.best_match = true;
        EXPECT_EQ(grindle::template_finder::search(o.as_ref(), f, p).name.value_or("-"), drawn) << o.name;
        continue;
      }
      p.threshold = -1;  // every score
      for (const auto& other : o.ref) {
        const double score = grindle::template_finder::search(other, f, p).score;
        if (other == drawn) {
          EXPECT_GE(score, o.threshold) << o.name << ": " << drawn;
        } else {
          EXPECT_LT(score, o.threshold) << o.name << ": " << other << " on " << drawn;
        }
      }
    }
  }
}
