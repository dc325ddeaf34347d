// Pictures of the in-game screen objects: HUD, panels, messages, world objects.
#include <array>

#include "sim/forge/keys_common.h"

namespace grindle::forge {

using namespace kit;

void add_keys_screen_objects(KeyTable& t) {
  const Folder T = Folder::templates;

  // HUD
  t.add("GAMEBAR_ANCHOR", T, [](Painter& p) {
    cv::Mat img = p.emblem({40, 30}, 18, kBronze * 0.6);
    const std::vector<cv::Point> diamond{{20, 3}, {36, 15}, {20, 27}, {4, 15}};
    cv::polylines(img, diamond, true, cv::Scalar(120, 200, 230), 2, cv::LINE_AA);
    return img;
  });
  t.derive("GAMEBAR_ANCHOR_DARK", T, "GAMEBAR_ANCHOR", [](const cv::Mat& b) { return darken(b, 0.35); });
  t.add("BELT_EXPANDABLE", T, [](Painter& p) {
    cv::Mat img = p.button({18, 14}, "", cv::Scalar(40, 70, 90), kGold);
    const std::vector<cv::Point> arrow{{9, 3}, {14, 10}, {4, 10}};
    cv::fillConvexPoly(img, arrow, cv::Scalar(120, 210, 240), cv::LINE_AA);
    return img;
  });
  t.add("QUEST_SKILL_BTN", T, [](Painter& p) {
    cv::Mat img = p.button({28, 28}, "", cv::Scalar(30, 40, 140), kGold);
    cv::line(img, {14, 6}, {14, 21}, kGold, 4);
    cv::line(img, {6, 14}, {21, 14}, kGold, 4);
    return img;
  });
  t.add("CHAT_ICON", T, [](Painter& p) {
    cv::Mat img = p.texture({24, 20}, cv::Scalar(30, 30, 30), 4, 6);
    cv::ellipse(img, {12, 8}, {9, 6}, 0, 0, 360, kWhite, cv::FILLED, cv::LINE_AA);
    const std::vector<cv::Point> tail{{6, 11}, {10, 13}, {4, 18}};
    cv::fillConvexPoly(img, tail, kWhite, cv::LINE_AA);
    cv::line(img, {7, 8}, {17, 8}, cv::Scalar(60, 60, 60), 1);
    return img;
  });
  t.add("TP_ACTIVE", T, [](Painter& p) {
    cv::Mat img = icon(p, {44, 44}, 105);
    cv::ellipse(img, {22, 22}, {10, 16}, 0, 0, 360, cv::Scalar(250, 180, 90), 3, cv::LINE_AA);
    return img;
  });
  t.derive("TP_INACTIVE", T, "TP_ACTIVE", [](const cv::Mat& b) { return greyed(b); });
  const std::array<std::pair<const char*, int>, 4> mercs{{{"MERC_A1", 100}, {"MERC_A2", 18}, {"MERC_A3", 140}, {"MERC_A5", 0}}};
  for (const auto& [key, hue] : mercs) {
    const int h = hue;
    t.add(key, T, [h](Painter& p) {
      cv::Mat img = icon(p, {36, 46}, h);
      cv::circle(img, {18, 17}, 8, cv::Scalar(120, 160, 200), cv::FILLED, cv::LINE_AA);  // the face
      return img;
    });
  }
  t.add("REPAIR_NEEDED", T, [](Painter& p) {
    cv::Mat img = icon(p, {32, 32}, 8);
    cv::rectangle(img, {8, 10}, {24, 18}, cv::Scalar(30, 80, 240), cv::FILLED);
    cv::rectangle(img, {13, 18}, {19, 27}, cv::Scalar(30, 80, 240), cv::FILLED);
    return img;
  });
  t.add("ITEM_PICKUP_ENABLED", T, [](Painter& p) {
    return p.text_line({260, 20}, "Item pickup: Enabled", kWhite, kBlack, Font::sans_bold, 15);
  });
  t.add("ITEM_PICKUP_DISABLED", T, [](Painter& p) {
    return p.text_line({260, 20}, "Item pickup: Disabled", kWhite, kBlack, Font::sans_bold, 15);
  });
  t.add("INVENTORY_FULL_MSG_0", T, [](Painter& p) {
    return p.text_line({260, 20}, "I have no room for that.", kWhite, kBlack, Font::sans_bold, 19);
  });
  t.add("INVENTORY_FULL_MSG_1", T, [](Painter& p) {
    return p.text_line({260, 20}, "Not enough room. Drop it!", kWhite, kBlack, Font::sans_bold, 19);
  });

  // Panels
  t.add("LABEL_WAYPOINT", T, [](Painter& p) {
    return p.text_line({120, 24}, "Waypoint", kGold, kPanel, Font::serif_bold, 19);
  });
  t.add("CLOSE_PANEL", T, [](Painter& p) {
    cv::Mat img = p.button({28, 28}, "", cv::Scalar(30, 30, 120), kWhite);
    cv::line(img, {8, 8}, {19, 19}, kWhite, 3, cv::LINE_AA);
    cv::line(img, {19, 8}, {8, 19}, kWhite, 3, cv::LINE_AA);
    return img;
  });
  t.add("CLOSE_PANEL_2", T, [](Painter& p) {
    cv::Mat img = p.button({28, 28}, "", cv::Scalar(60, 60, 70), kWhite);
    cv::circle(img, {14, 14}, 10, cv::Scalar(30, 30, 150), cv::FILLED, cv::LINE_AA);
    cv::line(img, {9, 9}, {18, 18}, kWhite, 2, cv::LINE_AA);
    cv::line(img, {18, 9}, {9, 18}, kWhite, 2, cv::LINE_AA);
    return img;
  });
  // The waypoint panel's row of act tabs with one tab lit: the lit tab alone would differ from the
  // other acts' lit tabs only in its caption, so each picture is the whole row.
  for (int a = 1; a <= 5; ++a) {
    t.add("WP_A" + std::to_string(a) + "_ACTIVE", T, [a](Painter& p) { return waypoint_tab_row(p, a); });
  }
  t.add("HORADRIC_CUBE", T, [](Painter& p) {
    cv::Mat img = icon(p, {72, 108}, 15);
    cv::rectangle(img, {12, 30}, {60, 80}, cv::Scalar(60, 110, 160), 3);
    cv::line(img, {12, 30}, {26, 18}, cv::Scalar(60, 110, 160), 3);
    cv::line(img, {60, 30}, {72, 18}, cv::Scalar(60, 110, 160), 3);
    return img;
  });
  t.add("CUBE_TRANSMUTE_BTN", T, [](Painter& p) {
    return p.button({110, 30}, "Transmute", cv::Scalar(35, 45, 60), kGold, Font::sans_bold, 15);
  });
  t.add("STASH_EMPTY_SLOT", T, [](Painter& p) {
    cv::Mat img = p.texture({34, 34}, cv::Scalar(26, 30, 34), 12, 6);
    cv::rectangle(img, {0, 0}, {33, 33}, cv::Scalar(80, 92, 104), 2);
    cv::rectangle(img, {4, 4}, {29, 29}, cv::Scalar(6, 6, 8), 2);
    return img;
  });
  t.add("TAB_INDICATOR", T, [](Painter& p) {
    cv::Mat img = p.texture({60, 8}, cv::Scalar(60, 160, 210), 25, 4);
    for (int x = 4; x < 60; x += 10) cv::line(img, {x, 0}, {x + 4, 7}, cv::Scalar(20, 40, 60), 2);
    return img;
  });
  t.add("DEPOSIT_BTN", T, [](Painter& p) {
    return p.button({70, 24}, "Deposit", cv::Scalar(35, 45, 60), kGold, Font::sans_bold, 13);
  });
  t.derive("DEPOSIT_BTN_BRIGHT", T, "DEPOSIT_BTN", [](const cv::Mat& b) { return brighten(b, 1.4); });
  t.add("INVENTORY_GOLD_BTN", T, [](Painter& p) {
    cv::Mat img = p.button({30, 24}, "", cv::Scalar(30, 40, 50), kGold);
    for (int i = 0; i < 3; ++i) cv::circle(img, {9 + i * 6, 15 - i * 3}, 5, cv::Scalar(40, 180, 230), cv::FILLED);
    return img;
  });
  t.add("INVENTORY_NO_GOLD", T, [](Painter& p) {
    cv::Mat img = p.texture({100, 20}, cv::Scalar(14, 16, 18), 8, 8);
    cv::rectangle(img, {0, 0}, {99, 19}, cv::Scalar(70, 110, 140), 2);
    cv::rectangle(img, {3, 3}, {96, 16}, cv::Scalar(36, 52, 64), 1);
    return img;
  });
  t.add("INVENTORY_BG_PATTERN", T, [](Painter& p) {
    cv::Mat img = p.texture({40, 40}, cv::Scalar(26, 30, 34), 10, 6);
    for (int k = 0; k < 40; k += 10) {
      cv::line(img, {k, 0}, {0, k}, cv::Scalar(55, 66, 76), 2);
      cv::line(img, {39, k}, {k, 39}, cv::Scalar(55, 66, 76), 2);
    }
    return img;
  });
  t.add("WEAPON_TAB_1_ACTIVE", T, [](Painter& p) { return tab_pair(p, {80, 22}, "I", "II", 0); });
  t.add("WEAPON_TAB_2_ACTIVE", T, [](Painter& p) { return tab_pair(p, {80, 22}, "I", "II", 1); });
  t.add("BIND_SKILL", T, [](Painter& p) {
    return p.button({140, 22}, "Bind skill", cv::Scalar(40, 30, 25), kWhite, Font::sans_bold, 15);
  });
  t.add("NOT_ENOUGH_GOLD", T, [](Painter& p) {
    return p.text_line({270, 22}, "You do not have enough gold", kRed, kBlack, Font::sans_bold, 16);
  });

  // Messages and the game menu
  t.add("SAVE_AND_EXIT_NO_HIGHLIGHT", T, [](Painter& p) {
    return p.text_line({360, 40}, "SAVE AND EXIT GAME", kGrey, kBlack, Font::serif_bold, 26);
  });
  t.add("SAVE_AND_EXIT_HIGHLIGHT", T, [](Painter& p) {
    cv::Mat img = p.text_line({360, 40}, "SAVE AND EXIT GAME", kGold, cv::Scalar(20, 30, 40), Font::serif_bold, 26);
    cv::rectangle(img, {1, 1}, {358, 38}, cv::Scalar(40, 110, 150), 1);
    return img;
  });
  t.add("YOU_HAVE_DIED", T, [](Painter& p) {
    return p.text_line({320, 50}, "You have died", kRed, kBlack, Font::serif_bold, 36);
  });

  // World objects (cut-outs with transparent surroundings)
  t.add("SHRINE", T, [](Painter& p) { return p.sprite({50, 64}, 30); });
  t.add("HIDDEN_STASH", T, [](Painter& p) { return p.sprite({50, 64}, 75); });
  t.add("SKULL_PILE", T, [](Painter& p) { return p.sprite({50, 40}, 160); });
  t.add("BLUE_PORTAL", T, [](Painter& p) {
    cv::Mat img = p.sprite({44, 70}, 105);
    for (int r = 0; r < 4; ++r) {
      cv::ellipse(img, {22, 35}, {18 - r * 4, 32 - r * 7}, 0, 0, 360, cv::Scalar(255, 170 - r * 20, 60, 255), 2,
                  cv::LINE_AA);
    }
    return img;
  });
  const std::array<std::pair<const char*, int>, 9> corpses{{{"CORPSE", 10},
                                                             {"CORPSE_2", 170},
                                                             {"CORPSE_BARB", 20},
                                                             {"CORPSE_DRU", 50},
                                                             {"CORPSE_NEC", 80},
                                                             {"CORPSE_PAL", 120},
                                                             {"CORPSE_SIN", 140},
                                                             {"CORPSE_SORC", 160},
                                                             {"CORPSE_ZON", 35}}};
  for (const auto& [key, hue] : corpses) {
    const int h = hue;
    t.add(key, T, [h](Painter& p) { return p.sprite({80, 40}, h); });
  }

  // NPC menus and dialogue
  t.add("TALK", Folder::npc, [](Painter& p) { return p.text_line({80, 22}, "Talk", kWhite, kBlack, Font::sans_bold, 18); });
  t.add("CANCEL", Folder::npc, [](Painter& p) { return p.text_line({90, 22}, "Cancel", kWhite, kBlack, Font::sans_bold, 18); });
  t.add("NPC_DIALOGUE", Folder::npc, [](Painter& p) {
    cv::Mat img = p.emblem({300, 30}, 22, cv::Scalar(20, 26, 32));
    cv::rectangle(img, {0, 0}, {299, 29}, cv::Scalar(60, 120, 160), 2);
    return img;
  });

  // Vendor and items
  t.add("VENDOR_GOLD", Folder::shop, [](Painter& p) {
    cv::Mat img = p.button({30, 24}, "", cv::Scalar(60, 30, 30), kGold);
    cv::rectangle(img, {7, 6}, {22, 17}, cv::Scalar(30, 200, 240), cv::FILLED);
    cv::line(img, {7, 12}, {22, 12}, cv::Scalar(20, 60, 90), 2);
    return img;
  });
  t.add("REPAIR_BTN", Folder::shop, [](Painter& p) {
    cv::Mat img = p.button({36, 36}, "", cv::Scalar(35, 45, 60), kGold);
    cv::line(img, {9, 27}, {24, 12}, cv::Scalar(150, 160, 170), 4, cv::LINE_AA);
    cv::rectangle(img, {20, 7}, {29, 15}, cv::Scalar(180, 190, 200), cv::FILLED);
    return img;
  });
  t.add("UNIDENTIFIED", Folder::item_properties, [](Painter& p) {
    return p.text_line({130, 20}, "Unidentified", kRed, kBlack, Font::sans_bold, 17);
  });
  t.add("INV_KEY", Folder::item_properties, [](Painter& p) {
    cv::Mat img = p.texture({34, 34}, cv::Scalar(22, 26, 30), 8, 6);
    cv::circle(img, {11, 11}, 6, cv::Scalar(60, 170, 210), 3, cv::LINE_AA);
    cv::line(img, {15, 15}, {28, 28}, cv::Scalar(60, 170, 210), 3, cv::LINE_AA);
    cv::line(img, {24, 24}, {20, 28}, cv::Scalar(60, 170, 210), 2, cv::LINE_AA);
    return img;
  });
}

}  // namespace grindle::forge
