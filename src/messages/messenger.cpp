#include "messages/messenger.h"

#include "messages/discord_embeds.h"
#include "messages/generic_api.h"

namespace grindle::messages {

Messenger::Messenger(MessengerSettings settings)
    : enabled_(!settings.message_api_type.empty() && !settings.custom_message_hook.empty()) {
  if (settings.message_api_type == "generic_api") {
    backend_ = std::make_unique<GenericApi>(std::move(settings));
  } else if (settings.message_api_type == "discord") {
    backend_ = std::make_unique<DiscordEmbeds>(std::move(settings));
  }
}

Messenger::Messenger(std::unique_ptr<MessageBackend> backend)
    : enabled_(backend != nullptr), backend_(std::move(backend)) {}

Messenger::~Messenger() = default;
Messenger::Messenger(Messenger&&) noexcept = default;
Messenger& Messenger::operator=(Messenger&&) noexcept = default;

void Messenger::send_message(const std::string& msg) {
  if (backend_) backend_->send_message(msg);
}

void Messenger::send_item(const std::string& item, const cv::Mat& image, const std::string& location,
                          const std::string& ocr_text, const std::string& expression,
                          const nlohmann::json& item_props) {
  if (backend_) backend_->send_item(item, image, location, ocr_text, expression, item_props);
}

void Messenger::send_death(const std::string& location, const std::optional<std::string>& image_path) {
  if (backend_) backend_->send_death(location, image_path);
}

void Messenger::send_chicken(const std::string& location, const std::optional<std::string>& image_path) {
  if (backend_) backend_->send_chicken(location, image_path);
}

void Messenger::send_stash() {
  if (backend_) backend_->send_stash();
}

}  // namespace grindle::messages
