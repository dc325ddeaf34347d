#include "messages/messenger.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "utils/logger.h"

#include "messages/discord_embeds.h"
#include "messages/generic_api.h"

namespace grindle::messages {

namespace {
bool plain_http(const std::string& address) {
  return address.size() >= 7 && std::equal(address.begin(), address.begin() + 7, "http://", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Once per process and key: the user is told, not the log filled.
void warn_plain_http(const MessengerSettings& s) {
  static std::once_flag main_hook, loot_hook;
  if (plain_http(s.custom_message_hook)) {
    std::call_once(main_hook, [] {
      logger::warning("custom_message_hook is a plain http:// address: the address and every message travel "
                      "unencrypted and can be read on the way; use https://");
    });
  }
  if (plain_http(s.custom_loot_message_hook)) {
    std::call_once(loot_hook, [] {
      logger::warning("custom_loot_message_hook is a plain http:// address: the address and every message travel "
                      "unencrypted and can be read on the way; use https://");
    });
  }
}
}  // namespace

Messenger::Messenger(MessengerSettings settings)
    : enabled_(!settings.message_api_type.empty() && !settings.custom_message_hook.empty()) {
  if (enabled_) warn_plain_http(settings);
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
