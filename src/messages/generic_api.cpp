#include "messages/generic_api.h"

#include <fmt/format.h>

#include "utils/logger.h"
#include "messages/address.h"
#include "messages/http_client.h"
#include "messages/json_text.h"

namespace grindle::messages {

GenericApi::GenericApi(MessengerSettings settings) : settings_(std::move(settings)) {}

void GenericApi::send_message(const std::string& msg) { send(msg); }

void GenericApi::send_item(const std::string& item, const cv::Mat&, const std::string& location,
                           const std::string&, const std::string&, const nlohmann::json&) {
  send(fmt::format("Found {} at {}", item, location), true);
}

void GenericApi::send_death(const std::string& location, const std::optional<std::string>&) {
  send(fmt::format("You have died at {}", location));
}

void GenericApi::send_chicken(const std::string& location, const std::optional<std::string>&) {
  send(fmt::format("You have chickened at {}", location));
}

void GenericApi::send_stash() { send("All stash is full, quitting"); }

void GenericApi::send(const std::string& msg, bool loot) {
  const std::string text = settings_.name + ": " + msg;
  if (settings_.custom_message_hook.empty()) return;
  const std::string& url = loot && !settings_.custom_loot_message_hook.empty() ? settings_.custom_loot_message_hook
                                                                               : settings_.custom_message_hook;
  auto fail = [&url](const std::string& err) {
    logger::error(fmt::format("Error sending generic message: {}", scrub_address(err, url)));
  };
  try {
    std::vector<http::Header> headers;
    if (!settings_.message_headers.empty()) {
      // The parser's message quotes the text around the fault: a token, in headers.
      nlohmann::json parsed;
      try {
        parsed = parse_lenient(settings_.message_headers);
      } catch (const std::exception&) {
        return fail("message_headers is not valid JSON (its text is not shown)");
      }
      if (!parsed.is_object()) return fail("message_headers is not a JSON object");
      for (const auto& [key, value] : parsed.items()) {
        headers.push_back({key, value.is_string() ? value.get<std::string>() : value.dump()});
      }
    }
    const auto body = parse_lenient(fill_body_template(settings_.message_body_template, text));
    const auto result = http::post(url, headers, body.dump(), "application/json", settings_.timeouts);
    if (!result.ok) fail(result.error);
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

}  // namespace grindle::messages
