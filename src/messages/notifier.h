#pragma once
// What a part of the bot that reports events needs from the notifications: one operation per
// message kind. Messenger sends on the calling thread; MessageQueue hands the message to a worker
// of its own and returns at once (what the program's threads should use).
#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

namespace grindle::messages {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // True when notifications are configured. Callers test it first.
  virtual bool enabled() const = 0;
  virtual void send_message(const std::string& msg) = 0;
  virtual void send_item(const std::string& item, const cv::Mat& image, const std::string& location,
                         const std::string& ocr_text, const std::string& expression,
                         const nlohmann::json& item_props) = 0;
  virtual void send_death(const std::string& location, const std::optional<std::string>& image_path) = 0;
  virtual void send_chicken(const std::string& location, const std::optional<std::string>& image_path) = 0;
  virtual void send_stash() = 0;
};

}  // namespace grindle::messages
