#pragma once
// The operations every notification back end offers (one per message kind).
#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

namespace grindle::messages {

class MessageBackend {
 public:
  virtual ~MessageBackend() = default;
  virtual void send_message(const std::string& msg) = 0;
  virtual void send_item(const std::string& item, const cv::Mat& image, const std::string& location,
                         const std::string& ocr_text, const std::string& expression,
                         const nlohmann::json& item_props) = 0;
  virtual void send_death(const std::string& location, const std::optional<std::string>& image_path) = 0;
  virtual void send_chicken(const std::string& location, const std::optional<std::string>& image_path) = 0;
  virtual void send_stash() = 0;
};

}  // namespace grindle::messages
