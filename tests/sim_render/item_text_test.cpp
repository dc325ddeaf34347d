// Item text as the simulated game draws it: colours the readers' colour ranges accept, dark
// boxes, label sizes, and text that stays sharp in a frame whose world is blurred.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <opencv2/imgproc.hpp>

#include "sim/core/game.h"
#include "sim/core/registry.h"
#include "sim/render/item_text.h"
#include "utils/misc.h"

namespace grindle::sim::render {
namespace {

struct HsvRange {
  std::array<int, 3> lower{}, upper{};
};

// The [colors] section of the shipped game.ini: "name = h, s, v, h, s, v".
std::map<std::string, HsvRange> colour_ranges() {
  std::ifstream in(std::string(GRINDLE_SOURCE_DIR) + "/config/game.ini");
  std::map<std::string, HsvRange> out;
  std::string line;
  bool in_colours = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') in_colours = line.rfind("[colors]", 0) == 0;
    if (!in_colours || line.empty() || line[0] == '#' || line.find('=') == std::string::npos) continue;
    std::string name = line.substr(0, line.find('='));
    name.erase(name.find_last_not_of(' ') + 1);
    std::stringstream values(line.substr(line.find('=') + 1));
    HsvRange r;
    char comma;
    values >> r.lower[0] >> comma >> r.lower[1] >> comma >> r.lower[2] >> comma >> r.upper[0] >> comma >>
        r.upper[1] >> comma >> r.upper[2];
    out[name] = r;
  }
  return out;
}

const std::vector<ItemColour> kColours{ItemColour::white, ItemColour::gray,  ItemColour::blue,   ItemColour::green,
                                       ItemColour::yellow, ItemColour::gold, ItemColour::orange, ItemColour::red};

// Share of the glyphs' core pixels (the inside of the strokes, not their anti-aliased edges)
// that lie inside the colour range of `name`; and the largest share inside another text
// colour's range.
std::pair<double, double> in_range(const cv::Mat& img, ItemColour colour,
                                   const std::map<std::string, HsvRange>& ranges) {
  std::vector<cv::Mat> ch;
  cv::split(img, ch);
  const cv::Mat most = cv::max(cv::max(ch[0], ch[1]), ch[2]);
  const cv::Scalar c = bgr(colour);
  const cv::Mat core = most >= 0.8 * std::max({c[0], c[1], c[2]});
  const double n = cv::countNonZero(core);
  if (n == 0) return {0.0, 0.0};
  auto share = [&](const HsvRange& r) {
    const auto [mask, filtered] = misc::color_filter(img, r.lower, r.upper);
    return cv::countNonZero(mask & core) / n;
  };
  double other = 0;
  for (ItemColour o : kColours)
    if (o != colour) other = std::max(other, share(ranges.at(std::string(colour_name(o)))));
  return {share(ranges.at(std::string(colour_name(colour)))), other};
}

TEST(ItemText, EveryColourIsReadAsItselfByTheColourRanges) {
  const auto ranges = colour_ranges();
  ItemTextPainter painter;
  for (ItemColour c : kColours) {
    const std::string name(colour_name(c));
    ASSERT_TRUE(ranges.count(name)) << name;
    EXPECT_EQ(colour_by_name(name), c);
    const cv::Mat label = painter.label("SHAKO OF THE WHALE", c);
    const auto [own, other] = in_range(label, c, ranges);
    EXPECT_GT(own, 0.6) << name;
    EXPECT_LT(other, own / 4) << name;
  }
  EXPECT_FALSE(colour_by_name("purple"));
}

TEST(ItemText, TooltipIsANearBlackBoxWithItsLinesCentredInTheirColours) {
  ItemTextPainter painter;
  const std::vector<TextLine> lines{{"HARLEQUIN CREST", ItemColour::gold}, {"SHAKO", ItemColour::gold},
                                    {"DEFENSE: 141", ItemColour::white}, {"+2 TO ALL SKILLS", ItemColour::blue}};
  const cv::Mat box = painter.tooltip(lines, {.min_width = 260});
  EXPECT_EQ(box.size(), painter.tooltip_size(lines, {.min_width = 260}));
  EXPECT_EQ(box.cols, 260);
  cv::Mat grey;
  cv::cvtColor(box, grey, cv::COLOR_BGR2GRAY);
  EXPECT_LT(cv::mean(grey)[0], 35);  // what the tooltip reader accepts as a box
  double lo, hi;
  cv::minMaxLoc(grey, &lo, &hi);
  EXPECT_LT(lo, 14);
  // Anti-aliased: edges between box and glyph, not only the two colours.
  EXPECT_GT(cv::countNonZero((grey > 30) & (grey < 150)), 50);
  // Four lines of ink, each centred.
  cv::Mat rows;
  cv::reduce(grey > 100, rows, 1, cv::REDUCE_MAX);
  int bands = 0;
  for (int y = 1; y < rows.rows; ++y) bands += rows.at<uchar>(y) && !rows.at<uchar>(y - 1);
  EXPECT_EQ(bands, 4);
  cv::Mat nz;
  cv::findNonZero(grey > 100, nz);
  const cv::Rect ink = cv::boundingRect(nz);
  EXPECT_NEAR(ink.x, box.cols - ink.x - ink.width, 2);
}

TEST(ItemText, LabelBoxesStayWithinTheGameSizes) {
  ItemTextPainter painter;
  for (int h = 8; h <= 40; ++h) {
    const cv::Size s = painter.label_size("JAH RUNE", {.text_height = h});
    EXPECT_GE(s.height, kMinLabelBoxHeight) << h;
    EXPECT_LE(s.height, kMaxLabelBoxHeight) << h;
  }
  const cv::Size s = painter.label_size("JAH RUNE");
  EXPECT_EQ(s.width, painter.text_width("JAH RUNE", kLabelTextHeight) + 2 * LabelStyle{}.pad_x);
  // Wider text, wider box; the same text at a larger size, larger.
  EXPECT_GT(painter.label_size("JAH RUNE OF THE WHALE").width, s.width);
  EXPECT_GT(painter.label_size("JAH RUNE", {.text_height = 20}).height, s.height);
}

TEST(ItemText, DrawnLabelsAndTooltipsAreClippedToTheFrame) {
  ItemTextPainter painter;
  cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(90, 90, 90));
  const cv::Rect inside = painter.draw_label(frame, {640, 300}, "GRAND CHARM", ItemColour::blue);
  EXPECT_EQ(inside.size(), painter.label_size("GRAND CHARM"));
  EXPECT_NEAR(inside.x + inside.width / 2, 640, 1);
  const cv::Rect edge = painter.draw_label(frame, {2, 710}, "GRAND CHARM", ItemColour::blue);
  EXPECT_EQ(edge.x, 0);
  EXPECT_EQ(edge.y + edge.height, 720);
  EXPECT_TRUE(painter.draw_label(frame, {-500, 300}, "GRAND CHARM", ItemColour::blue).empty());
  // A tooltip at the frame's top right corner is moved inside.
  const cv::Rect t = painter.draw_tooltip(frame, {1270, 5}, {{"SHAKO", ItemColour::gold}}, {.min_width = 240});
  EXPECT_EQ(t.width, 240);
  EXPECT_EQ(t.x + t.width, 1280);
  EXPECT_EQ(t.y, 0);
}

// A layer that draws a label over a striped world and keeps it sharp.
class LabelLayer : public Layer {
 public:
  int z() const override { return 10; }
  bool active(const Game&) const override { return true; }
  void draw(cv::Mat& frame, const Game& game) const override {
    for (int x = 0; x < frame.cols; x += 4) cv::line(frame, {x, 0}, {x, frame.rows}, cv::Scalar(160, 160, 160), 2);
    area = painter.draw_label(frame, {640, 300}, "TOWER SHIELD", ItemColour::white);
    game.keep_sharp(area);
  }
  mutable cv::Rect area;
  ItemTextPainter painter;
};

TEST(ItemText, GameKeepsTextSharpWhileTheWorldIsBlurred) {
  Registry registry;
  registry.add_screen("plain", [] {
    struct Plain : Screen {
      void draw(cv::Mat& frame, const Game&) const override { frame.setTo(cv::Scalar(40, 40, 40)); }
    };
    return std::make_unique<Plain>();
  });
  registry.add_layer("labels", [] { return std::make_unique<LabelLayer>(); });
  Game game({.seed = 3, .realism = {.brightness_jitter = 0.0, .noise_stddev = 0.0, .blur_kernel = 3},
             .start_screen = "plain"},
            registry);
  const cv::Mat clean = game.clean_frame();
  const cv::Mat frame = game.frame();
  ItemTextPainter painter;
  const cv::Size label = painter.label_size("TOWER SHIELD");
  const cv::Rect area(640 - label.width / 2, 300, label.width, label.height);
  // Text: pixel for pixel as drawn. World: the stripes are smeared.
  EXPECT_EQ(cv::norm(frame(area), clean(area), cv::NORM_INF), 0);
  const cv::Rect world(100, 100, 200, 100);
  EXPECT_GT(cv::norm(frame(world), clean(world), cv::NORM_INF), 40);
  // With noise and jitter on, the text changes too, but only by noise.
  game.set_realism({.brightness_jitter = 0.04, .noise_stddev = 2.0, .blur_kernel = 3});
  const cv::Mat noisy = game.frame();
  EXPECT_GT(cv::norm(noisy(area), clean(area), cv::NORM_INF), 0);
  cv::Mat diff;
  cv::absdiff(noisy(area), clean(area), diff);
  EXPECT_LT(cv::mean(diff)[0], 8);
}

TEST(ItemText, CapturedCopiesGetNoiseAndJitterButNoBlur) {
  ItemTextPainter painter;
  const cv::Mat label = painter.label("BER RUNE", ItemColour::orange, {.text_height = 14});
  const cv::Mat a = as_captured(label, Realism{}, 5, 1), b = as_captured(label, Realism{}, 5, 1);
  const cv::Mat c = as_captured(label, Realism{}, 5, 2);
  EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0);  // deterministic
  EXPECT_GT(cv::norm(a, c, cv::NORM_INF), 0);  // another frame, other noise
  // No blur: the mean difference stays at the noise's size (a 3x3 blur of small text moves
  // edge pixels by far more).
  cv::Mat diff, blurred, bdiff;
  cv::absdiff(a, label, diff);
  cv::blur(label, blurred, {3, 3});
  cv::absdiff(blurred, label, bdiff);
  EXPECT_LT(cv::mean(diff)[2], 8);
  EXPECT_GT(cv::mean(bdiff)[2], 2 * cv::mean(diff)[2]);
  EXPECT_EQ(cv::norm(as_captured(label, Realism::none(), 5, 1), label, cv::NORM_INF), 0);
}

}  // namespace
}  // namespace grindle::sim::render
