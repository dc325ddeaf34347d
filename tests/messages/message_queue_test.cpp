#include "messages/message_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "local_server.h"

namespace grindle::messages {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using test::LocalServer;
using test::LogTail;

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { test::use_test_folder(); }
  MessengerSettings settings(const std::string& path = "/hook/main-secret") const {
    MessengerSettings s;
    s.message_api_type = "generic_api";
    s.custom_message_hook = server.url(path);
    s.message_body_template = R"({{"content": "{msg}"}})";
    s.timeouts = {0.5, 1.0};
    return s;
  }
  LocalServer server;
};

// The caller hands the message over and goes on at once; the worker sends it.
TEST_F(MessageQueueTest, AHangingEndpointDoesNotBlockTheCaller) {
  server.hang();
  auto s = settings();
  s.timeouts = {5.0, 30.0};
  MessageQueue q(std::make_unique<Messenger>(s), 4, 0s);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) q.send_message("status " + std::to_string(i));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);  // three 30 s requests would take minutes
  server.wait_for_requests(1);
}  // the destructor aborts the request under way

TEST_F(MessageQueueTest, MessagesArriveInOrder) {
  MessageQueue q(std::make_unique<Messenger>(settings()));
  for (int i = 0; i < 5; ++i) q.send_message("m" + std::to_string(i));
  ASSERT_TRUE(q.wait_idle(20s));
  const auto got = server.received();
  ASSERT_EQ(got.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_THAT(got[i].body, HasSubstr("grindle: m" + std::to_string(i)));
  EXPECT_EQ(q.dropped(), 0u);
}

// Full: the oldest waiting message makes room for the newest, with a warning.
TEST_F(MessageQueueTest, AFullQueueDropsTheOldestWithAWarning) {
  server.hang();
  auto s = settings();
  s.timeouts = {5.0, 30.0};
  LogTail log;
  MessageQueue q(std::make_unique<Messenger>(s), 2, 0s);
  q.send_message("first");  // taken by the worker, hangs
  server.wait_for_requests(1);
  q.send_message("second");
  q.send_message("third");
  q.send_message("fourth");  // "second" goes
  EXPECT_EQ(q.dropped(), 1u);
  EXPECT_THAT(log.text(), HasSubstr("WARNING"));
  EXPECT_THAT(log.text(), HasSubstr("The notification queue is full (2 waiting"));
  EXPECT_THAT(log.text(), Not(HasSubstr("main-secret")));
}

TEST_F(MessageQueueTest, NotificationsOffQueueNothing) {
  MessengerSettings off;
  MessageQueue q(std::make_unique<Messenger>(off));
  EXPECT_FALSE(q.enabled());
  q.send_message("nothing");
  EXPECT_TRUE(q.wait_idle(0s));
  EXPECT_TRUE(server.received().empty());
}

// The destructor sends what is still waiting (within its drain time).
TEST_F(MessageQueueTest, QueuedMessagesAreSentBeforeTheQueueGoes) {
  {
    MessageQueue q(std::make_unique<Messenger>(settings()));
    q.send_message("last words");
  }
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_THAT(got[0].body, HasSubstr("last words"));
}

TEST_F(MessageQueueTest, PlainHttpIsWarnedOnceAndHeadersWithLineBreaksAreRefused) {
  LogTail log;
  auto s = settings();
  s.message_headers = R"({"X-Tag": "a\r\nAuthorization: stolen"})";
  Messenger(s).send_message("one");
  Messenger(s).send_message("two");
  const std::string text = log.text();
  const auto first = text.find("custom_message_hook is a plain http:// address");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("custom_message_hook is a plain http:// address", first + 1), std::string::npos);
  EXPECT_THAT(text, HasSubstr("holds a line break (CR or LF); nothing was sent"));
  EXPECT_THAT(text, Not(HasSubstr("main-secret")));
  EXPECT_TRUE(server.received().empty());
}

}  // namespace
}  // namespace grindle::messages
