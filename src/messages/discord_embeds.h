#pragma once
// The Discord back end: each message kind becomes one rich embed posted to a webhook, with the
// bot's name as the sender; pictures go along as file attachments.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "messages/backend.h"
#include "messages/http_client.h"
#include "messages/settings.h"

namespace grindle::messages {

// The Discord client's standard palette.
namespace colour {
inline constexpr std::uint32_t blue = 0x3498db;
inline constexpr std::uint32_t green = 0x2ecc71;
inline constexpr std::uint32_t gold = 0xf1c40f;
inline constexpr std::uint32_t dark_gold = 0xc27c0e;
inline constexpr std::uint32_t dark_red = 0x992d22;
inline constexpr std::uint32_t dark_teal = 0x11806a;
inline constexpr std::uint32_t dark_grey = 0x607d8b;
inline constexpr std::uint32_t darker_grey = 0x546e7a;
}  // namespace colour

// The embed colour of an item, by the first rule that matches its name.
std::uint32_t item_colour(const std::string& item_name);

// One attachment: shown in the embed as "attachment://" + name.
struct Attachment {
  std::string name;
  std::string data;
};

class DiscordEmbeds : public MessageBackend {
 public:
  explicit DiscordEmbeds(MessengerSettings settings);

  void send_message(const std::string& msg) override;
  void send_item(const std::string& item, const cv::Mat& image, const std::string& location,
                 const std::string& ocr_text, const std::string& expression,
                 const nlohmann::json& item_props) override;
  void send_death(const std::string& location, const std::optional<std::string>& image_path) override;
  void send_chicken(const std::string& location, const std::optional<std::string>& image_path) override;
  void send_stash() override;

  // Whether the main and the loot webhook addresses were accepted.
  bool has_main_client() const { return main_.has_value(); }
  bool has_loot_client() const { return loot_.has_value(); }

 private:
  // Posts {"username", "embeds": [embed]} (multipart when there is an attachment). Failures are
  // logged as "Error sending Discord embed: {err}".
  void send(const std::optional<std::string>& webhook, nlohmann::json embed,
            const std::optional<Attachment>& attachment);
  // Reads a picture file for attaching under `name`; the placeholder picture when it cannot.
  std::optional<Attachment> picture(const std::optional<std::string>& path, const std::string& name) const;
  nlohmann::json base_embed(const std::string& title, const std::string& description, std::uint32_t colour) const;

  MessengerSettings settings_;
  std::optional<std::string> main_;  // accepted webhook addresses
  std::optional<std::string> loot_;
};

}  // namespace grindle::messages
