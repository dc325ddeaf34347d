// The program's click guard against the simulated game: the inventory is recognised by its gold
// button on the capture, and a left click over the equipped items is refused only while it is open.
#include <gtest/gtest.h>

#include "core/config.h"
#include "forged_workdir.h"
#include "input/custom_mouse.h"
#include "screen/screen.h"
#include "sim/screens/ingame_view.h"
#include "sim/testing/session.h"

using namespace std::chrono_literals;

namespace cm = grindle::custom_mouse;
namespace platform = grindle::platform;
using grindle::sim::InGameView;
using grindle::sim::InputEvent;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ForgedWorkdir);

int left_presses(const grindle::sim::testing::Session& s) {
  int n = 0;
  for (const InputEvent& e : s.events_of(InputEvent::Kind::button_down)) n += e.button == platform::Button::left;
  return n;
}

TEST(ClickGuard, RefusesLeftClicksOverEquippedItemsOnlyWhileTheInventoryIsOpen) {
  grindle::sim::testing::SessionOptions o;
  o.screen = "in_game";
  o.click_guard = true;
  grindle::sim::testing::Session s(o);
  s.game().with_state([](grindle::sim::State& st) { st.get<InGameView>().inventory_open = true; });

  const grindle::config::Roi eq = grindle::config::ui_roi("equipped_inventory_area");
  const cv::Point over_gear(eq.x + eq.width / 2, eq.y + eq.height / 2);
  cm::mouse::move(grindle::screen::convert_screen_to_monitor(over_gear), cm::Move::absolute, 0);
  cm::mouse::click(platform::Button::left);
  cm::mouse::press(platform::Button::left);
  EXPECT_EQ(left_presses(s), 0) << "refused while the inventory is open";
  cm::mouse::click(platform::Button::right);
  EXPECT_EQ(s.events_of(InputEvent::Kind::button_down).size(), 1u) << "right clicks are never guarded";

  s.game().with_state([](grindle::sim::State& st) { st.get<InGameView>().inventory_open = false; });
  s.advance(0.05s);  // past the capture cache
  cm::mouse::click(platform::Button::left);
  EXPECT_EQ(left_presses(s), 1) << "allowed with the inventory closed";

  // Open again, but the cursor outside the guarded areas (the play field): allowed.
  s.game().with_state([](grindle::sim::State& st) { st.get<InGameView>().inventory_open = true; });
  s.advance(0.05s);
  cm::mouse::move(grindle::screen::convert_screen_to_monitor(cv::Point(300, 300)), cm::Move::absolute, 0);
  cm::mouse::click(platform::Button::left);
  EXPECT_EQ(left_presses(s), 2);
}

}  // namespace
