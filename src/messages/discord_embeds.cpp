#include "messages/discord_embeds.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "utils/logger.h"
#include "utils/version.h"
#include "messages/address.h"
#include "messages/json_text.h"
#include "utils/clock.h"

namespace grindle::messages {
namespace {

// Discord's limits; a longer text makes the whole message bounce.
constexpr std::size_t kFieldValueLimit = 1024;
constexpr std::size_t kDescriptionLimit = 4096;

std::string clip(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t cut = limit - 3;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // keep UTF-8 whole
  text.resize(cut);
  return text + "...";
}

std::string iso_timestamp(double wall_seconds) {
  const double whole = std::floor(wall_seconds);
  const int millis = std::min(999, static_cast<int>((wall_seconds - whole) * 1000.0));
  const std::time_t t = static_cast<std::time_t>(whole);
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03d}+00:00", fmt::gmtime(t), millis);
}

bool read_file(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("No such file or directory: '{}'", path);
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = fmt::format("could not read '{}'", path);
    return false;
  }
  return true;
}

// A file name made from an item name: path separators and characters that file systems refuse
// become "_", so the name always stays a single file inside the item folder.
std::string safe_file_stem(const std::string& name) {
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    const bool bad = u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                     c == '<' || c == '>' || c == '|';
    out.push_back(bad ? '_' : c);
  }
  if (out.empty() || out.find_first_not_of('.') == std::string::npos) out = "item";
  return out;
}

std::string replace_char(std::string s, char from, char to) {
  for (char& c : s) {
    if (c == from) c = to;
  }
  return s;
}

nlohmann::json field(const std::string& name, const std::string& value) {
  return {{"name", name}, {"value", value.empty() ? std::string("-") : clip(value, kFieldValueLimit)}, {"inline", false}};
}

// A small "image not found" picture for when even the placeholder file is missing.
std::string drawn_placeholder() {
  cv::Mat img(120, 320, CV_8UC3, cv::Scalar(40, 40, 40));
  cv::rectangle(img, cv::Rect(4, 4, 312, 112), cv::Scalar(0, 0, 160), 2);
  cv::putText(img, "image not found", {34, 70}, cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(220, 220, 220), 2);
  std::vector<uchar> png;
  cv::imencode(".png", img, png);
  return std::string(png.begin(), png.end());
}

}  // namespace

std::uint32_t item_colour(const std::string& n) {
  auto has = [&n](const char* s) { return n.find(s) != std::string::npos; };
  if (has("magic_")) return colour::blue;
  if (has("set_")) return colour::green;
  if (has("rune_")) return colour::dark_gold;
  if (has("uniq_") || has("rare")) return colour::gold;
  if (has("gray_")) return colour::darker_grey;
  return colour::blue;
}

DiscordEmbeds::DiscordEmbeds(MessengerSettings settings) : settings_(std::move(settings)) {
  auto make = [](const std::string& address, const char* key) -> std::optional<std::string> {
    if (const auto problem = webhook_address_problem(address)) {
      logger::warning(fmt::format("Your {} address is invalid, Discord updates will not be sent", key));
      logger::error(fmt::format("Error initializing webhook client: {}", *problem));
      return std::nullopt;
    }
    return address;
  };
  main_ = make(settings_.custom_message_hook, "custom_message_hook");
  if (settings_.custom_loot_message_hook.empty()) {
    loot_ = main_;
  } else {
    loot_ = make(settings_.custom_loot_message_hook, "custom_loot_message_hook");
  }
}

nlohmann::json DiscordEmbeds::base_embed(const std::string& title, const std::string& description,
                                         std::uint32_t colour) const {
  return {{"title", title},
          {"description", clip(description, kDescriptionLimit)},
          {"color", colour},
          {"footer", {{"text", fmt::format("Grindle v{}", kVersion)}}},
          {"timestamp", iso_timestamp(std::chrono::duration<double>(clock::wall_now().time_since_epoch()).count())}};
}

std::optional<Attachment> DiscordEmbeds::picture(const std::optional<std::string>& path, const std::string& name) const {
  Attachment a{name, {}};
  std::string error = "no picture was saved";
  if (path && read_file(*path, a.data, error)) return a;
  logger::error(fmt::format("Could not attach picture {}: {}", name, error));
  if (read_file(settings_.image_not_found, a.data, error)) return a;
  logger::warning(fmt::format("Placeholder picture missing ({}), attaching a drawn one", error));
  a.data = drawn_placeholder();
  return a;
}

void DiscordEmbeds::send(const std::optional<std::string>& webhook, nlohmann::json embed,
                         const std::optional<Attachment>& attachment) {
  const std::string url = webhook.value_or(std::string());
  try {
    if (!webhook) {
      logger::error("Error sending Discord embed: the webhook address is invalid");
      return;
    }
    nlohmann::json payload = {{"username", settings_.name}};
    std::vector<http::FilePart> files;
    if (attachment) {
      embed["image"] = {{"url", "attachment://" + attachment->name}};
      payload["attachments"] = nlohmann::json::array({{{"id", 0}, {"filename", attachment->name}}});
      files.push_back({"files[0]", attachment->name, "image/png", attachment->data});
    }
    payload["embeds"] = nlohmann::json::array({std::move(embed)});
    const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto result = files.empty() ? http::post(url, {}, text, "application/json", settings_.timeouts)
                                      : http::post_multipart(url, {}, text, files, settings_.timeouts);
    if (!result.ok) logger::error(fmt::format("Error sending Discord embed: {}", result.error));
  } catch (const std::exception& e) {
    logger::error(fmt::format("Error sending Discord embed: {}", scrub_address(e.what(), url)));
  }
}

void DiscordEmbeds::send_message(const std::string& msg) {
  auto embed = base_embed("Update:", fmt::format("```{}: {}```", settings_.name, msg), colour::dark_teal);
  send(main_, std::move(embed), std::nullopt);
}

void DiscordEmbeds::send_item(const std::string& item, const cv::Mat& image, const std::string& location,
                              const std::string& ocr_text, const std::string& expression,
                              const nlohmann::json& item_props) {
  std::optional<std::string> saved;
  try {
    std::error_code ec;
    std::filesystem::create_directories(settings_.item_screenshot_dir, ec);
    const std::string path = settings_.item_screenshot_dir + "/" + safe_file_stem(item) + ".png";
    if (!image.empty() && cv::imwrite(path, image)) saved = path;
  } catch (const cv::Exception& e) {
    logger::error(fmt::format("Could not save the item picture: {}", e.what()));
  }
  const std::string file = safe_file_stem(replace_char(item, '_', '-')) + ".png";

  nlohmann::json props = nlohmann::json::object();
  if (item_props.is_object()) {
    for (const char* key : {"NTIPAliasClass", "NTIPAliasClassID", "NTIPAliasFlag", "NTIPAliasIdName",
                            "NTIPAliasQuality", "NTIPAliasStat", "NTIPAliasType"}) {
      if (item_props.contains(key)) props[key] = item_props.at(key);
    }
  }
  auto embed = base_embed("Item Stashed!", fmt::format("{} at {}", item, location), item_colour(item));
  embed["thumbnail"] = {{"url", settings_.thumbnail_base + "41L6bd712.png"}};
  embed["fields"] = nlohmann::json::array({field("OCR Text", ocr_text), field("GNIP", "`" + expression + "`"),
                                           field("ItemProps", "`" + dump_spaced(props) + "`")});
  send(loot_, std::move(embed), picture(saved, file));
}

void DiscordEmbeds::send_death(const std::string& location, const std::optional<std::string>& image_path) {
  auto embed = base_embed(fmt::format("{} died", settings_.name), fmt::format("Died at {}", location), colour::dark_red);
  embed["thumbnail"] = {{"url", settings_.thumbnail_base + "33L5e3600.png"}};
  send(main_, std::move(embed), picture(image_path, "death.png"));
}

void DiscordEmbeds::send_chicken(const std::string& location, const std::optional<std::string>& image_path) {
  auto embed = base_embed(fmt::format("{} ran away", settings_.name), fmt::format("chickened at {}", location),
                          colour::dark_grey);
  embed["thumbnail"] = {{"url", settings_.thumbnail_base + "39Ldf113b.png"}};
  send(main_, std::move(embed), picture(image_path, "chicken.png"));
}

void DiscordEmbeds::send_stash() {
  auto embed = base_embed(fmt::format("{} has a full stash!", settings_.name),
                          fmt::format("{} has to quit. \n They cannot store anymore items!", settings_.name),
                          colour::dark_grey);
  embed["thumbnail"] = {{"url", settings_.thumbnail_base + "35L63a9df.png"}};
  send(main_, std::move(embed), std::nullopt);
}

}  // namespace grindle::messages
