// Ground labels read from frames the simulated game's label drawing makes: one table of small
// frames with the labels they show and what the reader must return for each, and full frames of
// the simulated game (HUD masking, pushed-apart labels, the show-items key).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "items/ground_loot.h"
#include "items/loot_overlay.h"
#include "items_workdir.h"
#include "sim/items/item_draw.h"
#include "sim/items/item_generator.h"
#include "sim/items/items_state.h"
#include "sim/testing/session.h"

namespace si = grindle::sim::items;
namespace d = grindle::d2r_image;
using si::TextColour;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ItemsWorkdir);

struct Label {
  std::vector<si::TextLine> lines;
  cv::Point at;
};

// A small frame of ground texture with the labels drawn on it, as a capture shows it.
cv::Mat small_frame(const std::vector<Label>& labels, cv::Size size = {460, 160}) {
  cv::Mat f(size, CV_8UC3);
  cv::RNG rng(5);
  rng.fill(f, cv::RNG::UNIFORM, cv::Scalar(30, 42, 50), cv::Scalar(52, 66, 78));
  cv::blur(f, f, {5, 5});
  for (const auto& l : labels) si::draw_label(f, l.lines, l.at, false);
  return grindle::sim::render::as_captured(f, grindle::sim::Realism{}, 3, 1);
}

struct Expect {
  std::string name, quality, base;
  std::optional<std::string> amount;
  bool identified = false;
  bool item = false;  // Item set (differs from the base)
  bool ethereal = false;
  std::optional<int> min_height;  // the box spans two label lines
};

struct Case {
  const char* what;
  std::vector<Label> labels;
  std::vector<Expect> expect;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class GroundLabelCases : public ::testing::TestWithParam<Case> {
 protected:
  grindle::sim::testing::Session session_{{.screen = "in_game"}};
};

TEST_P(GroundLabelCases, ReadsAsTheGameMeans) {
  const Case& c = GetParam();
  const auto found = d::get_ground_loot(small_frame(c.labels));
  std::string seen;
  for (const auto& g : found.items) seen += " [" + g.Name + " / " + g.Quality + " / " + g.Text + "]";
  ASSERT_EQ(found.items.size(), c.expect.size()) << c.what << ":" << seen;
  for (const Expect& e : c.expect) {
    auto it = std::find_if(found.items.begin(), found.items.end(), [&](const d::GroundItem& g) { return g.Name == e.name; });
    ASSERT_NE(it, found.items.end()) << c.what << ": no item named " << e.name << ";" << seen;
    EXPECT_EQ(it->Quality, e.quality) << c.what;
    EXPECT_EQ(it->BaseItem.display_name, e.base) << c.what;
    EXPECT_EQ(it->Amount, e.amount) << c.what;
    EXPECT_EQ(it->NTIPAliasFlag.at("0x10"), e.identified) << c.what;
    EXPECT_EQ(it->Item.has_value(), e.item) << c.what;
    EXPECT_EQ(it->NTIPAliasFlag.at("0x400000"), e.ethereal) << c.what;
    EXPECT_EQ(it->NTIPAliasFlag.at("0x4000000"), e.quality == "runeword") << c.what;
    EXPECT_EQ(it->NTIPAliasQuality, d::ntip_alias_quality(e.quality).value()) << c.what;
    if (e.min_height) {
      EXPECT_GE(it->BoundingBox.height, *e.min_height) << c.what;
    }
  }
}

si::TextLine line(const char* text, TextColour c) { return {text, c}; }

INSTANTIATE_TEST_SUITE_P(
    Labels, GroundLabelCases,
    ::testing::Values(
        Case{"gold pile", {{{line("1234 GOLD", TextColour::white)}, {40, 40}}}, {{"1234 GOLD", "normal", "Gold", "1234"}}},
        Case{"grey superior base",
             {{{line("SUPERIOR CAP", TextColour::gray)}, {40, 40}}},
             {{"Cap", "SUPERIOR", "Cap", std::nullopt, true, false, false}}},
        Case{"grey socketed base", {{{line("CRYSTAL SWORD", TextColour::gray)}, {40, 40}}},
             {{"Crystal Sword", "gray", "Crystal Sword", std::nullopt, true, false, true}}},
        Case{"short grey base", {{{line("AXE", TextColour::gray)}, {40, 40}}},
             {{"Axe", "gray", "Axe", std::nullopt, true, false, true}}},
        Case{"runeword name above its grey base",
             {{{line("SPIRIT", TextColour::gold), line("CRYSTAL SWORD", TextColour::gray)}, {120, 40}}},
             {{"SPIRIT", "runeword", "Crystal Sword", std::nullopt, true, true, false, 30}}},
        Case{"rune", {{{line("EL RUNE", TextColour::orange)}, {40, 40}}},
             {{"EL RUNE", "rune", "El Rune", std::nullopt, true, false}}},
        Case{"crafted", {{{line("BRAMBLE MITTS", TextColour::orange)}, {40, 40}}},
             {{"Bramble Mitts", "crafted", "Bramble Mitts"}}},
        Case{"magic label that is only a base", {{{line("CAP", TextColour::blue)}, {40, 40}}},
             {{"Cap", "magic", "Cap"}}},
        Case{"magic label with affixes",
             {{{line("JAGGED SHORT SWORD OF THE FOX", TextColour::blue)}, {30, 40}}},
             {{"JAGGED SHORT SWORD OF THE FOX", "magic", "Short Sword", std::nullopt, true, false}}},
        Case{"magic name close to its base keeps its affix", {{{line("RED ROYAL SHIELD", TextColour::blue)}, {40, 40}}},
             {{"RED ROYAL SHIELD", "magic", "Royal Shield", std::nullopt, true, false}}},
        Case{"unidentified unique on a base with one unique", {{{line("SHAKO", TextColour::gold)}, {40, 40}}},
             {{"Harlequin Crest", "unique", "Shako", std::nullopt, false, true}}},
        Case{"identified unique above its base",
             {{{line("HARLEQUIN CREST", TextColour::gold), line("SHAKO", TextColour::gold)}, {100, 40}}},
             {{"Harlequin Crest", "unique", "Shako", std::nullopt, true, true, false, 30}}},
        Case{"set item", {{{line("BUCKLER", TextColour::green)}, {40, 40}}},
             {{"Hsarus' Iron Fist", "set", "Buckler", std::nullopt, false, true}}},
        Case{"rare", {{{line("GRAND CHARM", TextColour::yellow)}, {40, 40}}}, {{"Grand Charm", "rare", "Grand Charm"}}},
        Case{"low quality", {{{line("CRUDE CAP", TextColour::white)}, {40, 40}}},
             {{"Cap", "CRUDE", "Cap", std::nullopt, true, false}}},
        Case{"potion and gem",
             {{{line("SUPER HEALING POTION", TextColour::white)}, {20, 30}},
              {{line("PERFECT SKULL", TextColour::white)}, {250, 100}}},
             {{"Super Healing Potion", "normal", "Super Healing Potion"}, {"Perfect Skull", "normal", "Perfect Skull"}}},
        Case{"a label the reader cannot resolve is dropped",
             {{{line("XQZV WRTP", TextColour::blue)}, {40, 40}}, {{line("CAP", TextColour::white)}, {250, 100}}},
             {{"Cap", "normal", "Cap", std::nullopt, true, false}}}),
    [](const auto& param_info) {
      std::string n = param_info.param.what;
      for (auto& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

class GroundLabels : public ::testing::Test {
 protected:
  grindle::sim::testing::Session session_{{.screen = "in_game"}};
};

TEST_F(GroundLabels, LabelsThatReadAlikeShareTheirIdNotTheirUid) {
  const auto found = d::get_ground_loot(small_frame({{{line("CAP", TextColour::white)}, {40, 30}},
                                                     {{line("CAP", TextColour::white)}, {260, 100}}}));
  ASSERT_EQ(found.items.size(), 2u);
  EXPECT_EQ(found.items[0].ID, found.items[1].ID);
  EXPECT_NE(found.items[0].UID, found.items[1].UID);
  EXPECT_NE(found.items[0].Center, found.items[1].Center);
}

TEST_F(GroundLabels, BoxCentreAndDistanceFollowTheLabel) {
  const cv::Point at(100, 50);
  const std::vector<si::TextLine> lines{line("CAP", TextColour::white)};
  const auto found = d::get_ground_loot(small_frame({{lines, at}}));
  ASSERT_EQ(found.items.size(), 1u);
  const auto& g = found.items[0];
  const cv::Rect drawn(at, si::label_size(lines));
  // The box holds the label's text and no more than its margins around it.
  EXPECT_LE(std::abs(g.BoundingBox.y + g.BoundingBox.height / 2 - (drawn.y + drawn.height / 2)), 3);
  EXPECT_LE(std::abs(g.Center.x - (drawn.x + drawn.width / 2)), 3);
  EXPECT_EQ(g.Distance, static_cast<int>(std::lround(std::hypot(g.BoundingBox.x - 640.0, g.BoundingBox.y - 360.0))));
  const auto origin = session_.client_origin();
  EXPECT_EQ(g.CenterMonitor, g.Center + cv::Point(origin.x, origin.y));
}

TEST_F(GroundLabels, NothingOnAnEmptyFrameAndTheHoveredLabelStillReads) {
  EXPECT_TRUE(d::get_ground_loot(small_frame({})).items.empty());
  cv::Mat f = small_frame({});
  si::draw_label(f, {line("EL RUNE", TextColour::orange)}, {50, 50}, true);  // its box lit under the cursor
  const auto found = d::get_ground_loot(f);
  ASSERT_EQ(found.items.size(), 1u);
  EXPECT_EQ(found.items[0].Quality, "rune");
}

TEST_F(GroundLabels, LabelsUnderTheHudAreNotRead) {
  // A frame of the HUD mask's size is masked: a label drawn over the bottom bar is not read, the
  // same label in the world is.
  const std::vector<si::TextLine> cap{line("CAP", TextColour::white)};
  const cv::Mat f = small_frame({{cap, {300, 675}}, {cap, {600, 300}}}, {1280, 720});
  const auto found = d::get_ground_loot(f);
  ASSERT_EQ(found.items.size(), 1u);
  EXPECT_LT(found.items[0].BoundingBox.y, 400);
}

// In the simulated game: labels show only while the show-items key is held; labels that would
// overlap are pushed apart and each is read; labels under the HUD are not.
TEST_F(GroundLabels, SimulatedGroundWithOverlappingLabels) {
  auto& g = session_.game();
  si::ItemGenerator gen(11);
  const std::vector<si::Item> drops{gen.make(si::Kind::normal, "cap"), gen.make(si::Kind::rune, "elrune"), gen.gold(777),
                                    gen.make(si::Kind::normal, "shortsword"), gen.make(si::Kind::set, "buckler")};
  for (std::size_t i = 0; i < drops.size(); ++i) si::drop_item(g, drops[i], {400 + static_cast<int>(i) * 6, 400 + static_cast<int>(i) * 4});
  si::drop_item(g, gen.make(si::Kind::normal, "cap"), {300, 690});  // under the bottom bar
  EXPECT_TRUE(d::get_ground_loot(g.frame()).items.empty()) << "labels show only while the key is held";
  g.with_state([](grindle::sim::State& st) {
    st.keys_down.insert("alt");
    return 0;
  });
  const auto boxes = si::label_boxes(g.state().get<si::ItemsState>());
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_EQ((boxes[i].second & boxes[j].second).area(), 0);
  const cv::Mat frame = g.frame();
  const auto found = d::get_ground_loot(frame);
  // For a person to look at: the frame, and the frame with what the reader returned beside each
  // label (in the test's working folder).
  cv::imwrite("ground_labels.png", frame);
  cv::imwrite("ground_labels_read.png", d::draw_ground_loot(frame, found));
  std::multiset<std::string> names;
  for (const auto& item : found.items) names.insert(item.Name);
  EXPECT_EQ(names, (std::multiset<std::string>{"Cap", "EL RUNE", "777 GOLD", "Short Sword", "Hsarus' Iron Fist"}));
}

}  // namespace
