// The simulated game's items: the generator's items follow the game data, and the game shows
// them as the game does (labels while the show-items key is held, pushed apart when they meet;
// inventory pictures by size; the tooltip while the cursor rests on an item; a click on a label
// picks the item up).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "item_data/item_data.h"
#include "platform/platform.h"
#include "sim/items/item_draw.h"
#include "sim/items/item_generator.h"
#include "sim/items/items_state.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/pictures.h"
#include "sim/testing/session.h"

namespace si = grindle::sim::items;
using grindle::sim::InGameView;

namespace {

struct Workdir : ::testing::Environment {
  void SetUp() override {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists("assets")) fs::create_directory_symlink(fs::path(GRINDLE_FORGE_DIR) / "assets", "assets", ec);
    grindle::sim::pictures::set_assets_dir("assets");
  }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new Workdir);

std::vector<si::Item> items_of(std::uint64_t seed, int n) {
  si::ItemGenerator gen(seed);
  std::vector<si::Item> out;
  for (int i = 0; i < n; ++i) out.push_back(gen.next());
  return out;
}

std::string names(const std::vector<si::Item>& items) {
  std::string s;
  for (const auto& i : items) s += i.tooltip.front().text + "|";
  return s;
}

TEST(ItemGenerator, SameSeedSameItemsOtherSeedOthers) {
  EXPECT_EQ(names(items_of(3, 60)), names(items_of(3, 60)));
  EXPECT_NE(names(items_of(3, 60)), names(items_of(4, 60)));
}

TEST(ItemGenerator, ItemsFollowTheGameData) {
  namespace idata = grindle::item_data;
  std::map<si::Kind, int> kinds;
  for (const auto& item : items_of(9, 600)) {
    ++kinds[item.kind];
    SCOPED_TRACE(item.tooltip.front().text);
    ASSERT_FALSE(item.tooltip.empty());
    ASSERT_FALSE(item.label.empty());
    EXPECT_GE(item.size.width, 1);
    EXPECT_LE(item.size.width, 2);
    EXPECT_LE(item.size.height, 4);
    if (item.kind == si::Kind::gold) {
      EXPECT_EQ(item.label.front().text, std::to_string(item.amount) + " GOLD");
      EXPECT_GT(item.amount, 0);
      continue;
    }
    const bool known = idata::item_armor().count(item.base_key) || idata::item_weapons().count(item.base_key) ||
                       idata::item_misc().count(item.base_key);
    EXPECT_TRUE(known) << item.base_key;
    // Every property line written from a pattern is on the tooltip, with its numbers.
    for (const auto& line : item.stats) {
      const auto& p = idata::gnip_alias_stat_patterns().at(line.pattern);
      EXPECT_EQ(idata::pattern_key(line.text), idata::pattern_key(p.pattern)) << line.text;
      EXPECT_TRUE(std::any_of(item.tooltip.begin(), item.tooltip.end(), [&](const si::TextLine& t) { return t.text == line.text; }));
      for (int n : line.numbers) EXPECT_NE(line.text.find(std::to_string(n)), std::string::npos) << line.text;
    }
    switch (item.kind) {
      case si::Kind::magic:
        EXPECT_EQ(item.label.front().colour, si::TextColour::blue);
        EXPECT_NE(item.name.find(item.base), std::string::npos);
        break;
      case si::Kind::unique:
        EXPECT_TRUE(idata::item_unique_items().count([&] {
          std::string k;
          for (unsigned char c : item.record_name)
            if (std::isalnum(c)) k += static_cast<char>(std::tolower(c));
          return k;
        }()));
        EXPECT_EQ(item.label.back().text, item.base);
        EXPECT_EQ(item.label.size(), item.identified ? 2u : 1u);
        break;
      case si::Kind::runeword:
        ASSERT_EQ(item.label.size(), 2u);
        EXPECT_EQ(item.label[0].colour, si::TextColour::gold);
        EXPECT_EQ(item.label[1].colour, si::TextColour::gray);
        EXPECT_GT(item.sockets, 0);
        break;
      case si::Kind::rune: EXPECT_EQ(item.label.front().colour, si::TextColour::orange); break;
      case si::Kind::socketed:
        EXPECT_TRUE(item.sockets > 0 || item.ethereal);
        EXPECT_EQ(item.label.front().colour, si::TextColour::gray);
        break;
      case si::Kind::superior: EXPECT_EQ(item.label.front().text.rfind("SUPERIOR ", 0), 0u); break;
      default: break;
    }
    if (!item.identified) {
      EXPECT_EQ(item.tooltip.back().text, "UNIDENTIFIED");
    }
  }
  // The mix holds every kind.
  for (si::Kind k : {si::Kind::normal, si::Kind::superior, si::Kind::low_quality, si::Kind::socketed, si::Kind::magic,
                     si::Kind::rare, si::Kind::set, si::Kind::unique, si::Kind::crafted, si::Kind::runeword,
                     si::Kind::rune, si::Kind::gem, si::Kind::potion, si::Kind::gold})
    EXPECT_GT(kinds[k], 0) << si::kind_name(k);
}

class ItemsLayer : public ::testing::Test {
 protected:
  grindle::sim::testing::Session s_{{.screen = "in_game"}};
  si::ItemGenerator gen_{5};
  void hold_alt(bool on) {
    s_.game().with_state([&](grindle::sim::State& st) {
      if (on) {
        st.keys_down.insert("alt");
      } else {
        st.keys_down.erase("alt");
      }
      return 0;
    });
  }
};

TEST_F(ItemsLayer, LabelsShowWhileTheKeyIsHeldAndStaySharp) {
  const si::Item cap = gen_.make(si::Kind::normal, "cap");
  si::drop_item(s_.game(), cap, {400, 300});
  const cv::Rect box = si::label_boxes(s_.game().state().get<si::ItemsState>()).front().second;
  const cv::Mat without = s_.game().clean_frame();
  hold_alt(true);
  const cv::Mat with = s_.game().clean_frame();
  cv::Mat diff;
  cv::absdiff(without(box), with(box), diff);
  EXPECT_GT(cv::mean(diff)[0], 10.0);
  // With the capture look the text keeps its full brightness (no blur on it).
  grindle::sim::Realism r;
  r.noise_stddev = 0;
  r.brightness_jitter = 0;
  s_.game().set_realism(r);
  double hi = 0;
  cv::Mat grey;
  cv::cvtColor(s_.game().frame()(box), grey, cv::COLOR_BGR2GRAY);
  cv::minMaxLoc(grey, nullptr, &hi);
  EXPECT_GE(hi, 210.0);
}

TEST_F(ItemsLayer, MeetingLabelsArePushedApart) {
  for (int i = 0; i < 6; ++i) si::drop_item(s_.game(), gen_.next(), {500 + i * 3, 400 + i * 2});
  const auto boxes = si::label_boxes(s_.game().state().get<si::ItemsState>());
  ASSERT_EQ(boxes.size(), 6u);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_EQ((boxes[i].second & boxes[j].second).area(), 0);
}

TEST_F(ItemsLayer, AClickOnALabelPicksTheItemUp) {
  auto& g = s_.game();
  si::drop_item(g, gen_.make(si::Kind::normal, "cap"), {400, 300});
  si::drop_item(g, gen_.gold(321), {700, 300});
  hold_alt(true);
  auto click = [&](const cv::Rect& r) {
    const auto o = s_.client_origin();
    grindle::platform::get().mouse().move_to({o.x + r.x + r.width / 2, o.y + r.y + r.height / 2});
    grindle::platform::get().mouse().press(grindle::platform::Button::left);
    grindle::platform::get().mouse().release(grindle::platform::Button::left);
  };
  const auto boxes = si::label_boxes(g.state().get<si::ItemsState>());
  for (const auto& [id, box] : boxes) click(box);
  EXPECT_TRUE(si::ground_items(g).empty());
  ASSERT_EQ(si::picked_up(g).size(), 2u);
  EXPECT_EQ(si::inventory_items(g).size(), 1u);
  EXPECT_EQ(g.state().get<InGameView>().inventory_gold, 321);
  // Without the key no label shows, and a click picks nothing up.
  hold_alt(false);
  si::drop_item(g, gen_.make(si::Kind::normal, "cap"), {400, 300});
  click(si::label_boxes(g.state().get<si::ItemsState>()).front().second);
  EXPECT_EQ(si::ground_items(g).size(), 1u);
}

TEST_F(ItemsLayer, InventoryFitsItemsBySizeAndShowsTheTooltipOnHover) {
  auto& g = s_.game();
  const si::Item armour = gen_.make(si::Kind::normal, "archonplate");  // 2 x 3
  int placed = 0;
  while (si::put_in_inventory(g, armour)) ++placed;
  EXPECT_EQ(placed, 5);  // ten columns of four rows hold five 2 x 3 pieces
  EXPECT_FALSE(si::put_in_inventory(g, armour, cv::Point(9, 0)));
  si::clear_items(g);
  si::put_in_inventory(g, armour, cv::Point(0, 0));
  g.with_state([](grindle::sim::State& st) {
    st.get<InGameView>().inventory_open = true;
    st.cursor = {1200, 540};
    st.cursor_inside = true;
    return 0;
  });
  const cv::Rect item = si::inventory_rect({0, 0}, armour.size);
  const cv::Rect tip = si::tooltip_rect(armour.tooltip, item, {1280, 720});
  const cv::Mat away = g.clean_frame();
  g.with_state([&](grindle::sim::State& st) {
    st.cursor = {item.x + 5, item.y + 5};
    return 0;
  });
  const cv::Mat over = g.clean_frame();
  cv::Mat diff;
  cv::absdiff(away(tip), over(tip), diff);
  EXPECT_GT(cv::mean(diff)[0], 10.0);
  EXPECT_LE(tip.y + tip.height, item.y);
}

}  // namespace
