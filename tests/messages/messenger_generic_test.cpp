#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "local_server.h"
#include "messages/messenger.h"
#include "utils/threads.h"

namespace grindle::messages {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using test::LocalServer;
using test::LogTail;

class GenericApiTest : public ::testing::Test {
 protected:
  void SetUp() override { test::use_test_folder(); }
  MessengerSettings settings() const {
    MessengerSettings s;
    s.message_api_type = "generic_api";
    s.custom_message_hook = server.url("/hook/main-secret");
    s.name = "grindle";
    s.message_headers = R"({"Authorization": "Bearer abc", "X-Count": 3})";
    s.message_body_template = R"({{"content": "{msg}", "kind": "grindle"}})";
    s.timeouts = {0.5, 1.0};
    return s;
  }
  LocalServer server;
};

TEST_F(GenericApiTest, PostsTheTemplateBodyWithTheConfiguredHeaders) {
  Messenger m(settings());
  ASSERT_TRUE(m.enabled());
  m.send_message("Initializing bot");

  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "/hook/main-secret");
  EXPECT_EQ(got[0].header("Authorization"), "Bearer abc");
  EXPECT_EQ(got[0].header("X-Count"), "3");
  EXPECT_THAT(got[0].content_type, HasSubstr("application/json"));
  EXPECT_EQ(nlohmann::json::parse(got[0].body),
            (nlohmann::json{{"content", "grindle: Initializing bot"}, {"kind", "grindle"}}));
}

TEST_F(GenericApiTest, TextsWithLineBreaksAndQuotesArriveInsideTheString) {
  const std::vector<std::string> texts = {"Status Report\nGames: 6\r\nVersion: 0.9.1", "He said \"stop\" \\ then\tleft"};
  Messenger m(settings());
  for (const auto& t : texts) m.send_message(t);
  const auto got = server.received();
  ASSERT_EQ(got.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(nlohmann::json::parse(got[i].body).at("content"), "grindle: " + texts[i]);
  }
}

TEST_F(GenericApiTest, TemplateWithSingleOuterBracesIsAccepted) {
  auto s = settings();
  s.message_body_template = R"({"content": "{msg}"})";
  Messenger m(s);
  m.send_message("Initializing bot");
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(got[0].body), (nlohmann::json{{"content", "grindle: Initializing bot"}}));
}

TEST_F(GenericApiTest, TemplateWithRawLineBreaksInsideStringsIsAccepted) {
  auto s = settings();
  s.message_body_template = "{{\"content\": \"line one\n{msg}\"}}";
  Messenger m(s);
  m.send_message("hi");
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(got[0].body).at("content"), "line one\ngrindle: hi");
}

TEST_F(GenericApiTest, EachKindBecomesItsTextAndLootGoesToTheLootHook) {
  auto s = settings();
  s.custom_loot_message_hook = server.url("/hook/loot-secret");
  Messenger m(s);
  m.send_item("uniq_shako", cv::Mat(), "a5_town", "Harlequin Crest", "[name] == shako", nlohmann::json::object());
  m.send_death("a5_pindle", std::nullopt);
  m.send_chicken("a3_trav", std::string("missing.png"));
  m.send_stash();

  const auto got = server.received();
  ASSERT_EQ(got.size(), 4u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/hook/loot-secret", "grindle: Found uniq_shako at a5_town"},
      {"/hook/main-secret", "grindle: You have died at a5_pindle"},
      {"/hook/main-secret", "grindle: You have chickened at a3_trav"},
      {"/hook/main-secret", "grindle: All stash is full, quitting"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got[i].path, expected[i].first) << i;
    EXPECT_EQ(nlohmann::json::parse(got[i].body).at("content"), expected[i].second) << i;
  }
}

TEST_F(GenericApiTest, WithoutALootHookItemsGoToTheMainHook) {
  Messenger m(settings());
  m.send_item("rune_ber", cv::Mat(), "a4_diablo", "", "", nlohmann::json::object());
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "/hook/main-secret");
}

TEST_F(GenericApiTest, FaultyTemplatesAndHeadersAreLoggedAndNothingIsSent) {
  struct Case {
    std::string body_template, headers, log_part;
  };
  const std::vector<Case> cases = {
      {R"({{"content": "{msg}"}})", R"(["not", "an object"])", "Error sending generic message: message_headers"},
      {R"({{"content": "{msg}"}})", R"({"Authorization": "Bearer tok3n)", "message_headers is not valid JSON"},
      {R"({{"content": {msg}}})", "", "Error sending generic message:"},  // the text is not JSON
      {R"({{"content": "{msg}")", "", "Error sending generic message:"},  // unclosed object
  };
  for (const auto& c : cases) {
    auto s = settings();
    s.message_body_template = c.body_template;
    s.message_headers = c.headers;
    LogTail log;
    Messenger(s).send_message("Initializing bot");
    EXPECT_THAT(log.text(), HasSubstr(c.log_part)) << c.body_template;
    EXPECT_THAT(log.text(), Not(HasSubstr("tok3n")));
  }
  EXPECT_TRUE(server.received().empty());
}

TEST_F(GenericApiTest, AnErrorAnswerIsLoggedWithoutTheAddress) {
  server.answer_with(500, "boom at /hook/main-secret");
  LogTail log;
  Messenger(settings()).send_message("Initializing bot");
  EXPECT_EQ(server.received().size(), 1u);
  const std::string text = log.text();
  EXPECT_THAT(text, HasSubstr("ERROR"));
  EXPECT_THAT(text, HasSubstr("Error sending generic message: HTTP 500"));
  EXPECT_THAT(text, Not(HasSubstr("main-secret")));
}

TEST_F(GenericApiTest, AnEndpointThatNeverAnswersCostsOnlyTheTimeout) {
  server.hang();
  auto s = settings();
  s.timeouts = {0.2, 0.4};
  LogTail log;
  Messenger(s).send_message("Initializing bot");  // returns: the test would hang otherwise
  EXPECT_EQ(server.received().size(), 1u);
  EXPECT_THAT(log.text(), HasSubstr("Error sending generic message: Operation timed out"));
  EXPECT_THAT(log.text(), Not(HasSubstr("main-secret")));
}

TEST_F(GenericApiTest, StoppingTheSendingThreadAbortsTheRequest) {
  server.hang();
  auto s = settings();
  s.timeouts = {5.0, 120.0};
  LogTail log;
  bool returned = false;
  threads::CancellableThread worker([&] {
    Messenger(s).send_message("Initializing bot");
    returned = true;
  });
  server.wait_for_requests(1);
  threads::kill_thread(worker);
  worker.join();
  EXPECT_FALSE(returned);  // ended by the stop request, not by the timeout
  EXPECT_THAT(log.text(), Not(HasSubstr("Error sending generic message")));
}

TEST_F(GenericApiTest, AnUnreachableEndpointIsLogged) {
  auto s = settings();
  s.custom_message_hook = "http://127.0.0.1:1/hook/main-secret";
  LogTail log;
  Messenger(s).send_message("Initializing bot");
  EXPECT_THAT(log.text(), HasSubstr("Error sending generic message: "));
  EXPECT_THAT(log.text(), Not(HasSubstr("main-secret")));
}

TEST_F(GenericApiTest, NotificationsOffSendNothing) {
  struct Case {
    std::string api_type, hook;
    bool enabled, has_backend;
  };
  const std::vector<Case> cases = {
      {"", server.url("/hook/main-secret"), false, false},
      {"telegram", server.url("/hook/main-secret"), true, false},  // enabled, but no back end
      {"generic_api", "", false, true},
      {"discord", "", false, true},
  };
  for (const auto& c : cases) {
    auto s = settings();
    s.message_api_type = c.api_type;
    s.custom_message_hook = c.hook;
    Messenger m(s);
    EXPECT_EQ(m.enabled(), c.enabled) << c.api_type;
    EXPECT_EQ(m.backend() != nullptr, c.has_backend) << c.api_type;
    m.send_message("Initializing bot");
    m.send_stash();
  }
  EXPECT_TRUE(server.received().empty());
}

}  // namespace
}  // namespace grindle::messages
