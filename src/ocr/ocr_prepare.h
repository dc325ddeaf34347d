#pragma once
// The preparation of one image for recognition: scale, erode, crop and pad, threshold, invert,
// in this order, as the call settings say.
#include <opencv2/core.hpp>

#include "ocr/ocr.h"

namespace grindle::ocr {

// Throws std::invalid_argument when the image cannot go through the steps the options ask for
// (empty, not 8-bit, or not three-channel where crop_pad, erode or a threshold need it).
cv::Mat prepare_image(const cv::Mat& image, const OcrOptions& options);

}  // namespace grindle::ocr
