#pragma once
// Small image, geometry and text helpers shared by the perception code.
//
// Namespace: grindle::misc (all helpers of this family use it, also those that need the
// template store, which live in their own file).
//
// Conventions: images are cv::Mat (8-bit BGR, or single-channel 8-bit masks); a region of
// interest ("roi") is a cv::Rect (left, top, width, height) in the screen frame; points are
// cv::Point. to_rect() turns any record with x, y, width, height (such as config::Roi) into a
// cv::Rect; color_filter() takes any record with `lower` and `upper` HSV triples (such as
// config::ColorRange).
#include <opencv2/core.hpp>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace grindle::misc {

template <class R>
cv::Rect to_rect(const R& r) {
  return cv::Rect(r.x, r.y, r.width, r.height);
}

// The part of `img` inside `roi`, cut off at the image edges (a view sharing img's pixels; clone
// it before drawing on it). A roi outside the image gives an empty image.
cv::Mat cut_roi(const cv::Mat& img, const cv::Rect& roi);

enum class MaskMode {
  regular,  // a new black image of img's shape with only the roi copied in
  inverse,  // paints the roi black in `img` itself (its far corner x + width, y + height included)
            // and returns it
};
// The masked image; no value for a mode outside MaskMode.
[[nodiscard]] std::optional<cv::Mat> mask_by_roi(cv::Mat& img, const cv::Rect& roi, MaskMode mode = MaskMode::regular);

// Strict on all four sides: left < x < left + width and top < y < top + height.
bool is_in_roi(const cv::Rect& roi, const cv::Point& p);

// (round(left + width / 2), round(top + height / 2)), halves rounded to the even neighbour.
cv::Point roi_center(const cv::Rect& roi);

// The crop around the non-zero pixels of a single-channel image and its roi
// (min x, min y, max x - min x, max y - min y): the last non-zero row and column fall outside.
// An image without non-zero pixels gives an empty image and an empty roi.
std::pair<cv::Mat, cv::Rect> trim_black(const cv::Mat& gray);

// The colour image with every bright region (grey value > threshold) that touches the image
// border painted black.
cv::Mat erode_to_black(const cv::Mat& img, int threshold = 14);

// (mask, filtered image) for an HSV range on OpenCV's scale (hue 0..180). A lower hue below 0
// or an upper hue above 180 wraps around red. The mask is 255 inside the range; the filtered
// image is the input with every pixel outside the mask black.
std::pair<cv::Mat, cv::Mat> color_filter(const cv::Mat& img, const std::array<int, 3>& lower,
                                         const std::array<int, 3>& upper);
template <class Range>
std::pair<cv::Mat, cv::Mat> color_filter(const cv::Mat& img, const Range& range) {
  return color_filter(img, range.lower, range.upper);
}

// For a 4-channel image whose smallest alpha is 0: 255 where alpha > 1, else 0. Otherwise no
// value (the whole picture takes part in matching).
std::optional<cv::Mat> alpha_to_mask(const cv::Mat& img);

// Same shape (rows, columns, channels, depth) and every byte equal. Logs at debug level
// "image_is_equal: Image shape is not equal" when the shapes differ.
bool image_is_equal(const cv::Mat& a, const cv::Mat& b);

// Every file below `path`, recursively, as joined paths (sorted). A missing folder gives none.
std::vector<std::string> list_files_in_folder(const std::string& path);

// Whole seconds (fraction dropped) as hh:mm:ss, each part at least two digits: 125.9 -> 00:02:05,
// 360000 -> 100:00:00.
std::string hms(double seconds);

// Turns a 2-vector by `degrees` (counter-clockwise in a y-up frame).
cv::Point2d rotate_vec(const cv::Point2d& v, double degrees);
// The vector divided by its length; the zero vector stays zero.
cv::Point2d unit_vector(const cv::Point2d& v);
// A copy of cast_dir turned by a random angle in [-spread_deg/2, spread_deg/2) and lengthened by
// a random number of pixels in [radius_spread.first, radius_spread.second).
cv::Point2d arc_spread(const cv::Point2d& cast_dir, double spread_deg = 10,
                       std::pair<double, double> radius_spread = {0.95, 1.05});

struct BestMatchResult {
  std::string match;             // the chosen entry
  int score = 0;                 // its Levenshtein distance to the input (in characters)
  double score_normalized = 0;   // 1 - distance / max(1, characters of the input)
};
// Levenshtein distance between two UTF-8 texts, counted in characters.
int levenshtein(const std::string& a, const std::string& b);
// The entry closest to `in_str` (the first on a tie); case and punctuation count. An empty list
// gives an empty match at the distance of the input to the empty text.
BestMatchResult find_best_match(const std::string& in_str, const std::vector<std::string>& str_list);

// A lower-case, hyphenated form of the text: "Tal Rasha's  Guardianship" -> "tal-rashas-guardianship",
// "Éclair_" -> "eclair". Without allow_unicode accents fall away and other non-ASCII is dropped.
std::string slugify(const std::string& value, bool allow_unicode = false);

}  // namespace grindle::misc
