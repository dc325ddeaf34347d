#include "utils/misc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>

#include "utils/random.h"

namespace grindle::misc {
namespace {

namespace fs = std::filesystem;

// A BGR pixel of the given OpenCV hue at full saturation and value.
cv::Vec3b bgr_of_hue(int hue) {
  cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(hue, 255, 255)), bgr;
  cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
  return bgr.at<cv::Vec3b>(0, 0);
}

TEST(CutRoi, CutsAndClipsAtEdges) {
  cv::Mat img(10, 20, CV_8UC1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) img.at<uchar>(y, x) = static_cast<uchar>(y * 20 + x);
  const cv::Mat cut = cut_roi(img, {3, 2, 4, 5});
  EXPECT_EQ(cut.size(), cv::Size(4, 5));
  EXPECT_EQ(cut.at<uchar>(0, 0), 2 * 20 + 3);
  EXPECT_EQ(cut_roi(img, {15, 8, 10, 10}).size(), cv::Size(5, 2));
  EXPECT_TRUE(cut_roi(img, {30, 0, 5, 5}).empty());
}

TEST(MaskByRoi, RegularInverseAndUnknown) {
  cv::Mat img(6, 6, CV_8UC3, cv::Scalar(9, 9, 9));
  auto regular = mask_by_roi(img, {1, 1, 2, 2});
  ASSERT_TRUE(regular);
  EXPECT_EQ(cv::countNonZero(regular->reshape(1)), 2 * 2 * 3);
  EXPECT_EQ(img.at<cv::Vec3b>(0, 0)[0], 9);  // the input is untouched

  auto inverse = mask_by_roi(img, {1, 1, 2, 2}, MaskMode::inverse);
  ASSERT_TRUE(inverse);
  EXPECT_EQ(inverse->data, img.data);  // painted in place
  // The far corner (3, 3) is included: a 3 x 3 black square.
  EXPECT_EQ(img.at<cv::Vec3b>(3, 3)[0], 0);
  EXPECT_EQ(img.at<cv::Vec3b>(4, 4)[0], 9);
  EXPECT_EQ(cv::countNonZero(img.reshape(1)), (36 - 9) * 3);

  EXPECT_FALSE(mask_by_roi(img, {0, 0, 1, 1}, static_cast<MaskMode>(7)));  // not a mode
}

TEST(IsInRoi, StrictOnAllSides) {
  const cv::Rect roi(10, 20, 30, 40);
  struct Case {
    cv::Point p;
    bool in;
  };
  for (const auto& c : {Case{{11, 21}, true}, Case{{10, 30}, false}, Case{{40, 30}, false}, Case{{39, 59}, true},
                        Case{{20, 20}, false}, Case{{20, 60}, false}}) {
    EXPECT_EQ(is_in_roi(roi, c.p), c.in) << c.p;
  }
}

TEST(RoiCenter, HalvesRoundToEven) {
  EXPECT_EQ(roi_center({10, 10, 5, 5}), cv::Point(12, 12));
  EXPECT_EQ(roi_center({10, 10, 7, 7}), cv::Point(14, 14));
  EXPECT_EQ(roi_center({0, 0, 4, 6}), cv::Point(2, 3));
  EXPECT_EQ(roi_center({-3, 0, 0, 3}), cv::Point(-3, 2));  // 1.5 -> 2
}

TEST(TrimBlack, RoiExcludesLastRowAndColumn) {
  cv::Mat img = cv::Mat::zeros(10, 10, CV_8UC1);
  img.at<uchar>(3, 2) = 200;  // (x, y) = (2, 3)
  img.at<uchar>(8, 6) = 100;  // (6, 8)
  const auto [crop, roi] = trim_black(img);
  EXPECT_EQ(roi, cv::Rect(2, 3, 4, 5));
  EXPECT_EQ(crop.rows, 5);
  EXPECT_EQ(crop.cols, 4);
  EXPECT_EQ(crop.at<uchar>(0, 0), 200);

  const auto [none, empty_roi] = trim_black(cv::Mat::zeros(4, 4, CV_8UC1));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(empty_roi, cv::Rect());
}

TEST(ErodeToBlack, RemovesOnlyBorderConnectedBrightRegions) {
  cv::Mat img = cv::Mat::zeros(20, 20, CV_8UC3);
  // An L-shaped bright region touching the left border, reaching deep into the image.
  cv::rectangle(img, cv::Rect(0, 2, 10, 2), cv::Scalar(200, 200, 200), cv::FILLED);
  cv::rectangle(img, cv::Rect(8, 2, 2, 12), cv::Scalar(200, 200, 200), cv::FILLED);
  // An island in the middle and a dim pixel on the border.
  cv::rectangle(img, cv::Rect(13, 13, 3, 3), cv::Scalar(50, 60, 70), cv::FILLED);
  img.at<cv::Vec3b>(19, 19) = cv::Vec3b(10, 10, 10);
  const cv::Mat out = erode_to_black(img);
  EXPECT_EQ(out.at<cv::Vec3b>(2, 0), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(out.at<cv::Vec3b>(13, 9), cv::Vec3b(0, 0, 0));  // far end of the L
  EXPECT_EQ(out.at<cv::Vec3b>(14, 14), cv::Vec3b(50, 60, 70));
  EXPECT_EQ(out.at<cv::Vec3b>(19, 19), cv::Vec3b(10, 10, 10));  // below the threshold: kept
  EXPECT_EQ(img.at<cv::Vec3b>(2, 0), cv::Vec3b(200, 200, 200));  // input unchanged
}

struct HueCase {
  std::array<int, 3> lower, upper;
  std::vector<int> kept, dropped;
};
class ColorFilterHue : public ::testing::TestWithParam<HueCase> {};

TEST_P(ColorFilterHue, KeepsHuesInsideWrappedRange) {
  const auto& c = GetParam();
  std::vector<int> hues = c.kept;
  hues.insert(hues.end(), c.dropped.begin(), c.dropped.end());
  cv::Mat img(1, static_cast<int>(hues.size()), CV_8UC3);
  for (std::size_t i = 0; i < hues.size(); ++i) img.at<cv::Vec3b>(0, static_cast<int>(i)) = bgr_of_hue(hues[i]);
  const auto [mask, filtered] = color_filter(img, c.lower, c.upper);
  for (std::size_t i = 0; i < hues.size(); ++i) {
    const bool keep = i < c.kept.size();
    EXPECT_EQ(mask.at<uchar>(0, static_cast<int>(i)), keep ? 255 : 0) << "hue " << hues[i];
    EXPECT_EQ(filtered.at<cv::Vec3b>(0, static_cast<int>(i)), keep ? img.at<cv::Vec3b>(0, static_cast<int>(i)) : cv::Vec3b())
        << "hue " << hues[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ColorFilterHue,
    ::testing::Values(HueCase{{-10, 100, 100}, {10, 255, 255}, {0, 5, 10, 170, 175, 179}, {12, 90, 160}},
                      HueCase{{170, 100, 100}, {190, 255, 255}, {170, 179, 0, 10}, {12, 160, 90}},
                      HueCase{{50, 100, 100}, {70, 255, 255}, {50, 60, 70}, {40, 80, 0}}));

TEST(ColorFilter, SaturationAndValueBoundsApply) {
  cv::Mat img(1, 2, CV_8UC3);
  img.at<cv::Vec3b>(0, 0) = bgr_of_hue(5);
  img.at<cv::Vec3b>(0, 1) = cv::Vec3b(30, 30, 30);  // grey: saturation 0
  const auto [mask, filtered] = color_filter(img, std::array{-10, 100, 100}, std::array{10, 255, 255});
  EXPECT_EQ(mask.at<uchar>(0, 0), 255);
  EXPECT_EQ(mask.at<uchar>(0, 1), 0);
}

TEST(AlphaToMask, OnlyWithAFullyTransparentPixel) {
  cv::Mat opaque(2, 2, CV_8UC4, cv::Scalar(1, 2, 3, 255));
  EXPECT_FALSE(alpha_to_mask(opaque));
  opaque.at<cv::Vec4b>(0, 1)[3] = 1;  // alpha 1 is not fully transparent
  EXPECT_FALSE(alpha_to_mask(opaque));
  opaque.at<cv::Vec4b>(0, 0)[3] = 0;
  const auto mask = alpha_to_mask(opaque);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->type(), CV_8UC1);
  EXPECT_EQ(mask->at<uchar>(0, 0), 0);
  EXPECT_EQ(mask->at<uchar>(0, 1), 0);  // alpha 1 is left out too
  EXPECT_EQ(mask->at<uchar>(1, 0), 255);
  EXPECT_FALSE(alpha_to_mask(cv::Mat(2, 2, CV_8UC3, cv::Scalar::all(0))));
}

TEST(ImageIsEqual, ShapeAndBytes) {
  cv::Mat a(3, 4, CV_8UC3, cv::Scalar(1, 2, 3));
  cv::Mat b = a.clone();
  EXPECT_TRUE(image_is_equal(a, b));
  b.at<cv::Vec3b>(2, 3)[2] = 4;
  EXPECT_FALSE(image_is_equal(a, b));
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(image_is_equal(a, cv::Mat(4, 3, CV_8UC3, cv::Scalar(1, 2, 3))));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("DEBUG      image_is_equal: Image shape is not equal"), std::string::npos) << out;
  EXPECT_FALSE(image_is_equal(a, cv::Mat(3, 4, CV_8UC1, cv::Scalar(1))));
  cv::Mat big(6, 8, CV_8UC3, cv::Scalar(1, 2, 3));
  EXPECT_TRUE(image_is_equal(a, big(cv::Rect(2, 2, 4, 3))));  // a view with a row stride
}

TEST(Hms, WholeSecondsAtLeastTwoDigits) {
  EXPECT_EQ(hms(125.9), "00:02:05");
  EXPECT_EQ(hms(360000), "100:00:00");
  EXPECT_EQ(hms(0), "00:00:00");
  EXPECT_EQ(hms(37 * 60), "00:37:00");
  EXPECT_EQ(hms(3661), "01:01:01");
}

TEST(Vectors, RotateAndUnit) {
  const auto r = rotate_vec({1, 0}, 90);
  EXPECT_NEAR(r.x, 0, 1e-12);
  EXPECT_NEAR(r.y, 1, 1e-12);
  const auto u = unit_vector({3, 4});
  EXPECT_DOUBLE_EQ(u.x, 0.6);
  EXPECT_DOUBLE_EQ(u.y, 0.8);
  EXPECT_EQ(unit_vector({0, 0}), cv::Point2d(0, 0));
}

TEST(ArcSpread, LengthGrowsByPixelsAngleWithinSpread) {
  random::set_seed(11);
  const cv::Point2d dir(100, 0);
  double min_len = 1e9, max_len = 0, min_ang = 1e9, max_ang = -1e9;
  for (int i = 0; i < 2000; ++i) {
    const auto v = arc_spread(dir);
    const double len = std::hypot(v.x, v.y);
    const double ang = std::atan2(v.y, v.x) * 180 / CV_PI;
    min_len = std::min(min_len, len);
    max_len = std::max(max_len, len);
    min_ang = std::min(min_ang, ang);
    max_ang = std::max(max_ang, ang);
  }
  EXPECT_GE(min_len, 100.95 - 1e-9);
  EXPECT_LT(max_len, 101.05);
  EXPECT_GE(min_ang, -5);
  EXPECT_LT(max_ang, 5);
  EXPECT_LT(min_ang, -4);  // the whole spread is used
  EXPECT_GT(max_ang, 4);
}

TEST(FindBestMatch, ClosestFirstOnTie) {
  const std::vector<std::string> names = {"Shako", "Harlequin Crest", "Harlequin Crust", "Arreat's Face"};
  auto r = find_best_match("Harlequin Crost", names);
  EXPECT_EQ(r.match, "Harlequin Crest");  // distance 1 to both; the first wins
  EXPECT_EQ(r.score, 1);
  EXPECT_DOUBLE_EQ(r.score_normalized, 1.0 - 1.0 / 15);
  r = find_best_match("Shako", names);
  EXPECT_EQ(r.score, 0);
  EXPECT_DOUBLE_EQ(r.score_normalized, 1.0);
  r = find_best_match("ab", {"abcdef"});
  EXPECT_EQ(r.score, 4);
  EXPECT_DOUBLE_EQ(r.score_normalized, -1.0);  // below 0 when the distance exceeds the length
  r = find_best_match("", {"xy"});
  EXPECT_DOUBLE_EQ(r.score_normalized, -1.0);  // max(1, 0) in the denominator
  EXPECT_EQ(levenshtein("Éclair", "Eclair"), 1);  // characters, not bytes
  EXPECT_EQ(find_best_match("abc", {}).match, "");
}

TEST(Slugify, Examples) {
  EXPECT_EQ(slugify("Harlequin Crest"), "harlequin-crest");
  EXPECT_EQ(slugify(" Tal Rasha's  Guardianship "), "tal-rashas-guardianship");
  EXPECT_EQ(slugify("Éclair_"), "eclair");
  EXPECT_EQ(slugify("a -- b__c--"), "a-b__c");
  EXPECT_EQ(slugify("Über Straße", true), "über-straße");
  EXPECT_EQ(slugify("ﬁre"), "fire");  // compatibility ligature decomposed
}

TEST(ListFilesInFolder, RecursiveJoinedPaths) {
  const fs::path root = fs::absolute("list-files");
  fs::remove_all(root);
  fs::create_directories(root / "a" / "b");
  for (const auto& p : {root / "x.png", root / "a" / "y.PNG", root / "a" / "b" / "z.txt"}) std::ofstream(p) << "x";
  const auto files = list_files_in_folder(root.string());
  EXPECT_EQ(files, (std::vector<std::string>{(root / "a" / "b" / "z.txt").string(), (root / "a" / "y.PNG").string(),
                                             (root / "x.png").string()}));
  EXPECT_TRUE(list_files_in_folder((root / "missing").string()).empty());
}

}  // namespace
}  // namespace grindle::misc
