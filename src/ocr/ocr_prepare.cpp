#include "ocr/ocr_prepare.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "utils/misc.h"

namespace grindle::ocr {
namespace {

constexpr int kCropY = 4;  // rows cut off at the top and at the bottom
constexpr int kCropX = 5;  // columns cut off at the left and at the right
constexpr int kPad = 4;    // black border added on every side
constexpr int kErodeThreshold = 14;

cv::Mat crop_and_pad(const cv::Mat& img) {
  const int rows = std::max(0, img.rows - 2 * kCropY);
  const int cols = std::max(0, img.cols - 2 * kCropX);
  cv::Mat out(rows + 2 * kPad, cols + 2 * kPad, img.type(), cv::Scalar::all(0));
  if (rows > 0 && cols > 0)
    img(cv::Rect(kCropX, kCropY, cols, rows)).copyTo(out(cv::Rect(kPad, kPad, cols, rows)));
  return out;
}

}  // namespace

cv::Mat prepare_image(const cv::Mat& image, const OcrOptions& o) {
  if (image.empty()) throw std::invalid_argument("image_to_text: empty image");
  if (image.depth() != CV_8U)
    throw std::invalid_argument(fmt::format("image_to_text: 8-bit image expected, got depth {}", image.depth()));
  // crop_pad works on any channel count; erode and threshold need colour.
  if ((o.erode || o.threshold != 0) && image.channels() != 3)
    throw std::invalid_argument(fmt::format(
        "image_to_text: erode and threshold need a 3-channel BGR image, got {} channel(s)", image.channels()));
  cv::Mat img = image;
  if (o.scale != 0.0) {
    cv::Mat scaled;
    cv::resize(img, scaled, cv::Size(), o.scale, o.scale, cv::INTER_LINEAR);
    if (scaled.empty()) throw std::invalid_argument("image_to_text: image is empty after scaling");
    img = scaled;
  }
  if (o.erode) img = misc::erode_to_black(img, kErodeThreshold);
  if (o.crop_pad) img = crop_and_pad(img);
  if (o.threshold != 0) {
    cv::Mat grey;
    cv::cvtColor(img, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, img, o.threshold, 255, cv::THRESH_BINARY);
  }
  if (o.invert) {
    cv::Mat inverted;
    cv::bitwise_not(img, inverted);
    img = inverted;
  }
  return img;
}

}  // namespace grindle::ocr
