#pragma once
// The front end every part of the bot sends notifications through. The back end is chosen by
// `message_api_type`: "generic_api" -> GenericApi, "discord" -> DiscordEmbeds, anything else ->
// none (every operation then does nothing). Sending happens on the calling thread and is bounded
// by the HTTP timeouts; failures are logged, never thrown.
#include <memory>
#include <optional>
#include <string>

#include "messages/backend.h"
#include "messages/notifier.h"
#include "messages/settings.h"

namespace grindle::messages {

class Messenger : public Notifier {
 public:
  // Reads the settings from the configuration (general and advanced_options).
  Messenger();
  explicit Messenger(MessengerSettings settings);
  // A messenger over a back end of the caller's choosing; enabled when `backend` is not null.
  explicit Messenger(std::unique_ptr<MessageBackend> backend);
  ~Messenger() override;
  Messenger(Messenger&&) noexcept;
  Messenger& operator=(Messenger&&) noexcept;

  // True when both message_api_type and custom_message_hook are set. Callers test it first.
  bool enabled() const override { return enabled_; }
  // The back end in use; null when notifications are off or the type is unknown.
  const MessageBackend* backend() const { return backend_.get(); }

  void send_message(const std::string& msg) override;
  void send_item(const std::string& item, const cv::Mat& image, const std::string& location,
                 const std::string& ocr_text = {}, const std::string& expression = {},
                 const nlohmann::json& item_props = nlohmann::json::object()) override;
  void send_death(const std::string& location,
                  const std::optional<std::string>& image_path = std::nullopt) override;
  void send_chicken(const std::string& location,
                    const std::optional<std::string>& image_path = std::nullopt) override;
  void send_stash() override;

 private:
  bool enabled_ = false;
  std::unique_ptr<MessageBackend> backend_;
};

}  // namespace grindle::messages
