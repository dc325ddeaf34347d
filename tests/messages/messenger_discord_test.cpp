#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "local_server.h"
#include "messages/discord_embeds.h"
#include "messages/messenger.h"

namespace grindle::messages {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using test::LocalServer;
using test::LogTail;
using test::Received;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

class DiscordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::use_test_folder();
    write_file(placeholder, "placeholder-png-bytes");
  }

  MessengerSettings settings() const {
    MessengerSettings s;
    s.message_api_type = "discord";
    s.custom_message_hook = server.url("/api/webhooks/1234/main-Tok3n");
    s.name = "grindle";
    s.timeouts = {0.5, 1.0};
    s.thumbnail_base = "https://img.example/";
    s.item_screenshot_dir = "discord/items";
    s.image_not_found = placeholder;
    return s;
  }

  // The payload of one webhook post, plain JSON or the payload_json field of a multipart form.
  static nlohmann::json payload(const Received& r) {
    for (const auto& f : r.files) {
      if (f.name == "payload_json") return nlohmann::json::parse(f.content);
    }
    return nlohmann::json::parse(r.body);
  }
  static const test::ReceivedFile* attachment(const Received& r) {
    for (const auto& f : r.files) {
      if (f.name == "files[0]") return &f;
    }
    return nullptr;
  }
  static void expect_common(const nlohmann::json& p, const std::string& title, std::uint32_t colour) {
    EXPECT_EQ(p.at("username"), "grindle");
    ASSERT_EQ(p.at("embeds").size(), 1u);
    const auto& e = p.at("embeds")[0];
    EXPECT_EQ(e.at("title"), title);
    EXPECT_EQ(e.at("color"), colour);
    EXPECT_THAT(e.at("footer").at("text").get<std::string>(), HasSubstr("Grindle"));
    EXPECT_THAT(e.at("timestamp").get<std::string>(),
                MatchesRegex(R"(20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.[0-9]+\+00:00)"));
  }

  const std::string placeholder = "discord/assets/image_not_found.png";
  LocalServer server;
};

TEST_F(DiscordTest, MessageIsAnUpdateEmbedWithTheTextInACodeBlock) {
  Messenger m(settings());
  ASSERT_TRUE(m.enabled());
  m.send_message("Initializing bot");
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "/api/webhooks/1234/main-Tok3n");
  EXPECT_THAT(got[0].content_type, HasSubstr("application/json"));
  const auto p = payload(got[0]);
  expect_common(p, "Update:", colour::dark_teal);
  EXPECT_EQ(p["embeds"][0].at("description"), "```grindle: Initializing bot```");
  EXPECT_FALSE(p["embeds"][0].contains("image"));
}

TEST_F(DiscordTest, ItemEmbedCarriesFieldsColourAndThePictureThroughTheLootHook) {
  auto s = settings();
  s.custom_loot_message_hook = server.url("/api/webhooks/99/loot-Tok3n");
  cv::Mat picture(12, 20, CV_8UC3, cv::Scalar(10, 200, 30));
  const nlohmann::json props = {{"NTIPAliasType", 75},         {"NTIPAliasIdName", "HARLEQUINCREST"},
                                {"NTIPAliasClassID", 422},     {"NTIPAliasClass", 2},
                                {"NTIPAliasQuality", 7},       {"NTIPAliasFlag", {{"0x400000", false}}},
                                {"NTIPAliasStat", {{"31", 141}, {"16", 98}}}, {"Name", "not sent"}};
  Messenger m(s);
  m.send_item("uniq_harlequin_crest", picture, "a5_pindle", "HARLEQUIN CREST\nSHAKO", "[name] == shako", props);

  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "/api/webhooks/99/loot-Tok3n");
  const auto p = payload(got[0]);
  expect_common(p, "Item Stashed!", colour::gold);
  const auto& e = p["embeds"][0];
  EXPECT_EQ(e.at("description"), "uniq_harlequin_crest at a5_pindle");
  EXPECT_EQ(e.at("thumbnail").at("url"), "https://img.example/41L6bd712.png");
  EXPECT_EQ(e.at("image").at("url"), "attachment://uniq-harlequin-crest.png");
  const nlohmann::json fields = nlohmann::json::array(
      {{{"name", "OCR Text"}, {"value", "HARLEQUIN CREST\nSHAKO"}, {"inline", false}},
       {{"name", "GNIP"}, {"value", "`[name] == shako`"}, {"inline", false}},
       {{"name", "ItemProps"},
        {"value", R"(`{"NTIPAliasClass": 2, "NTIPAliasClassID": 422, "NTIPAliasFlag": {"0x400000": false}, )"
                  R"("NTIPAliasIdName": "HARLEQUINCREST", "NTIPAliasQuality": 7, "NTIPAliasStat": {"16": 98, "31": 141}, )"
                  R"("NTIPAliasType": 75}`)"},
        {"inline", false}}});
  EXPECT_EQ(e.at("fields"), fields);

  const auto* file = attachment(got[0]);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->filename, "uniq-harlequin-crest.png");
  const std::string saved = "discord/items/uniq_harlequin_crest.png";
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(file->content, read_file(saved));
  const cv::Mat decoded = cv::imdecode(std::vector<uchar>(file->content.begin(), file->content.end()), cv::IMREAD_COLOR);
  ASSERT_EQ(decoded.size(), picture.size());
  EXPECT_EQ(cv::norm(decoded, picture, cv::NORM_INF), 0.0);
}

TEST_F(DiscordTest, DeathWithoutScreenshotAttachesThePlaceholderAndChickenItsScreenshot) {
  write_file("discord/chicken_shot.png", "chicken-bytes");
  LogTail log;
  Messenger m(settings());
  m.send_death("a5_pindle", std::nullopt);
  m.send_chicken("a3_trav", std::string("discord/chicken_shot.png"));

  const auto got = server.received();
  ASSERT_EQ(got.size(), 2u);
  const auto death = payload(got[0]);
  expect_common(death, "grindle died", colour::dark_red);
  EXPECT_EQ(death["embeds"][0].at("description"), "Died at a5_pindle");
  EXPECT_EQ(death["embeds"][0].at("thumbnail").at("url"), "https://img.example/33L5e3600.png");
  EXPECT_EQ(death["embeds"][0].at("image").at("url"), "attachment://death.png");
  ASSERT_NE(attachment(got[0]), nullptr);
  EXPECT_EQ(attachment(got[0])->filename, "death.png");
  EXPECT_EQ(attachment(got[0])->content, "placeholder-png-bytes");
  EXPECT_THAT(log.text(), HasSubstr("death.png"));

  const auto chicken = payload(got[1]);
  expect_common(chicken, "grindle ran away", colour::dark_grey);
  EXPECT_EQ(chicken["embeds"][0].at("description"), "chickened at a3_trav");
  EXPECT_EQ(chicken["embeds"][0].at("thumbnail").at("url"), "https://img.example/39Ldf113b.png");
  ASSERT_NE(attachment(got[1]), nullptr);
  EXPECT_EQ(attachment(got[1])->filename, "chicken.png");
  EXPECT_EQ(attachment(got[1])->content, "chicken-bytes");
}

TEST_F(DiscordTest, WithoutThePlaceholderFileADrawnPictureIsAttached) {
  std::filesystem::remove(placeholder);
  Messenger(settings()).send_death("a5_pindle", std::string("nothing/here.png"));
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  const auto* file = attachment(got[0]);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->filename, "death.png");
  const cv::Mat decoded = cv::imdecode(std::vector<uchar>(file->content.begin(), file->content.end()), cv::IMREAD_COLOR);
  EXPECT_FALSE(decoded.empty());
}

TEST_F(DiscordTest, StashEmbedHasTheLineBreakAndNoPicture) {
  Messenger(settings()).send_stash();
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].files.empty());
  const auto p = payload(got[0]);
  expect_common(p, "grindle has a full stash!", colour::dark_grey);
  EXPECT_EQ(p["embeds"][0].at("description"), "grindle has to quit. \n They cannot store anymore items!");
  EXPECT_EQ(p["embeds"][0].at("thumbnail").at("url"), "https://img.example/35L63a9df.png");
}

TEST_F(DiscordTest, ItemNamesCannotLeaveTheItemFolder) {
  Messenger(settings()).send_item("../../evil/uniq_x", cv::Mat(4, 4, CV_8UC3, cv::Scalar(1, 2, 3)), "a1_town", "", "", {});
  EXPECT_TRUE(std::filesystem::exists("discord/items/.._.._evil_uniq_x.png"));
  EXPECT_FALSE(std::filesystem::exists("evil"));
  ASSERT_EQ(server.received().size(), 1u);
}

TEST(ItemColour, FirstMatchingRuleWins) {
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {"magic_small_charm", colour::blue},  {"set_tal_rashas_guardianship", colour::green},
      {"rune_ber", colour::dark_gold},      {"uniq_shako", colour::gold},
      {"rare_amulet", colour::gold},        {"gray_monarch", colour::darker_grey},
      {"magic_set_x", colour::blue},        {"perfect_amethyst", colour::blue},
  };
  for (const auto& [name, c] : cases) EXPECT_EQ(item_colour(name), c) << name;
}

TEST_F(DiscordTest, ErrorAnswersAndTimeoutsAreLoggedWithoutTheToken) {
  server.answer_with(500, R"({"message": "bad", "url": "/api/webhooks/1234/main-Tok3n"})");
  {
    LogTail log;
    Messenger(settings()).send_message("hello");
    EXPECT_THAT(log.text(), HasSubstr("Error sending Discord embed: HTTP 500"));
    EXPECT_THAT(log.text(), Not(HasSubstr("main-Tok3n")));
  }
  server.hang();
  auto s = settings();
  s.timeouts = {0.2, 0.4};
  LogTail log;
  Messenger(s).send_death("a5_pindle", std::nullopt);
  EXPECT_THAT(log.text(), HasSubstr("Error sending Discord embed: Operation timed out"));
  EXPECT_THAT(log.text(), Not(HasSubstr("main-Tok3n")));
  EXPECT_EQ(server.received().size(), 2u);
}

TEST_F(DiscordTest, AnInvalidAddressIsReportedOnceAndNothingIsSent) {
  auto s = settings();
  s.custom_message_hook = server.url("/not-a-webhook/main-Tok3n");
  LogTail log;
  Messenger m(s);
  const std::string at_creation = log.text();
  EXPECT_THAT(at_creation, HasSubstr("WARNING"));
  EXPECT_THAT(at_creation, HasSubstr("custom_message_hook"));
  EXPECT_THAT(at_creation, HasSubstr("Discord updates will not be sent"));
  m.send_message("hello");
  m.send_item("uniq_shako", cv::Mat(), "a5_town", "", "", {});
  EXPECT_THAT(log.text(), HasSubstr("Error sending Discord embed"));
  EXPECT_THAT(log.text(), Not(HasSubstr("main-Tok3n")));
  EXPECT_TRUE(server.received().empty());
}

}  // namespace
}  // namespace grindle::messages
