#include "messages/config_settings.h"

#include "core/config.h"
#include "messages/messenger.h"

namespace grindle::messages {

MessengerSettings messenger_settings_from_config() {
  const auto snap = config::current();
  auto text = [&snap](const config::Group& g, const char* key) {
    return snap->optional_text(g, key).value_or(std::string());
  };
  MessengerSettings s;
  s.message_api_type = text(snap->general, "message_api_type");
  s.custom_message_hook = text(snap->general, "custom_message_hook");
  s.custom_loot_message_hook = text(snap->general, "custom_loot_message_hook");
  s.name = text(snap->general, "name");
  s.message_headers = text(snap->advanced_options, "message_headers");
  s.message_body_template = text(snap->advanced_options, "message_body_template");
  return s;
}

Messenger::Messenger() : Messenger(messenger_settings_from_config()) {}

}  // namespace grindle::messages
