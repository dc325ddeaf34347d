#pragma once
// The image helpers that belong to the template store: reading a template file and turning
// its alpha channel into a matching mask.
#include <filesystem>
#include <optional>

#include <opencv2/core.hpp>

namespace grindle::misc {

// The image file read with all its channels (alpha kept). A path that is not a file logs
// "Template does not exist: {path}" and gives no value; a file that does not decode throws
// std::runtime_error("Could not load template: {path}").
std::optional<cv::Mat> load_template(const std::filesystem::path& path);

}  // namespace grindle::misc
