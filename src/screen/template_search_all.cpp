// search_all: every place where one of the templates is found, as if each hit were painted black
// on a copy of the picture and the templates matched again, but with one match per template.
//
// After a hit is painted, only the places whose window the paint touches can score differently.
// For each of them an upper bound of its new score is cheap to compute from sums over rectangles
// (integral images of the picture around the paint and of the zero-mean template): a place whose
// bound stays below the threshold cannot be a hit, and the map keeps the bound in place of its
// score; the rest are scored again on the painted picture (directly for a few places, else in one
// small match over the box that holds them). Every other score stays the one matchTemplate gave,
// so the hits and their order are those of matching again each time.
#include <algorithm>
#include <cmath>
#include <map>

#include <opencv2/imgproc.hpp>

#include "screen/template_match_detail.h"

namespace grindle::template_finder::detail {
namespace {

// Bounds are compared with this much room for the rounding of matchTemplate's float scores.
constexpr double kMargin = 1e-4;

// Sum of channel c over [x0, x1) x [y0, y1) of an integral image (CV_64F, any channel count).
double rect_sum(const cv::Mat& integral, int c, int x0, int y0, int x1, int y1) {
  const int ch = integral.channels();
  const double* r0 = integral.ptr<double>(y0);
  const double* r1 = integral.ptr<double>(y1);
  return r1[x1 * ch + c] - r1[x0 * ch + c] - r0[x1 * ch + c] + r0[x0 * ch + c];
}

struct TemplateMap {
  const Template* tpl = nullptr;
  cv::Mat timg;
  // CV_32F: for each place the score on the painted picture, or an upper bound of it below the
  // threshold (a place that can no longer be a hit).
  cv::Mat res;
  bool usable = false;
  bool boundable = false;  // no mask: the bounds hold
  cv::Mat t_zero_mean;     // CV_64F, the template less its mean (per channel)
  cv::Mat t_sum, t_sq;     // integrals of the zero-mean template and of its square, per channel
  double t_norm2 = 0;      // sum of the squared zero-mean template over every channel
  // For a paint of a given size: the bound of the places by their offset from the paint's corner
  // that needs nothing of the picture (CV_64F, (w + tw - 1) x (h + th - 1)).
  std::map<std::pair<int, int>, cv::Mat> offset_bounds;
};

// The projection bound of a place whose window has the template's part `d` (template
// coordinates, not empty) painted: the window can at best follow the template outside `d` and
// the mean of its part inside.
double painted_part_bound(const TemplateMap& m, const cv::Rect& d) {
  double sq = 0, proj = 0;
  for (int c = 0; c < m.t_zero_mean.channels(); ++c) {
    const double s1 = rect_sum(m.t_sum, c, d.x, d.y, d.x + d.width, d.y + d.height);
    sq += rect_sum(m.t_sq, c, d.x, d.y, d.x + d.width, d.y + d.height);
    proj += s1 * s1 / d.area();
  }
  return std::sqrt(std::max(0.0, m.t_norm2 - sq + proj) / m.t_norm2) + kMargin;
}

const cv::Mat& offset_bounds(TemplateMap& m, cv::Size paint) {
  cv::Mat& table = m.offset_bounds[{paint.width, paint.height}];
  if (!table.empty()) return table;
  const int tw = m.timg.cols, th = m.timg.rows;
  table.create(paint.height + th - 1, paint.width + tw - 1, CV_64F);
  for (int oy = 0; oy < table.rows; ++oy) {
    for (int ox = 0; ox < table.cols; ++ox) {
      // The place at (ox - tw + 1, oy - th + 1) from the paint's corner.
      const cv::Rect window(ox - tw + 1, oy - th + 1, tw, th);
      const cv::Rect d = window & cv::Rect(0, 0, paint.width, paint.height);
      table.at<double>(oy, ox) = painted_part_bound(m, d - window.tl());
    }
  }
  return table;
}

TemplateMap make_map(const Template& tpl, const Prepared& prep, const SearchParams& params) {
  TemplateMap m;
  m.tpl = &tpl;
  m.timg = template_image(tpl, params);
  if (!comparable(tpl, m.timg, prep)) return m;
  m.usable = true;
  score_map(prep.image, m.timg, tpl.alpha_mask, m.res);
  m.boundable = tpl.alpha_mask.empty();
  if (m.boundable) {
    m.timg.convertTo(m.t_zero_mean, CV_64F);
    m.t_zero_mean -= cv::mean(m.t_zero_mean);
    cv::integral(m.t_zero_mean, m.t_sum, m.t_sq, CV_64F, CV_64F);
    for (int c = 0; c < m.t_zero_mean.channels(); ++c)
      m.t_norm2 += rect_sum(m.t_sq, c, 0, 0, m.t_zero_mean.cols, m.t_zero_mean.rows);
  }
  return m;
}

// The latest paint, and the sums of the picture around it, taken when a place first needs them:
// after the paint from the painted picture, before it from those plus the painted pixels' own.
struct Paint {
  cv::Rect painted;       // in the picture
  cv::Rect unclipped;     // the same before it was cut off at the picture's edges
  cv::Rect around;        // every window that the paint reaches lies in here
  std::vector<cv::Rect> earlier;  // earlier paints that reach into `around`
  const cv::Mat* work = nullptr;  // the painted picture
  cv::Mat was;                    // the painted pixels as they were

  void ensure_sums() {
    if (ready) return;
    cv::integral((*work)(around), after_sum, after_sq, CV_64F, CV_64F);
    cv::integral(was, was_sum, was_sq, CV_64F, CV_64F);
    ready = true;
  }
  // Sum and square sum of channel c over `r` (picture coordinates, inside `around`) after the paint.
  void after(int c, const cv::Rect& r, double& sum, double& sq) const {
    const int x0 = r.x - around.x, y0 = r.y - around.y;
    sum = rect_sum(after_sum, c, x0, y0, x0 + r.width, y0 + r.height);
    sq = rect_sum(after_sq, c, x0, y0, x0 + r.width, y0 + r.height);
  }
  // The same before the paint.
  void before(int c, const cv::Rect& r, double& sum, double& sq) const {
    after(c, r, sum, sq);
    const cv::Rect gone = r & painted;
    if (gone.empty()) return;
    double s = 0, q = 0;
    painted_part(c, gone, s, q);
    sum += s;
    sq += q;
  }
  // Sums of the pixels that were at `r` (inside the paint) before it.
  void painted_part(int c, const cv::Rect& r, double& sum, double& sq) const {
    const int x0 = r.x - painted.x, y0 = r.y - painted.y;
    sum = rect_sum(was_sum, c, x0, y0, x0 + r.width, y0 + r.height);
    sq = rect_sum(was_sq, c, x0, y0, x0 + r.width, y0 + r.height);
  }

 private:
  bool ready = false;
  cv::Mat after_sum, after_sq, was_sum, was_sq;
};

// Up to this many places are scored one by one; more in one matchTemplate call.
constexpr int kDirectPlaces = 64;

// The normalised correlation coefficient of the places of `box` on the painted picture, as
// matchTemplate computes it (window sums from the integrals after the paint).
void score_directly(TemplateMap& m, const cv::Mat& work, Paint& paint, const cv::Rect& box) {
  paint.ensure_sums();
  const int tw = m.timg.cols, th = m.timg.rows, ch = work.channels();
  const double n = static_cast<double>(tw) * th;
  const double tau = std::sqrt(m.t_norm2);
  for (int y = box.y; y < box.y + box.height; ++y) {
    float* res = m.res.ptr<float>(y);
    for (int x = box.x; x < box.x + box.width; ++x) {
      double var = 0;
      for (int c = 0; c < ch; ++c) {
        double s1 = 0, s2 = 0;
        paint.after(c, cv::Rect(x, y, tw, th), s1, s2);
        var += s2 - s1 * s1 / n;
      }
      double cross = 0;
      for (int ty = 0; ty < th; ++ty) {
        const uchar* img = work.ptr<uchar>(y + ty) + static_cast<std::ptrdiff_t>(x) * ch;
        const double* t = m.t_zero_mean.ptr<double>(ty);
        for (int i = 0; i < tw * ch; ++i) cross += img[i] * t[i];
      }
      const double denom = std::sqrt(std::max(var, 0.0)) * tau;
      double score = 0;
      if (std::abs(cross) < denom) {
        score = cross / denom;
      } else if (std::abs(cross) < denom * 1.125) {
        score = cross > 0 ? 1 : -1;
      }
      res[x] = static_cast<float>(score);
    }
  }
}

// Brings `m` up to date with the paint: places whose window it touches drop out when their
// bound says they cannot reach the threshold, and are matched again otherwise.
void update(TemplateMap& m, const cv::Mat& work, Paint& paint, double threshold) {
  const int tw = m.timg.cols, th = m.timg.rows, ch = work.channels();
  const cv::Rect& b = paint.painted;
  const int px0 = std::max(0, b.x - tw + 1), px1 = std::min(m.res.cols - 1, b.x + b.width - 1);
  const int py0 = std::max(0, b.y - th + 1), py1 = std::min(m.res.rows - 1, b.y + b.height - 1);
  if (px0 > px1 || py0 > py1) return;
  int bx0 = px1 + 1, bx1 = px0 - 1, by0 = py1 + 1, by1 = py0 - 1;  // box of the places to match again
  auto again = [&](int x, int y) {
    bx0 = std::min(bx0, x);
    bx1 = std::max(bx1, x);
    by0 = std::min(by0, y);
    by1 = std::max(by1, y);
  };
  const double n = static_cast<double>(tw) * th;
  const double tau = std::sqrt(m.t_norm2);
  const bool boundable = m.boundable && m.t_norm2 >= 1e-9;
  const cv::Mat* table = boundable ? &offset_bounds(m, paint.unclipped.size()) : nullptr;
  const cv::Point corner = paint.unclipped.tl();
  for (int y = py0; y <= py1; ++y) {
    float* res = m.res.ptr<float>(y);
    const double* by_offset = table ? table->ptr<double>(y - corner.y + th - 1) : nullptr;
    for (int x = px0; x <= px1; ++x) {
      if (!boundable) {
        again(x, y);
        continue;
      }
      // Most places: enough of the window is painted that its shape alone rules it out.
      const double first = by_offset[x - corner.x + tw - 1];
      if (first < threshold && static_cast<float>(first) < threshold) {
        res[x] = static_cast<float>(first);
        continue;
      }
      // The window, the painted part of it and the earlier paint that covers most of it (black as well).
      const cv::Rect window(x, y, tw, th);
      const cv::Rect d = window & b;
      cv::Rect e;
      for (const cv::Rect& q : paint.earlier) {
        const cv::Rect o = window & q;
        if (o.area() > e.area()) e = o;
      }
      const cv::Rect de = d & e;
      const double black_n = static_cast<double>(d.area()) + e.area() - de.area();
      auto t_sum = [&](const cv::Mat& integral, int c, const cv::Rect& r) {
        return r.empty() ? 0.0 : rect_sum(integral, c, r.x - x, r.y - y, r.x + r.width - x, r.y + r.height - y);
      };
      double t_part_sq = 0, t_black_sq = 0, t_black_proj = 0;
      for (int c = 0; c < ch; ++c) {
        const double part_sq = t_sum(m.t_sq, c, d);
        t_part_sq += part_sq;
        const double black_sum = t_sum(m.t_sum, c, d) + t_sum(m.t_sum, c, e) - t_sum(m.t_sum, c, de);
        t_black_sq += part_sq + t_sum(m.t_sq, c, e) - t_sum(m.t_sq, c, de);
        t_black_proj += black_sum * black_sum / black_n;
      }
      // The painted pixels are all equal now (this paint's and the earlier one's), so the window
      // can at best follow the template's part outside them plus the mean of its part inside.
      double bound = std::sqrt(std::max(0.0, m.t_norm2 - t_black_sq + t_black_proj) / m.t_norm2) + kMargin;
      if (bound >= threshold) {
        // The score before (or its bound) less what the painted pixels gave, over the new spread
        // (Cauchy-Schwarz for the painted part).
        paint.ensure_sums();
        double var_before = 0, var_after = 0, painted_sq = 0;
        for (int c = 0; c < ch; ++c) {
          double sb = 0, qb = 0, sa = 0, qa = 0, sd = 0, qd = 0;
          paint.before(c, window, sb, qb);
          paint.after(c, window, sa, qa);
          paint.painted_part(c, d, sd, qd);
          var_before += qb - sb * sb / n;
          var_after += qa - sa * sa / n;
          painted_sq += qd;
        }
        var_before = std::max(var_before, 0.0);
        var_after = std::max(var_after, 0.0);
        if (var_after == 0.0) {
          bound = 0.0;  // a flat window scores 0
        } else {
          const double sd_before = std::sqrt(var_before), sd_after = std::sqrt(var_after);
          const double numerator = static_cast<double>(res[x]) * sd_before * tau + std::sqrt(painted_sq * t_part_sq);
          bound = std::min(bound, numerator / (sd_after * tau) + kMargin * (1.0 + sd_before / sd_after));
        }
      }
      const float kept = static_cast<float>(bound);
      if (kept < threshold) {
        res[x] = kept;
      } else {
        again(x, y);
      }
    }
  }
  if (bx0 > bx1) return;
  const cv::Rect box(bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1);
  if (m.boundable && box.area() <= kDirectPlaces) {
    score_directly(m, work, paint, box);
    return;
  }
  cv::Mat scores;
  score_map(work(cv::Rect(box.x, box.y, box.width + tw - 1, box.height + th - 1)), m.timg, m.tpl->alpha_mask, scores);
  scores.copyTo(m.res(box));
}

}  // namespace

std::vector<TemplateMatch> search_all_prepared(const std::vector<Template>& templates, const Prepared& prep,
                                               const SearchParams& params) {
  std::vector<TemplateMap> maps;
  maps.reserve(templates.size());
  int max_tw = 1, max_th = 1;
  for (const auto& tpl : templates) {
    maps.push_back(make_map(tpl, prep, params));
    if (maps.back().usable) {
      max_tw = std::max(max_tw, maps.back().timg.cols);
      max_th = std::max(max_th, maps.back().timg.rows);
    }
  }
  std::vector<TemplateMatch> hits;
  cv::Mat work;  // the painted picture, copied at the first hit
  std::vector<cv::Rect> painted;
  const cv::Rect whole(0, 0, prep.image.cols, prep.image.rows);
  for (bool any = true; any;) {
    any = false;
    for (auto& m : maps) {
      if (!m.usable) continue;
      double best = 0;
      cv::Point at;
      cv::minMaxLoc(m.res, nullptr, &best, nullptr, &at);
      if (best < params.threshold) continue;
      hits.push_back(make_match(*m.tpl, m.timg, prep, at, best));
      any = true;
      if (work.empty()) work = prep.image.clone();
      // The region and the row and column after it, as a filled rectangle to the far corner paints it.
      Paint paint;
      paint.unclipped = cv::Rect(at.x, at.y, m.timg.cols + 1, m.timg.rows + 1);
      paint.painted = paint.unclipped & whole;
      paint.around = cv::Rect(paint.painted.x - max_tw + 1, paint.painted.y - max_th + 1,
                              paint.painted.width + 2 * (max_tw - 1), paint.painted.height + 2 * (max_th - 1)) &
                     whole;
      for (const cv::Rect& q : painted)
        if ((q & paint.around).area() > 0) paint.earlier.push_back(q);
      painted.push_back(paint.painted);
      paint.work = &work;
      paint.was = work(paint.painted).clone();
      work(paint.painted).setTo(cv::Scalar::all(0));
      for (auto& other : maps)
        if (other.usable) update(other, work, paint, params.threshold);
    }
  }
  return hits;
}

}  // namespace grindle::template_finder::detail
