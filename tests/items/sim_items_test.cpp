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

TEST(SimItems, DumpFrame) {
  grindle::sim::testing::Session s({.screen = "in_game"});
  si::ItemGenerator gen(7);
  for (int i = 0; i < 14; ++i) si::drop_item(s.game(), gen.next(), {200 + (i % 7) * 140, 200 + (i / 7) * 60 + (i % 3) * 8});
  for (int i = 0; i < 10; ++i) si::put_in_inventory(s.game(), gen.next());
  s.game().with_state([](grindle::sim::State& st) {
    st.keys_down.insert("alt");
    st.get<InGameView>().inventory_open = true;
    st.cursor = {880, 425};
    st.cursor_inside = true;
    return 0;
  });
  cv::imwrite("/tmp/items_frame.png", s.game().frame());
}

}  // namespace
