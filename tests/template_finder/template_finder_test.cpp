#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "utils/logger.h"
#include "screen/misc_templates.h"
#include "screen/template_finder.h"
#include "test_folder.h"
#include "utils/in_use.h"

namespace fs = std::filesystem;
namespace tf = grindle::template_finder;

namespace {

cv::Mat textured(int w, int h, int seed, int channels = 3) {
  cv::Mat m(h, w, CV_8UC(channels));
  cv::RNG rng(static_cast<std::uint64_t>(seed));
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, cv::Size(3, 3), 0);  // some spatial structure, like a real picture
  return m;
}

cv::Mat background(int w = 320, int h = 200, int seed = 99) {
  cv::Mat bg = textured(w, h, seed);
  bg = bg * 0.3;  // dark and busy, like the game world
  return bg;
}

void paste(cv::Mat& dst, const cv::Mat& src, int x, int y) { src.copyTo(dst(cv::Rect(x, y, src.cols, src.rows))); }

// The store of this test program: a few files below the working directory, written before any
// test runs, and a store over them in use (it loads once, at its first use).
class StoreFiles : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::remove_all("assets");
    fs::create_directories("assets/npc/sub/deeper");
    fs::create_directories("assets/templates");
    fs::create_directories("assets/gamble");
    cv::imwrite("assets/npc/sub/deeper/Foo_Bar.PNG", textured(20, 12, 1));
    cv::imwrite("assets/templates/twice.png", textured(10, 10, 2));
    cv::imwrite("assets/gamble/twice.png", textured(14, 14, 3));  // later folder wins
    std::ofstream("assets/templates/notes.txt") << "not a picture";
    cv::imwrite("assets/templates/picture.jpg", textured(10, 10, 4));
    store_ = std::make_unique<tf::TemplateStore>(fs::current_path());
    in_use_ = std::make_unique<grindle::InUse<tf::TemplateStore>>(*store_);
  }
  void TearDown() override {
    in_use_.reset();
    store_.reset();
  }

 private:
  std::unique_ptr<tf::TemplateStore> store_;
  std::unique_ptr<grindle::InUse<tf::TemplateStore>> in_use_;
};
const auto* const kStoreFiles = ::testing::AddGlobalTestEnvironment(new StoreFiles);

}  // namespace

TEST(TemplateStore, KeysComeFromFileNamesAndLaterFoldersWin) {
  const tf::TemplateMap store = tf::load_templates(fs::current_path());
  std::vector<std::string> keys;
  for (const auto& [k, t] : store) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"FOO_BAR", "TWICE"}));
  EXPECT_EQ(store.at("TWICE").img_bgr.cols, 14);
  EXPECT_EQ(store.at("FOO_BAR").name, "FOO_BAR");
  EXPECT_EQ(store.at("FOO_BAR").img_gray.channels(), 1);
  EXPECT_TRUE(store.at("FOO_BAR").alpha_mask.empty());
}

TEST(TemplateStore, KeyLookupIgnoresCaseAndMissingKeyIsAnError) {
  cv::Mat img = background();
  const cv::Mat tpl = cv::imread("assets/npc/sub/deeper/Foo_Bar.PNG");
  paste(img, tpl, 100, 50);
  const tf::TemplateMatch m = tf::search("foo_bar", img);
  ASSERT_TRUE(m.valid);
  EXPECT_EQ(m.name, "FOO_BAR");
  EXPECT_EQ(m.region, cv::Rect(100, 50, 20, 12));
  EXPECT_EQ(tf::get_template("Foo_Bar").size(), cv::Size(20, 12));
  EXPECT_THROW(tf::search("NO_SUCH_KEY", img), tf::TemplateNotFound);
  EXPECT_THROW(tf::get_template("nope"), tf::TemplateNotFound);
}

TEST(TemplateStore, TwoThreadsFirstUseGetTheSameStore) {
  const tf::TemplateMap* a = nullptr;
  const tf::TemplateMap* b = nullptr;
  std::thread t1([&] { a = &tf::stored_templates(); });
  std::thread t2([&] { b = &tf::stored_templates(); });
  t1.join();
  t2.join();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->size(), 2u);
}

TEST(SingleMatch, RegionMustBeStrictlyLargerThanTemplate) {
  const cv::Mat tpl = textured(30, 20, 5);
  cv::Mat img = background();
  paste(img, tpl, 40, 60);
  tf::SearchParams equal{.threshold = 0.5, .roi = cv::Rect(40, 60, 30, 20)};
  const tf::TemplateMatch refused = tf::search(tpl, img, equal);
  EXPECT_FALSE(refused.valid);
  EXPECT_EQ(refused.score, -1.0);
  tf::SearchParams bigger{.threshold = 0.5, .roi = cv::Rect(40, 60, 31, 21)};
  const tf::TemplateMatch hit = tf::search(tpl, img, bigger);
  ASSERT_TRUE(hit.valid);
  EXPECT_EQ(hit.region, cv::Rect(40, 60, 30, 20));
  EXPECT_NEAR(hit.score, 1.0, 1e-4);
  // A template too large for the region is skipped and the search goes on with the next one.
  const tf::TemplateMatch next = tf::search({textured(40, 10, 16), tpl}, img, bigger);
  ASSERT_TRUE(next.valid);
  EXPECT_EQ(next.region, cv::Rect(40, 60, 30, 20));
}

TEST(SingleMatch, IncompatibleShapesAreLoggedAsAnError) {
  struct Row {
    std::function<void()> search;
    std::string message;
  };
  const cv::Mat img = background();
  const std::vector<Row> rows{
      {[&] { (void)tf::search(textured(30, 20, 5), img, {.roi = cv::Rect(40, 60, 30, 20)}); },
       "Image shape and template shape are incompatible: None. Image: (20, 30, 3), Template: (20, 30, 3), roi: "
       "[40, 60, 30, 20]"},
      {[&] { (void)tf::search("foo_bar", img, {.roi = cv::Rect(300, 190, 40, 40), .use_grayscale = true}); },
       "Image shape and template shape are incompatible: FOO_BAR. Image: (10, 20), Template: (12, 20), roi: "
       "[300, 190, 40, 40]"},
  };
  for (const Row& r : rows) {
    grindle::logger::debug("-- next case --");  // the logger is set up before the offset is taken
    const std::size_t start = grindle::test::read_log().size();
    r.search();
    const std::string formatted = grindle::logger::format_line(grindle::logger::Level::error, r.message, 0);
    const std::string logged = grindle::test::read_log().substr(start);
    EXPECT_NE(logged.find(formatted.substr(formatted.find("] ")) + "\n"), std::string::npos) << logged;
  }
}

TEST(SingleMatch, RegionOverTheEdgeIsCutAndCentreRoundsHalfToEven) {
  const cv::Mat tpl = textured(5, 5, 6);
  cv::Mat img = background();
  paste(img, tpl, 10, 10);
  const tf::TemplateMatch m = tf::search(tpl, img, {.roi = cv::Rect(0, 0, 5000, 5000)});
  ASSERT_TRUE(m.valid);
  EXPECT_EQ(m.center, cv::Point(12, 12));  // 10 + 2.5 rounds to 12
  // A region starting left of or above the image is cut the same way; positions stay in the image.
  EXPECT_EQ(tf::search(tpl, img, {.roi = cv::Rect(-20, -20, 60, 60)}).region, cv::Rect(10, 10, 5, 5));
  const cv::Mat tpl7 = textured(7, 7, 7);
  paste(img, tpl7, 10, 100);
  EXPECT_EQ(tf::search(tpl7, img).center, cv::Point(14, 104));  // 13.5 -> 14, 103.5 -> 104
}

TEST(SingleMatch, AlphaMaskOnlyWithAFullyTransparentPixel) {
  // A picture whose left half is the object and right half differs between template and screen.
  cv::Mat obj = textured(24, 16, 8);
  cv::Mat img = background();
  paste(img, obj, 50, 50);
  cv::Mat tpl;
  cv::cvtColor(obj, tpl, cv::COLOR_BGR2BGRA);
  textured(12, 16, 9, 3).copyTo(obj(cv::Rect(12, 0, 12, 16)));  // unrelated right half
  cv::Mat tpl_rgba;
  cv::cvtColor(obj, tpl_rgba, cv::COLOR_BGR2BGRA);
  // Right half alpha 1 (still counted as transparent), but no pixel at 0: the alpha is ignored.
  tpl_rgba(cv::Rect(12, 0, 12, 16)).forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 1; });
  const tf::Template unmasked = tf::make_template("UNMASKED", tpl_rgba);
  EXPECT_TRUE(unmasked.alpha_mask.empty());
  const double s_unmasked = tf::match_template(unmasked, img, {}).score;
  EXPECT_LT(s_unmasked, 0.8);
  // One fully transparent pixel: now every pixel with alpha 0 or 1 is left out.
  tpl_rgba.at<cv::Vec4b>(0, 23)[3] = 0;
  const tf::Template masked = tf::make_template("MASKED", tpl_rgba);
  ASSERT_FALSE(masked.alpha_mask.empty());
  EXPECT_EQ(cv::countNonZero(masked.alpha_mask), 12 * 16);
  const tf::TemplateMatch m = tf::match_template(masked, img, {});
  EXPECT_GT(m.score, 0.99);
  EXPECT_EQ(m.region, cv::Rect(50, 50, 24, 16));
}

TEST(Search, ThresholdIsInclusive) {
  const cv::Mat tpl = textured(20, 20, 10);
  cv::Mat img = background();
  cv::Mat noisy = tpl.clone();
  cv::Mat noise(noisy.size(), CV_8UC3);
  cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 120);
  cv::add(noisy, noise, noisy);
  paste(img, noisy, 70, 30);
  const double score = tf::match_template(tf::make_template(std::nullopt, tpl), img, {}).score;
  ASSERT_GT(score, 0.2);
  ASSERT_LT(score, 0.99);
  EXPECT_TRUE(tf::search(tpl, img, {.threshold = score}).valid);
  EXPECT_FALSE(tf::search(tpl, img, {.threshold = std::nextafter(score, 2.0)}).valid);
  // A miss is not found but keeps the best place tried: its score and region.
  const tf::TemplateMatch miss = tf::search(tpl, img, {.threshold = 0.999});
  EXPECT_FALSE(miss.valid);
  EXPECT_FALSE(miss);
  EXPECT_TRUE(tf::search(tpl, img, {.threshold = score}));
  EXPECT_EQ(miss.score, score);
  EXPECT_EQ(miss.region, cv::Rect(70, 30, 20, 20));
  // Of several templates the best-scoring one, the first of equal scores.
  const tf::TemplateMatch best_miss = tf::search({textured(20, 20, 99), tpl, tpl}, img, {.threshold = 0.999});
  EXPECT_FALSE(best_miss.valid);
  EXPECT_EQ(best_miss.score, score);
  EXPECT_EQ(best_miss.region, cv::Rect(70, 30, 20, 20));
}

TEST(Search, FirstHitAndBestMatchRules) {
  const cv::Mat exact = textured(20, 20, 11);
  cv::Mat img = background();
  paste(img, exact, 150, 80);
  cv::Mat weak = exact.clone();
  cv::Mat noise(weak.size(), CV_8UC3);
  cv::RNG(4).fill(noise, cv::RNG::UNIFORM, 0, 150);
  cv::add(weak, noise, weak);  // scores clearly lower than the exact picture
  const double weak_score = tf::match_template(tf::make_template(std::nullopt, weak), img, {}).score;
  ASSERT_GT(weak_score, 0.3);
  ASSERT_LT(weak_score, 0.95);
  const tf::SearchParams p{.threshold = weak_score - 0.01};
  // Without best_match the first template over the threshold is returned, though a later one is better.
  EXPECT_NEAR(tf::search({weak, exact}, img, p).score, weak_score, 1e-9);
  tf::SearchParams best = p;
  best.best_match = true;
  EXPECT_NEAR(tf::search({weak, exact}, img, best).score, 1.0, 1e-4);
  // Equal scores: the first in the reference wins.
  const tf::TemplateMatch tie = tf::search({"foo_bar", exact, "FOO_BAR"}, [&] {
    cv::Mat i = img.clone();
    paste(i, tf::get_template("FOO_BAR"), 10, 10);
    return i;
  }(), {.threshold = 0.9, .best_match = true});
  EXPECT_EQ(tie.name, "FOO_BAR");
  EXPECT_EQ(tie.region, cv::Rect(10, 10, 20, 12));
}

TEST(Search, FlatAreasScoreZeroNotNaN) {
  const cv::Mat tpl = textured(10, 10, 12);
  const cv::Mat flat(60, 60, CV_8UC3, cv::Scalar(40, 40, 40));
  for (bool grey : {false, true}) {
    const tf::TemplateMatch m = tf::match_template(tf::make_template(std::nullopt, tpl), flat,
                                                   {.use_grayscale = grey});
    EXPECT_TRUE(m.valid);
    EXPECT_TRUE(std::isfinite(m.score));
    EXPECT_EQ(m.score, 0.0);
    EXPECT_EQ(m.region, cv::Rect(0, 0, 10, 10));  // first maximum in row order
  }
}

TEST(Search, TheFirstOfEqualPlacesInRowOrderWins) {
  const cv::Mat icon = textured(12, 12, 14);
  for (const auto& [first, second] : {std::pair{cv::Point(200, 20), cv::Point(20, 100)},
                                      std::pair{cv::Point(30, 50), cv::Point(150, 50)},
                                      std::pair{cv::Point(5, 5), cv::Point(6, 5)}}) {
    cv::Mat img = background();
    paste(img, icon, second.x, second.y);
    paste(img, icon, first.x, first.y);
    EXPECT_EQ(tf::search(icon, img, {.threshold = 0.9}).region->tl(), first) << first << " " << second;
  }
}

TEST(Search, GreyAndColourFilterModes) {
  // A red mark and a blue mark of the same shape: grey matching cannot tell them apart as well as
  // the colour filter can, which keeps only the red one.
  cv::Mat img(80, 160, CV_8UC3, cv::Scalar(20, 20, 20));
  auto mark = [](cv::Scalar colour) {
    cv::Mat m(20, 20, CV_8UC3, cv::Scalar(20, 20, 20));
    cv::circle(m, {10, 10}, 6, colour, cv::FILLED);
    cv::rectangle(m, {2, 2}, {6, 17}, colour, cv::FILLED);
    return m;
  };
  paste(img, mark({200, 30, 30}), 20, 30);  // blue
  paste(img, mark({30, 30, 200}), 110, 30);  // red
  const cv::Mat red = mark({30, 30, 200});
  // In grey both marks correlate perfectly (brightness differs only by an affine change): the
  // first maximum in row order, the blue mark, wins.
  const tf::TemplateMatch grey = tf::search(red, img, {.threshold = 0.9, .use_grayscale = true});
  ASSERT_TRUE(grey.valid);
  EXPECT_EQ(grey.region, cv::Rect(20, 30, 20, 20));
  // The colour range wins over the grey flag and keeps only the red mark.
  const grindle::config::ColorRange reds{{-10, 100, 100}, {10, 255, 255}};
  const tf::TemplateMatch coloured =
      tf::search(red, img, {.threshold = 0.9, .use_grayscale = true, .color_match = reds});
  ASSERT_TRUE(coloured.valid);
  EXPECT_EQ(coloured.region, cv::Rect(110, 30, 20, 20));
}

TEST(SearchAll, FindsEveryIconOnceAndLeavesTheInputAlone) {
  const cv::Mat icon = textured(16, 16, 13);
  cv::Mat img = background(300, 120);
  for (int x : {20, 120, 240}) paste(img, icon, x, 40 + x / 10);
  const cv::Mat before = img.clone();
  const auto hits = tf::search_all(icon, img, {.threshold = 0.9});
  ASSERT_EQ(hits.size(), 3u);
  std::vector<int> xs;
  for (const auto& h : hits) xs.push_back(h.region->x);
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<int>{20, 120, 240}));
  EXPECT_EQ(cv::norm(before, img, cv::NORM_INF), 0.0);
  // Several templates: each place is taken once, by the first template that finds it.
  const cv::Mat other = textured(16, 16, 15);
  paste(img, other, 60, 90);
  const auto mixed = tf::search_all({other, icon}, img, {.threshold = 0.9});
  EXPECT_EQ(mixed.size(), 4u);
  // Blacked-out places score 0: a threshold that 0 reaches would never end.
  EXPECT_THROW(tf::search_all(icon, img, {.threshold = 0.0}), std::invalid_argument);
}

TEST(Ref, LoadingScreenNamingAndLogText) {
  EXPECT_TRUE(tf::Ref("LOADING").names_loading_screen());
  EXPECT_TRUE(tf::Ref("A5_LOADING_2").names_loading_screen());
  EXPECT_TRUE(tf::Ref({"PLAY_BTN", "LOADING"}).names_loading_screen());
  EXPECT_FALSE(tf::Ref({"PLAY_BTN", "A5_LOADING_2"}).names_loading_screen());
  EXPECT_FALSE(tf::Ref("PLAY_BTN").names_loading_screen());
  EXPECT_EQ(tf::Ref("PLAY_BTN").to_string(), "PLAY_BTN");
  EXPECT_EQ(tf::Ref({"A", "B"}).to_string(), "['A', 'B']");
}

TEST(LoadTemplate, MissingFileIsNoValueAndABrokenFileIsAnError) {
  EXPECT_FALSE(grindle::misc::load_template("assets/templates/none_here.png").has_value());
  EXPECT_FALSE(grindle::misc::load_template("assets/templates").has_value());  // a folder, not a file
  std::ofstream("broken.png") << "not a png at all";
  try {
    grindle::misc::load_template("broken.png");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Could not load template: broken.png");
  }
  // Alpha kept as stored.
  cv::Mat rgba(4, 4, CV_8UC4, cv::Scalar(1, 2, 3, 0));
  cv::imwrite("rgba.png", rgba);
  EXPECT_EQ(grindle::misc::load_template("rgba.png")->channels(), 4);
}
