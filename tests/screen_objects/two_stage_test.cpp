// A colour search over the whole of a captured frame looks at its grey picture first; it answers
// as the plain colour search does (on an image) for the screen objects searched that way, on
// screens that show them and on screens that do not.
#include <gtest/gtest.h>

#include <functional>

#include "forged_workdir.h"
#include "screen/frame.h"
#include "screen/screen.h"
#include "screen/ui_manager.h"
#include "sim/core/realism.h"
#include "sim/screens/hero_selection.h"
#include "sim/screens/ingame_view.h"
#include "sim/testing/session.h"

namespace tf = grindle::template_finder;
namespace ui = grindle::ui_manager;
namespace so = grindle::ui_manager::ScreenObjects;
using grindle::sim::InGameView;
using grindle::sim::LeftPanelKind;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ForgedWorkdir);

cv::Mat in_game(const std::function<void(InGameView&)>& setup, int n) {
  InGameView v;
  setup(v);
  cv::Mat f(720, 1280, CV_8UC3);
  grindle::sim::draw_in_game(f, v, 1, {-1, -1});
  grindle::sim::apply_realism(f, grindle::sim::Realism{}, 1, static_cast<std::uint64_t>(n));
  return f;
}

cv::Mat hero_selection(bool server_dialog) {
  grindle::sim::testing::Session s({.screen = grindle::sim::kHeroSelectionScreen});
  s.game().with_state([&](grindle::sim::State& st) {
    st.get<grindle::sim::HeroSelectionState>().server_dialog = server_dialog;
    return 0;
  });
  return grindle::screen::grab(true).clone();
}

TEST(TwoStageSearch, AnswersAsTheColourSearchOnTheWholeScreen) {
  const std::vector<std::pair<const char*, cv::Mat>> screens{
      {"messages and tooltip", in_game([](InGameView& v) {
         v.inventory_open = true;
         v.extras = {"UNIDENTIFIED", "INV_KEY", "NOT_ENOUGH_GOLD", "BIND_SKILL"};
       }, 1)},
      {"key and tooltip, no inventory", in_game([](InGameView& v) { v.extras = {"UNIDENTIFIED", "INV_KEY"}; }, 2)},
      {"town", in_game([](InGameView&) {}, 3)},
      {"stash and inventory", in_game([](InGameView& v) {
         v.left = LeftPanelKind::stash;
         v.inventory_open = true;
       }, 4)},
      {"vendor", in_game([](InGameView& v) { v.left = LeftPanelKind::vendor; v.inventory_open = true; }, 5)},
      {"hero selection", hero_selection(false)},
      {"server error dialog", hero_selection(true)},
  };
  int found = 0;
  for (const auto& [what, picture] : screens) {
    const grindle::screen::Frame frame(picture);
    for (const ui::ScreenObject* o : {&so::ServerError, &so::Unidentified, &so::Key}) {
      const tf::SearchParams p = ui::search_params(*o);
      const tf::TemplateMatch plain = tf::search(o->as_ref(), picture, p);
      const tf::TemplateMatch staged = tf::search(o->as_ref(), frame, p);
      EXPECT_EQ(staged.valid, plain.valid) << what << ": " << o->name;
      if (!plain.valid) continue;
      ++found;
      EXPECT_EQ(staged.name, plain.name) << what << ": " << o->name;
      EXPECT_EQ(staged.region, plain.region) << what << ": " << o->name;
      EXPECT_NEAR(staged.score, plain.score, 1e-6) << what << ": " << o->name;
    }
  }
  EXPECT_EQ(found, 5) << "key and tooltip line twice, the server error once";
}

}  // namespace

namespace {

// Stripes of a red and a green of one brightness: in grey the pattern is gone, so the grey look
// is skipped for it and the colour search finds it as on an image.
TEST(TwoStageSearch, AColourPatternGreyCannotSeeIsStillFound) {
  cv::Mat tpl(24, 40, CV_8UC3, cv::Scalar(0, 0, 200));
  for (int x = 0; x < tpl.cols; x += 8) tpl(cv::Rect(x, 0, 4, tpl.rows)).setTo(cv::Scalar(0, 102, 0));
  cv::Mat picture(720, 1280, CV_8UC3);
  cv::RNG(5).fill(picture, cv::RNG::UNIFORM, 0, 60);
  tpl.copyTo(picture(cv::Rect(900, 500, tpl.cols, tpl.rows)));
  const grindle::screen::Frame frame(picture);
  const tf::SearchParams p{.threshold = 0.8};
  const tf::TemplateMatch plain = tf::search(tpl, picture, p);
  ASSERT_TRUE(plain.valid);
  const tf::TemplateMatch staged = tf::search(tpl, frame, p);
  EXPECT_TRUE(staged.valid);
  EXPECT_EQ(staged.region, plain.region);
  EXPECT_EQ(staged.region, cv::Rect(900, 500, 40, 24));
}

}  // namespace
