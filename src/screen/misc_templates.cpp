#include "screen/misc_templates.h"

#include <stdexcept>

#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>

#include "utils/logger.h"

namespace grindle::misc {

std::optional<cv::Mat> load_template(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    logger::error(fmt::format("Template does not exist: {}", path.string()));
    return std::nullopt;
  }
  cv::Mat img = cv::imread(path.string(), cv::IMREAD_UNCHANGED);
  if (img.empty()) throw std::runtime_error(fmt::format("Could not load template: {}", path.string()));
  if (img.depth() != CV_8U) {
    // 16-bit PNGs are brought to the 8 bits every search works on.
    img.convertTo(img, CV_8U, img.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
  }
  return img;
}

}  // namespace grindle::misc
