#pragma once
// The shared image helpers the searches use. They live in utils/misc; this header is the one
// place the screen code takes them from.
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/config.h"

namespace grindle::screen_detail {

// Sub-image view of `roi`, cut off at the image edge.
inline cv::Mat cut_roi(const cv::Mat& img, const cv::Rect& roi) {
  const cv::Rect r = roi & cv::Rect(0, 0, img.cols, img.rows);
  return img(r);
}

// 255 where alpha > 1, when the smallest alpha is 0; empty otherwise.
inline cv::Mat alpha_to_mask(const cv::Mat& img) {
  if (img.channels() != 4) return {};
  cv::Mat alpha;
  cv::extractChannel(img, alpha, 3);
  double lo = 0;
  cv::minMaxLoc(alpha, &lo);
  if (lo != 0) return {};
  cv::Mat mask;
  cv::threshold(alpha, mask, 1, 255, cv::THRESH_BINARY);
  return mask;
}

// (mask, filtered image) of the colour range; hues outside 0..180 wrap around red.
inline std::pair<cv::Mat, cv::Mat> color_filter(const cv::Mat& img, const config::ColorRange& range) {
  std::vector<std::pair<cv::Scalar, cv::Scalar>> pieces;
  const auto& lo = range.lower;
  const auto& hi = range.upper;
  auto sc = [](int h, int s, int v) { return cv::Scalar(h, s, v); };
  if (lo[0] < 0) {
    pieces.push_back({sc(0, lo[1], lo[2]), sc(hi[0], hi[1], hi[2])});
    pieces.push_back({sc(180 + lo[0], lo[1], lo[2]), sc(180, hi[1], hi[2])});
  } else if (hi[0] > 180) {
    pieces.push_back({sc(lo[0], lo[1], lo[2]), sc(180, hi[1], hi[2])});
    pieces.push_back({sc(0, lo[1], lo[2]), sc(hi[0] - 180, hi[1], hi[2])});
  } else {
    pieces.push_back({sc(lo[0], lo[1], lo[2]), sc(hi[0], hi[1], hi[2])});
  }
  cv::Mat hsv;
  cv::cvtColor(img, hsv, cv::COLOR_BGR2HSV);
  cv::Mat mask = cv::Mat::zeros(img.size(), CV_8UC1);
  for (const auto& [l, u] : pieces) {
    cv::Mat m;
    cv::inRange(hsv, l, u, m);
    cv::bitwise_or(mask, m, mask);
  }
  cv::Mat filtered = cv::Mat::zeros(img.size(), img.type());
  img.copyTo(filtered, mask);
  return {mask, filtered};
}

// Paints `roi` black in `img` itself, far corner included.
inline void mask_roi_inverse(cv::Mat& img, const cv::Rect& roi) {
  cv::rectangle(img, cv::Point(roi.x, roi.y), cv::Point(roi.x + roi.width, roi.y + roi.height),
                cv::Scalar::all(0), cv::FILLED);
}

// Every file below `folder`, recursively, in a stable (sorted) order.
inline std::vector<std::filesystem::path> list_files_in_folder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return files;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace grindle::screen_detail
