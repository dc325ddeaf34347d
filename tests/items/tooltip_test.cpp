// Item tooltips: the text parse as a table of tooltip texts, the stat-line reading, and the box
// found, cut and read on frames of the simulated game (and not found where the game shows none).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "items/stat_lines.h"
#include "items/tooltip.h"
#include "items_workdir.h"
#include "sim/items/item_draw.h"
#include "sim/items/item_generator.h"
#include "sim/items/items_state.h"
#include "sim/screens/ingame_view.h"
#include "sim/testing/session.h"

namespace si = grindle::sim::items;
namespace d = grindle::d2r_image;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ItemsWorkdir);

struct ParseCase {
  const char* what;
  std::string quality, text;
  // expected
  std::string name, out_quality, base;
  std::optional<std::string> item;  // Item's DisplayName (nullopt: no item)
  bool identified = true, ethereal = false;
  std::map<std::string, int> stats;  // these keys with these values (others may be present)
  std::string text_out = "";         // expected Text when set
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class ParseItem : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseItem, Resolves) {
  const ParseCase& c = GetParam();
  const auto r = d::parse_item(c.quality, c.text);
  ASSERT_TRUE(r.item) << c.what << ": " << r.error;
  const auto& h = *r.item;
  EXPECT_EQ(h.Name, c.name) << c.what;
  EXPECT_EQ(h.Quality, c.out_quality) << c.what;
  EXPECT_EQ(h.BaseItem.display_name, c.base) << c.what;
  EXPECT_EQ(h.Item ? std::optional<std::string>(h.Item->display_name) : std::nullopt, c.item) << c.what;
  EXPECT_EQ(h.NTIPAliasFlag.at("0x10"), c.identified) << c.what;
  EXPECT_EQ(h.NTIPAliasFlag.at("0x400000"), c.ethereal) << c.what;
  EXPECT_EQ(h.NTIPAliasFlag.at("0x4000000"), c.out_quality == "runeword") << c.what;
  EXPECT_EQ(h.NTIPAliasQuality, d::ntip_alias_quality(c.out_quality).value()) << c.what;
  EXPECT_EQ(h.NTIPAliasClassID, h.BaseItem.ntip_alias_class_id) << c.what;
  EXPECT_FALSE(h.NTIPAliasType.empty()) << c.what;
  for (const auto& [k, v] : c.stats) {
    auto it = h.NTIPAliasStat.find(k);
    ASSERT_NE(it, h.NTIPAliasStat.end()) << c.what << ": no stat " << k;
    EXPECT_EQ(it->second, v) << c.what << ": stat " << k;
  }
  if (!c.identified) {
    EXPECT_TRUE(h.NTIPAliasStat.empty()) << c.what;
  }
  if (!c.text_out.empty()) {
    EXPECT_EQ(h.Text, c.text_out) << c.what;
  }
  // The rule-facing record: the twelve fields in order.
  const auto dict = h.as_dict();
  std::vector<std::string> keys;
  for (const auto& [k, v] : dict.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Name", "Quality", "Text", "BaseItem", "Item", "NTIPAliasIdName",
                                            "NTIPAliasType", "NTIPAliasClassID", "NTIPAliasClass", "NTIPAliasQuality",
                                            "NTIPAliasStat", "NTIPAliasFlag"}));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseItem,
    ::testing::Values(
        ParseCase{"identified rare", "rare", "GRIM HOLD\nGRAND CHARM\n+10 TO LIFE\n+5 TO STRENGTH\nFIRE RESIST +12%",
                  "GRIM HOLD", "rare", "Grand Charm", std::nullopt, true, false,
                  {{"6", 10}, {"7", 10}, {"0", 5}, {"39", 12}}},
        ParseCase{"unidentified unique on a base with one unique", "unique", "SHAKO\nDEFENSE: 98\nUNIDENTIFIED",
                  "Harlequin Crest", "unique", "Shako", "Harlequin Crest", false},
        ParseCase{"runeword in a gold first line", "unique", "SPIRIT\nCRYSTAL SWORD\n+2 TO ALL SKILLS\nSOCKETED (4)",
                  "SPIRIT", "runeword", "Crystal Sword", "SPIRIT", true, false, {{"127", 2}, {"194", 4}}},
        ParseCase{"enemy resistance turned positive", "rare",
                  "STORM FANG\nAMULET\n-15% TO ENEMY FIRE RESISTANCE", "STORM FANG", "rare", "Amulet", std::nullopt,
                  true, false, {{"333", 15}}},
        ParseCase{"skill tab with its class", "magic", "CAP OF THE APPRENTICE\n+2 TO FIRE SKILLS (SORCERESS ONLY)",
                  "CAP OF THE APPRENTICE", "magic", "Cap", std::nullopt, true, false, {{"188,3", 2}, {"188", 2}}},
        ParseCase{"chance to cast keeps the skill id under the plain key", "rare",
                  "BEAST SHELL\nCAP\n10% CHANCE TO CAST LEVEL 3 FROST NOVA WHEN STRUCK", "BEAST SHELL", "rare", "Cap",
                  std::nullopt, true, false, {{"201,44", 10}, {"201", 44}}},
        ParseCase{"vendor price lines dropped", "normal", "CAP\nDEFENSE: 3\nSELL VALUE: 35\nCOST: 120", "Cap",
                  "normal", "Cap", "Cap", true, false, {{"31", 3}}, "CAP|DEFENSE: 3"},
        ParseCase{"white superior stays normal", "normal", "SUPERIOR CAP\nDEFENSE: 5", "Cap", "normal", "Cap", "Cap"},
        ParseCase{"grey superior", "superior", "SUPERIOR CAP\nDEFENSE: 5\nSOCKETED (2)", "Cap", "superior", "Cap",
                  "Cap", true, false, {{"194", 2}}},
        ParseCase{"low quality prefix", "normal", "CRUDE CAP\nDEFENSE: 2", "Cap", "lowquality", "Cap", "Cap"},
        ParseCase{"ethereal and socketed", "gray", "CRYSTAL SWORD\nETHEREAL (CANNOT BE REPAIRED), SOCKETED (3)",
                  "Crystal Sword", "gray", "Crystal Sword", "Crystal Sword", true, true, {{"194", 3}}},
        ParseCase{"identified magic", "magic", "JAGGED SHORT SWORD OF THE FOX\n+10 TO LIFE",
                  "JAGGED SHORT SWORD OF THE FOX", "magic", "Short Sword", std::nullopt, true, false, {{"7", 10}}},
        ParseCase{"unidentified magic", "magic", "SHORT SWORD\nUNIDENTIFIED", "Short Sword", "magic", "Short Sword",
                  std::nullopt, false},
        ParseCase{"orange rune", "crafted", "EL RUNE\nCAN BE INSERTED INTO SOCKETED ITEMS", "El Rune", "rune",
                  "El Rune", "El Rune"},
        ParseCase{"crafted item named above its base", "crafted", "DOOM SHELL\nAMULET\n+10 TO LIFE", "Amulet",
                  "crafted", "Amulet", "Amulet", true, false, {{"7", 10}}},
        ParseCase{"identified set item", "set", "TAL RASHA'S ADJUDICATION\nAMULET\n+2 TO SORCERESS SKILL LEVELS",
                  "Tal Rasha's Adjudication", "set", "Amulet", "Tal Rasha's Adjudication", true, false,
                  {{"83,1", 2}, {"83", 2}}},
        ParseCase{"runeword sharing its name with a unique of another base", "unique",
                  "CRESCENT MOON\nHYDRA BOW\n+10 TO LIFE", "CRESCENTMOON", "runeword", "Hydra Bow", "CRESCENTMOON",
                  true, false, {{"7", 10}}},
        ParseCase{"the unique of that name on its own base", "unique", "CRESCENT MOON\nAMULET\n+10 TO LIFE",
                  "Crescent Moon", "unique", "Amulet", "Crescent Moon", true, false, {{"7", 10}}},
        ParseCase{"a misread unidentified line still counts", "rare", "CAP\nUNIDENTIFED", "Cap", "rare", "Cap",
                  std::nullopt, false}),
    [](const auto& param_info) {
      std::string n = param_info.param.what;
      for (auto& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(ParseItemFailures, TextItCannotResolveIsAnError) {
  struct F {
    const char* quality;
    const char* text;
    const char* code;
  };
  for (const F& f : {F{"unique", "NOT A UNIQUE NAME\nSHAKO", "0x1"}, F{"set", "NO SUCH SET ITEM\nAMULET", "0x2"},
                     F{"magic", "QQQQ ZZZZ", "0x4"}, F{"normal", "", ""}}) {
    const auto r = d::parse_item(f.quality, f.text);
    EXPECT_FALSE(r.item) << f.text;
    EXPECT_FALSE(r.error.empty()) << f.text;
    EXPECT_NE(r.error.find(f.code), std::string::npos) << r.error;
  }
}

TEST(StatLines, PatternsMatchWholeLinesOnly) {
  EXPECT_EQ(d::match_stat_pattern("{:d} to Strength", "+15 TO STRENGTH"), (std::vector<int>{15}));
  EXPECT_EQ(d::match_stat_pattern("Adds {:d}-{:d} Fire Damage", "ADDS 5-10 FIRE DAMAGE"), (std::vector<int>{5, 10}));
  EXPECT_EQ(d::match_stat_pattern("{:d}% to Enemy Fire Resistance", "-15% to enemy fire resistance"),
            (std::vector<int>{-15}));
  EXPECT_FALSE(d::match_stat_pattern("{:d} to Strength", "+15 TO STRENGTH AND MORE"));
  EXPECT_FALSE(d::match_stat_pattern("{:d} to Strength", "+X TO STRENGTH"));
  const auto s = d::find_gnip_pattern_match({"+15 TO STRENGTH", "+20 TO STRENGTH", "INDESTRUCTIBLE", "NOT A STAT LINE",
                                             "DURABILITY: 3 OF 20", "LEVEL 5 TELEPORT (12/20 CHARGES)"});
  EXPECT_EQ(s.at("0"), 20) << "later lines overwrite earlier ones";
  EXPECT_EQ(s.at("5004"), 1);
  EXPECT_EQ(s.at("72"), 3);
  EXPECT_EQ(s.at("73"), 20);
  EXPECT_EQ(s.at("204,54"), 5);
  EXPECT_EQ(s.at("204"), 54);
  // The OCR's dictionary pass drops parentheses that are no words of its list.
  const auto bare = d::find_gnip_pattern_match({"+2 TO FIRE SKILLS SORCERESS ONLY)", "+1 TO TRAPS (ASSASSIN ONLY"});
  EXPECT_EQ(bare.at("188,3"), 2);
  EXPECT_EQ(bare.at("188,18"), 1);
  EXPECT_EQ(d::basename_to_types("Ring").size(), 2u);
  EXPECT_TRUE(d::basename_to_types("No Such Item").empty());
}

// Frames of the simulated game with the inventory open and the cursor on one item.
class TooltipFrames : public ::testing::Test {
 protected:
  cv::Mat hover(const si::Item& item, cv::Point slot = {3, 1}) {
    si::clear_items(session_.game());
    EXPECT_TRUE(si::put_in_inventory(session_.game(), item, slot));
    const cv::Rect r = si::inventory_rect(slot, item.size);
    session_.game().with_state([&](grindle::sim::State& st) {
      st.get<grindle::sim::InGameView>().inventory_open = true;
      st.cursor = {r.x + 8, r.y + 8};
      st.cursor_inside = true;
      return 0;
    });
    return session_.game().frame();
  }
  grindle::sim::testing::Session session_{{.screen = "in_game"}};
  si::ItemGenerator gen_{21};
};

TEST_F(TooltipFrames, FirstLineColourGivesTheQuality) {
  gen_.set_identified_chance(1.0);
  struct Q {
    si::Item item;
    const char* quality;
  };
  const std::vector<Q> cases{{gen_.make(si::Kind::normal, "cap"), "normal"},
                             {gen_.make(si::Kind::magic, "cap"), "magic"},
                             {gen_.make(si::Kind::rare, "amulet"), "rare"},
                             {gen_.make(si::Kind::set, "amulet"), "set"},
                             {gen_.make(si::Kind::unique, "shako"), "unique"},
                             {gen_.make(si::Kind::crafted, "amulet"), "crafted"},
                             {gen_.make(si::Kind::rune, "elrune"), "crafted"},
                             {gen_.make(si::Kind::socketed, "crystalsword"), "gray"}};
  for (const auto& c : cases) {
    const cv::Mat f = hover(c.item);
    const auto [text, quality] = d::crop_item_tooltip(f);
    ASSERT_TRUE(text.ocr_result) << c.item.name;
    EXPECT_EQ(quality, c.quality) << c.item.name;
    const cv::Rect drawn = si::tooltip_rect(c.item.tooltip, si::inventory_rect({3, 1}, c.item.size), f.size());
    EXPECT_LE((text.roi & drawn).area(), drawn.area());
    EXPECT_GE((text.roi & drawn).area() * 10, drawn.area() * 9) << "the box found is the tooltip drawn";
  }
  si::Item sup = gen_.make(si::Kind::superior, "cap");
  sup.tooltip[0].colour = si::TextColour::gray;  // a socketed superior item's name is grey
  EXPECT_EQ(d::crop_item_tooltip(hover(sup)).second, "superior");
}

TEST_F(TooltipFrames, HoveredItemReadsBack) {
  gen_.set_identified_chance(1.0);
  const si::Item item = gen_.make(si::Kind::unique, "shako");
  const auto [h, text] = d::get_hovered_item(hover(item));
  ASSERT_TRUE(h) << (text.ocr_result ? text.ocr_result->text : "no text");
  EXPECT_EQ(h->Name, "Harlequin Crest");
  EXPECT_EQ(h->Quality, "unique");
  EXPECT_EQ(h->BaseItem.display_name, "Shako");
  EXPECT_TRUE(h->NTIPAliasFlag.at("0x10"));
}

TEST_F(TooltipFrames, NoTooltipWhereTheGameShowsNone) {
  // Inventory open, cursor on an empty slot.
  const cv::Mat f = hover(gen_.make(si::Kind::normal, "cap"));
  session_.game().with_state([](grindle::sim::State& st) {
    st.cursor = {1200, 540};
    return 0;
  });
  const auto [h, text] = d::get_hovered_item(session_.game().frame());
  EXPECT_FALSE(h);
  EXPECT_FALSE(text.ocr_result);
  // A tooltip-like box far from both inventories, and one beside the inventory without the slot
  // mark under it, are not tooltips.
  cv::Mat far = session_.game().frame();
  const std::vector<si::TextLine> lines{{"CAP", si::TextColour::white}, {"DEFENSE: 3", si::TextColour::white}};
  si::draw_tooltip(far, lines, {560, 20, 240, 60});
  EXPECT_FALSE(d::crop_item_tooltip(far).second);
  cv::Mat frame = session_.game().frame();
  si::draw_tooltip(frame, lines, {900, 300, 240, 60});
  EXPECT_FALSE(d::crop_item_tooltip(frame).second);
}

TEST_F(TooltipFrames, ParseFailureIsLoggedAndSaved) {
  namespace fs = std::filesystem;
  fs::remove_all("log/screenshots/info");
  si::Item odd = gen_.make(si::Kind::normal, "cap");
  odd.tooltip = {{"NO SUCH UNIQUE NAME", si::TextColour::gold},
                 {"CAP", si::TextColour::gold},
                 {"DEFENSE: 3", si::TextColour::white},
                 {"+1 TO LIGHT RADIUS", si::TextColour::blue}};
  const auto [h, text] = d::get_hovered_item(hover(odd));
  EXPECT_FALSE(h);
  ASSERT_TRUE(text.ocr_result);
  int pngs = 0;
  for (const auto& e : fs::directory_iterator("log/screenshots/info"))
    if (e.path().extension() == ".png" && e.path().filename().string().rfind("02_", 0) == 0) ++pngs;
  EXPECT_EQ(pngs, 1);
  std::ifstream in("log/screenshots/info/02_error_log.txt");
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(log.rfind(std::string(80, '-'), 0), 0u);
  EXPECT_NE(log.find("Unable to find item for"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 80), std::string(80, '-'));
}

}  // namespace
