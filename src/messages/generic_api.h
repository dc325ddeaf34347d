#pragma once
// The generic web endpoint: every message kind becomes one text, prefixed with the bot's name and
// POSTed as the JSON body built from the user's template.
#include "messages/backend.h"
#include "messages/settings.h"

namespace grindle::messages {

class GenericApi : public MessageBackend {
 public:
  explicit GenericApi(MessengerSettings settings);

  void send_message(const std::string& msg) override;
  void send_item(const std::string& item, const cv::Mat& image, const std::string& location,
                 const std::string& ocr_text, const std::string& expression,
                 const nlohmann::json& item_props) override;
  void send_death(const std::string& location, const std::optional<std::string>& image_path) override;
  void send_chicken(const std::string& location, const std::optional<std::string>& image_path) override;
  void send_stash() override;

  // Sends one text: to the loot address when `loot` and one is configured. Failures are logged
  // as "Error sending generic message: {err}"; nothing is thrown.
  void send(const std::string& msg, bool loot = false);

 protected:
  const MessengerSettings& settings() const { return settings_; }

 private:
  MessengerSettings settings_;
};

}  // namespace grindle::messages
