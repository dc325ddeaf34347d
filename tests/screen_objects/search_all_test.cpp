// search_all gives the hits, in the order, of the plain loop it replaces: match every template on a
// copy of the picture, paint each hit black (mask_by_roi, inverse mode), and pass over the templates
// again until a pass finds nothing. Compared on simulated screens and on pictures made to put the
// paint of one hit into the window of the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <opencv2/imgproc.hpp>

#include "forged_workdir.h"
#include "screen/frame.h"
#include "screen/template_finder.h"
#include "sim/core/realism.h"
#include "core/config.h"
#include "sim/screens/ingame_view.h"
#include "utils/misc.h"

namespace tf = grindle::template_finder;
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

std::vector<tf::Template> templates_of(const std::vector<tf::Ref::Item>& items) {
  std::vector<tf::Template> out;
  for (const auto& item : items) {
    if (const auto* key = std::get_if<std::string>(&item)) {
      out.push_back(tf::stored_templates().at(*key));
    } else {
      out.push_back(tf::make_template(std::nullopt, std::get<cv::Mat>(item)));
    }
  }
  return out;
}

// The loop: a fresh match of every template on the painted copy after each hit.
std::vector<tf::TemplateMatch> by_painting(const std::vector<tf::Ref::Item>& items, const cv::Mat& img,
                                           const tf::SearchParams& p) {
  const std::vector<tf::Template> templates = templates_of(items);
  cv::Mat work = img.clone();
  std::vector<tf::TemplateMatch> hits;
  for (bool any = true; any;) {
    any = false;
    for (const auto& tpl : templates) {
      tf::TemplateMatch m = tf::match_template(tpl, work, p);
      if (!m.valid || m.score < p.threshold) continue;
      static_cast<void>(grindle::misc::mask_by_roi(work, *m.region, grindle::misc::MaskMode::inverse));
      hits.push_back(std::move(m));
      any = true;
    }
  }
  return hits;
}

struct Case {
  const char* what;
  std::function<cv::Mat()> picture;
  std::vector<tf::Ref::Item> ref;
  tf::SearchParams params;
  std::size_t at_least;  // hits the loop finds (so that the comparison says something)
};

cv::Rect roi(const std::string& name) {
  const grindle::config::Roi r = grindle::config::ui_roi(name);
  return cv::Rect(r.x, r.y, r.width, r.height);
}

// A cell of the inventory grid as the game shows it (cut from the picture, as callers do).
cv::Mat inventory() {
  return in_game([](InGameView& v) { v.inventory_open = true; }, 1);
}

std::vector<Case> cases() {
  const grindle::config::ColorRange coloured{{0, 60, 60}, {180, 255, 255}};
  const cv::Rect row(860, 405, 356, 45), grid = roi("right_inventory");
  std::vector<Case> c;
  c.push_back({"inventory row, grey", inventory, {inventory()(cv::Rect(866, 411, 33, 33)).clone()},
               {.threshold = 0.9, .roi = row, .use_grayscale = true}, 10});
  c.push_back({"inventory grid, colour", inventory, {inventory()(cv::Rect(866, 411, 33, 33)).clone()},
               {.threshold = 0.9, .roi = grid}, 10});
  c.push_back({"empty stash cells",
               [] { return in_game([](InGameView& v) { v.left = LeftPanelKind::stash; }, 2); },
               {std::string("STASH_EMPTY_SLOT")},
               {.threshold = 0.8, .roi = roi("left_inventory"), .use_grayscale = true},
               10});
  c.push_back({"masked world objects and a portal, whole screen",
               [] { return in_game([](InGameView& v) { v.extras = {"SHRINE", "BLUE_PORTAL#2"}; }, 3); },
               {std::string("SHRINE"), std::string("BLUE_PORTAL")},
               {.threshold = 0.8},
               2});
  c.push_back({"corpse variants, masked",
               [] { return in_game([](InGameView& v) { v.corpse = true; v.corpse_key = "CORPSE_NEC"; }, 4); },
               {std::string("CORPSE"), std::string("CORPSE_NEC"), std::string("CORPSE_2")},
               {.threshold = 0.6, .roi = roi("corpse")},
               1});
  c.push_back({"key in the inventory, colour filter",
               [] { return in_game([](InGameView& v) { v.inventory_open = true; v.extras = {"INV_KEY"}; }, 5); },
               {std::string("INV_KEY")},
               {.threshold = 0.5, .color_match = coloured},
               1});
  c.push_back({"game bar pieces, grey", [] { return in_game([](InGameView&) {}, 6); },
               {in_game([](InGameView&) {}, 6)(cv::Rect(400, 660, 14, 14)).clone(),
                in_game([](InGameView&) {}, 6)(cv::Rect(800, 670, 10, 12)).clone()},
               {.threshold = 0.55, .roi = cv::Rect(300, 630, 680, 90), .use_grayscale = true},
               10});
  // Icons one template width apart: the paint's extra column falls on the next icon, which the
  // loop still finds with that column black. Each copy has noise of its own, so that their scores
  // differ by more than the rounding of a match (equal scores would make the order a matter of it).
  auto tiles = [] {
    cv::Mat img(90, 260, CV_8UC3, cv::Scalar(30, 40, 50));
    cv::Mat icon(16, 16, CV_8UC3);
    cv::RNG rng(21);
    rng.fill(icon, cv::RNG::UNIFORM, 0, 255);
    auto put = [&](int n, cv::Point at) {
      cv::Mat noisy = icon.clone(), noise(icon.size(), CV_8UC3);
      rng.fill(noise, cv::RNG::UNIFORM, 0, 4 + 3 * n);
      cv::add(noisy, noise, noisy);
      noisy.copyTo(img(cv::Rect(at, icon.size())));
    };
    for (int i = 0; i < 12; ++i) put(i, {10 + 16 * i, 20 + (i % 3)});
    for (int i = 0; i < 6; ++i) put(12 + i, {40 + 17 * i, 60 + 8 * (i % 2)});
    return img;
  };
  c.push_back({"touching icons", tiles, {tiles()(cv::Rect(10, 20, 16, 16)).clone()}, {.threshold = 0.6}, 15});
  c.push_back({"touching icons, grey", tiles, {tiles()(cv::Rect(10, 20, 16, 16)).clone()},
               {.threshold = 0.3, .use_grayscale = true}, 15});
  return c;
}

// Places whose scores agree to the rounding of a float match (1e-5) may come in either order:
// which one a fresh match ranks first is a matter of that rounding. Where the two lists differ,
// the hit found must be a later one of the loop's list that ties with the one expected there.
std::vector<tf::TemplateMatch> allowing_ties(const std::vector<tf::TemplateMatch>& got,
                                             std::vector<tf::TemplateMatch> want) {
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    if (got[i].name == want[i].name && got[i].region == want[i].region) continue;
    for (std::size_t j = i + 1; j < want.size(); ++j) {
      if (std::abs(want[j].score - want[i].score) >= 1e-5) break;
      if (want[j].name == got[i].name && want[j].region == got[i].region) {
        std::rotate(want.begin() + static_cast<std::ptrdiff_t>(i), want.begin() + static_cast<std::ptrdiff_t>(j),
                    want.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        break;
      }
    }
  }
  return want;
}

void expect_same(const std::vector<tf::TemplateMatch>& got, const std::vector<tf::TemplateMatch>& loop,
                 const std::string& what) {
  const auto want = allowing_ties(got, loop);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(got[i].valid) << what << " #" << i;
    EXPECT_EQ(got[i].name, want[i].name) << what << " #" << i;
    EXPECT_EQ(got[i].region, want[i].region) << what << " #" << i;
    EXPECT_NEAR(got[i].score, want[i].score, 1e-4) << what << " #" << i;
  }
}

TEST(SearchAllAgainstPainting, GivesTheHitsOfPaintingAndMatchingAgainInTheSameOrder) {
  for (const Case& c : cases()) {
    const cv::Mat picture = c.picture();
    const cv::Mat before = picture.clone();
    const auto want = by_painting(c.ref, picture, c.params);
    ASSERT_GE(want.size(), c.at_least) << c.what;
    expect_same(tf::search_all(tf::Ref::list(c.ref), picture, c.params), want, c.what);
    // The same on a frame, where grey searches use the frame's grey picture.
    const grindle::screen::Frame frame(picture);
    expect_same(tf::search_all(tf::Ref::list(c.ref), frame, c.params), want, std::string(c.what) + " (frame)");
    EXPECT_EQ(cv::norm(before, picture, cv::NORM_INF), 0.0) << c.what << ": the picture is left alone";
  }
}

}  // namespace

// A template the colour filter leaves without a single kept pixel is flat: nothing to compare, so
// it is found nowhere (matchTemplate would score every place 1 and the painting would never end).
TEST(SearchAllAgainstPainting, AFlatTemplateIsFoundNowhere) {
  const cv::Mat picture = in_game([](InGameView& v) { v.inventory_open = true; }, 7);
  const cv::Mat grey_icon(20, 20, CV_8UC3, cv::Scalar(90, 90, 90));
  const grindle::config::ColorRange reds{{-10, 100, 100}, {10, 255, 255}};
  for (const tf::SearchParams& p : {tf::SearchParams{.threshold = 0.5, .color_match = reds},
                                    tf::SearchParams{.threshold = 0.5},
                                    tf::SearchParams{.threshold = 0.5, .use_grayscale = true}}) {
    EXPECT_TRUE(tf::search_all(grey_icon, picture, p).empty());
    const tf::TemplateMatch m = tf::search(grey_icon, picture, p);
    EXPECT_FALSE(m);
    EXPECT_EQ(m.score, 0.0);
  }
}
