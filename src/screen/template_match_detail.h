#pragma once
// Inside the template searches: the picture a search compares against, the score map of one
// template on it and the match record made from a place of that map.
#include <vector>

#include <opencv2/core.hpp>

#include "screen/frame.h"
#include "screen/template_finder.h"

namespace grindle::template_finder::detail {

// The picture a search compares against the templates: the roi cut out of the input and
// converted the way the parameters ask (colour filter, grey or colour as it is). Made once per
// search and shared by its templates. `image` may share pixels with the input or the frame.
struct Prepared {
  cv::Rect roi;      // as asked for (for messages)
  cv::Point origin;  // where the cut-out starts in the input (the roi cut off at the edges)
  cv::Mat image;
};
Prepared prepare(const cv::Mat& inp_img, const SearchParams& p);
Prepared prepare(const screen::Frame& frame, const SearchParams& p);

// The template picture compared in this mode.
cv::Mat template_image(const Template& tpl, const SearchParams& p);

// False (with the error line) when the cut-out is not strictly larger than the template or the
// channels differ.
bool comparable(const Template& tpl, const cv::Mat& timg, const Prepared& prep);

// The highest score of a map and its place (the first in row order).
struct MapMax {
  double score = 0;
  cv::Point at{0, 0};
};
// The score map of `timg` on `image` with NaN and infinities made 0, and its maximum.
MapMax score_map(const cv::Mat& image, const cv::Mat& timg, const cv::Mat& mask, cv::Mat& res);
// Makes NaN and infinities of a score map 0 and finds its maximum.
MapMax patch_and_max(cv::Mat& res);

// The match record of the place `at` of the map with score `score`.
TemplateMatch make_match(const Template& tpl, const cv::Mat& timg, const Prepared& prep, cv::Point at, double score);

// The references' templates, in order (keys upper-cased and looked up; images made templates).
std::vector<Template> resolve(const Ref& ref);

std::vector<TemplateMatch> search_all_prepared(const std::vector<Template>& templates, const Prepared& prep,
                                               const SearchParams& params);

}  // namespace grindle::template_finder::detail
