#pragma once
// What the notification back ends read from the configuration, gathered once when the messenger
// is created (messenger_settings_from_config() in config_settings.h). Tests fill it directly.
#include <string>

#include "messages/http_client.h"

namespace grindle::messages {

struct MessengerSettings {
  std::string message_api_type;          // "discord", "generic_api", or empty (off)
  std::string custom_message_hook;       // main endpoint address (a secret)
  std::string custom_loot_message_hook;  // loot endpoint address; empty = the main one
  std::string name = "grindle";          // the bot's name: sender and prefix
  std::string message_headers;           // JSON object text (name -> value); may be empty
  std::string message_body_template;     // JSON text with the placeholder {msg}

  http::Timeouts timeouts;
  // Base address of the image host that serves the embeds' thumbnails.
  std::string thumbnail_base = "https://i.imgur.com/";
  // Where item pictures are saved before they are attached.
  std::string item_screenshot_dir = "./log/screenshots/items";
  // Attached instead of a picture that cannot be read (a drawn one when this file is missing too).
  std::string image_not_found = "./assets/error/image_not_found.png";
};

}  // namespace grindle::messages
