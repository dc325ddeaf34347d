#include "utils/misc.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <random>
#include <system_error>

#include "utils/logger.h"
#include "utils/random.h"

namespace grindle::misc {

cv::Mat cut_roi(const cv::Mat& img, const cv::Rect& roi) {
  const cv::Rect clipped = roi & cv::Rect(0, 0, img.cols, img.rows);
  if (clipped.empty()) return cv::Mat();
  return img(clipped);
}

std::optional<cv::Mat> mask_by_roi(cv::Mat& img, const cv::Rect& roi, MaskMode mode) {
  if (mode == MaskMode::regular) {
    cv::Mat out = cv::Mat::zeros(img.size(), img.type());
    const cv::Rect clipped = roi & cv::Rect(0, 0, img.cols, img.rows);
    if (!clipped.empty()) img(clipped).copyTo(out(clipped));
    return out;
  }
  if (mode == MaskMode::inverse) {
    cv::rectangle(img, cv::Point(roi.x, roi.y), cv::Point(roi.x + roi.width, roi.y + roi.height), cv::Scalar::all(0),
                  cv::FILLED);
    return img;
  }
  return std::nullopt;
}

bool is_in_roi(const cv::Rect& roi, const cv::Point& p) {
  return roi.x < p.x && p.x < roi.x + roi.width && roi.y < p.y && p.y < roi.y + roi.height;
}

namespace {
// Round half to even, independent of the current floating-point rounding mode.
int round_even(double v) {
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5) return static_cast<int>(f) + 1;
  if (diff < 0.5) return static_cast<int>(f);
  const int fi = static_cast<int>(f);
  return fi % 2 == 0 ? fi : fi + 1;
}
}  // namespace

cv::Point roi_center(const cv::Rect& roi) {
  return cv::Point(round_even(roi.x + roi.width / 2.0), round_even(roi.y + roi.height / 2.0));
}

std::pair<cv::Mat, cv::Rect> trim_black(const cv::Mat& gray) {
  CV_Assert(gray.channels() == 1);
  std::vector<cv::Point> points;
  cv::findNonZero(gray, points);
  if (points.empty()) return {cv::Mat(), cv::Rect()};
  int min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (const auto& p : points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  const cv::Rect roi(min_x, min_y, max_x - min_x, max_y - min_y);
  return {gray(roi), roi};
}

namespace {
cv::Mat to_gray(const cv::Mat& img) {
  cv::Mat gray;
  if (img.channels() == 3) {
    cv::cvtColor(img, gray, cv::COLOR_BGR2GRAY);
  } else if (img.channels() == 4) {
    cv::cvtColor(img, gray, cv::COLOR_BGRA2GRAY);
  } else {
    gray = img.clone();
  }
  return gray;
}
}  // namespace

cv::Mat erode_to_black(const cv::Mat& img, int threshold) {
  cv::Mat bright;
  cv::threshold(to_gray(img), bright, threshold, 255, cv::THRESH_BINARY);
  cv::Mat out = cv::Mat::zeros(img.size(), img.type());
  if (bright.empty()) return out;
  // The bright regions (8-connected) that touch the border: one labelling of the picture rather
  // than a dilation per pixel of the longest path inward.
  cv::Mat labels;
  const int n = cv::connectedComponents(bright, labels, 8, CV_32S);
  std::vector<uchar> touches(static_cast<std::size_t>(n), 0);
  const int last_row = labels.rows - 1, last_col = labels.cols - 1;
  for (int x = 0; x <= last_col; ++x) {
    touches[labels.at<int>(0, x)] = 1;
    touches[labels.at<int>(last_row, x)] = 1;
  }
  for (int y = 0; y <= last_row; ++y) {
    touches[labels.at<int>(y, 0)] = 1;
    touches[labels.at<int>(y, last_col)] = 1;
  }
  touches[0] = 0;  // the dark background is never painted
  cv::Mat keep(bright.size(), CV_8UC1);
  for (int y = 0; y <= last_row; ++y) {
    const int* l = labels.ptr<int>(y);
    uchar* k = keep.ptr<uchar>(y);
    for (int x = 0; x <= last_col; ++x) k[x] = touches[l[x]] ? 0 : 255;
  }
  img.copyTo(out, keep);
  return out;
}

std::pair<cv::Mat, cv::Mat> color_filter(const cv::Mat& img, const std::array<int, 3>& lower,
                                         const std::array<int, 3>& upper) {
  std::vector<std::pair<std::array<int, 3>, std::array<int, 3>>> pieces;
  if (lower[0] < 0) {
    pieces.push_back({{0, lower[1], lower[2]}, upper});
    pieces.push_back({{180 + lower[0], lower[1], lower[2]}, {180, upper[1], upper[2]}});
  } else if (upper[0] > 180) {
    pieces.push_back({lower, {180, upper[1], upper[2]}});
    pieces.push_back({{0, lower[1], lower[2]}, {upper[0] - 180, upper[1], upper[2]}});
  } else {
    pieces.push_back({lower, upper});
  }
  // The working pictures are kept per thread: a filter of a whole frame would otherwise map a
  // fresh 2.7 MB picture each call. The mask and the filtered picture are the caller's.
  thread_local cv::Mat bgr_buffer, hsv, part;
  cv::Mat bgr = img;
  if (img.channels() == 4) {
    cv::cvtColor(img, bgr_buffer, cv::COLOR_BGRA2BGR);
    bgr = bgr_buffer;
  }
  cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
  cv::Mat mask;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& [lo, hi] = pieces[i];
    cv::inRange(hsv, cv::Scalar(lo[0], lo[1], lo[2]), cv::Scalar(hi[0], hi[1], hi[2]), i == 0 ? mask : part);
    if (i > 0) cv::bitwise_or(mask, part, mask);
  }
  cv::Mat filtered = cv::Mat::zeros(img.size(), img.type());
  img.copyTo(filtered, mask);
  return {mask, filtered};
}

std::optional<cv::Mat> alpha_to_mask(const cv::Mat& img) {
  if (img.channels() != 4 || img.empty()) return std::nullopt;
  cv::Mat alpha;
  cv::extractChannel(img, alpha, 3);
  double min_alpha = 0;
  cv::minMaxLoc(alpha, &min_alpha);
  if (min_alpha != 0) return std::nullopt;
  cv::Mat mask = alpha > 1;
  return mask;
}

bool image_is_equal(const cv::Mat& a, const cv::Mat& b) {
  if (a.size != b.size || a.type() != b.type()) {
    logger::debug("image_is_equal: Image shape is not equal");
    return false;
  }
  if (a.empty()) return true;
  const std::size_t row_bytes = static_cast<std::size_t>(a.cols) * a.elemSize();
  for (int r = 0; r < a.rows; ++r) {
    if (std::memcmp(a.ptr(r), b.ptr(r), row_bytes) != 0) return false;
  }
  return true;
}

std::vector<std::string> list_files_in_folder(const std::string& path) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return out;
  for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string hms(double seconds) {
  // Floor division as for any integer count of seconds (whole seconds, fraction dropped).
  const long long s = static_cast<long long>(seconds);
  auto floor_div = [](long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  auto floor_mod = [&](long long a, long long b) { return a - floor_div(a, b) * b; };
  return fmt::format("{:02d}:{:02d}:{:02d}", floor_div(s, 3600), floor_div(floor_mod(s, 3600), 60), floor_mod(s, 60));
}

cv::Point2d rotate_vec(const cv::Point2d& v, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return cv::Point2d(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y);
}

cv::Point2d unit_vector(const cv::Point2d& v) {
  const double len = std::hypot(v.x, v.y);
  if (len == 0) return cv::Point2d(0, 0);
  return v / len;
}

cv::Point2d arc_spread(const cv::Point2d& cast_dir, double spread_deg, std::pair<double, double> radius_spread) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);  // [0, 1)
  const double length = std::hypot(cast_dir.x, cast_dir.y);
  const double adj = (radius_spread.second - radius_spread.first) * unit(random::engine()) + radius_spread.first;
  const double rot = spread_deg * (unit(random::engine()) - 0.5);
  return rotate_vec(unit_vector(cast_dir) * (length + adj), rot);
}

namespace {
// UTF-8 to code points; a byte that does not start a valid sequence counts as one character.
// Decodes into `out` (its buffer reused).
void code_points(const std::string& s, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc >> 6) != 0x2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(c);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
}

std::vector<char32_t> code_points(const std::string& s) {
  std::vector<char32_t> out;
  code_points(s, out);
  return out;
}
}  // namespace

namespace {
int levenshtein_points(const std::vector<char32_t>& a, const std::vector<char32_t>& b, std::vector<int>& row) {
  row.resize(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diag = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}
}  // namespace

int levenshtein(const std::string& a_text, const std::string& b_text) {
  std::vector<int> row;
  return levenshtein_points(code_points(a_text), code_points(b_text), row);
}

BestMatchResult find_best_match(const std::string& in_str, const std::vector<std::string>& str_list) {
  const auto in_points = code_points(in_str);
  const int in_len = static_cast<int>(in_points.size());
  BestMatchResult best;
  best.score = in_len;
  bool found = false;
  std::vector<int> row;
  std::vector<char32_t> points;
  for (const auto& candidate : str_list) {
    code_points(candidate, points);
    const int d = levenshtein_points(in_points, points, row);
    if (!found || d < best.score) {
      best.match = candidate;
      best.score = d;
      found = true;
      if (d == 0) break;
    }
  }
  best.score_normalized = 1.0 - static_cast<double>(best.score) / std::max(1, in_len);
  return best;
}

std::string slugify(const std::string& value, bool allow_unicode) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* norm =
      allow_unicode ? icu::Normalizer2::getNFKCInstance(status) : icu::Normalizer2::getNFKDInstance(status);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(value);
  if (U_SUCCESS(status)) {
    icu::UnicodeString normalized = norm->normalize(text, status);
    if (U_SUCCESS(status)) text = normalized;
  }
  text.toLower(icu::Locale::getRoot());
  // Keep word characters, white space and hyphens; without allow_unicode only ASCII.
  icu::UnicodeString kept;
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    if (!allow_unicode && c > 0x7F) continue;
    if (u_isalnum(c) || c == '_' || c == '-' || u_isUWhiteSpace(c)) kept.append(c);
  }
  // Runs of hyphens and white space become one hyphen; hyphens and underscores are stripped
  // from both ends.
  icu::UnicodeString joined;
  bool in_run = false;
  for (int32_t i = 0; i < kept.length();) {
    const UChar32 c = kept.char32At(i);
    i += U16_LENGTH(c);
    if (c == '-' || u_isUWhiteSpace(c)) {
      if (!in_run) joined.append(static_cast<UChar32>('-'));
      in_run = true;
    } else {
      joined.append(c);
      in_run = false;
    }
  }
  int32_t b = 0, e = joined.length();
  while (b < e && (joined[b] == '-' || joined[b] == '_')) ++b;
  while (e > b && (joined[e - 1] == '-' || joined[e - 1] == '_')) --e;
  std::string out;
  joined.tempSubStringBetween(b, e).toUTF8String(out);
  return out;
}

}  // namespace grindle::misc
