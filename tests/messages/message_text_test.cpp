#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "messages/address.h"
#include "messages/json_text.h"

namespace grindle::messages {
namespace {

TEST(BodyTemplate, FillsMsgUndoublesBracesAndKeepsLoneBraces) {
  struct Case {
    std::string templ, value, expected;
  };
  const std::vector<Case> cases = {
      {R"({{"content": "{msg}"}})", "grindle: Initializing bot", R"({"content": "grindle: Initializing bot"})"},
      {R"({"content": "{msg}"})", "grindle: hi", R"({"content": "grindle: hi"})"},
      {R"({{"a": "{msg}", "b": "{msg}"}})", "x", R"({"a": "x", "b": "x"})"},
      {R"({{"c": "{msg}"}})", "say \"hi\"\n", R"({"c": "say \"hi\"\n"})"},
      {"{{{msg}}}", "x", "{x}"},
      {"{{msg}}", "x", "{msg}"},
      {"{name} {msg {} msg}", "x", "{name} {msg {} msg}"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_body_template(c.templ, c.value), c.expected) << c.templ;
}

TEST(LenientJson, AllowsRawControlCharactersOnlyInsideStrings) {
  EXPECT_EQ(parse_lenient("{\"a\": \"one\ntwo\tthree\"}").at("a"), "one\ntwo\tthree");
  EXPECT_EQ(parse_lenient("{\"a\": \"q\\\"\n\"}").at("a"), "q\"\n");
  EXPECT_EQ(parse_lenient("{\n\t\"a\": 1\n}").at("a"), 1);
  EXPECT_THROW(parse_lenient("{\"a\": }"), nlohmann::json::parse_error);
}

TEST(DumpSpaced, SortsKeysAndSpacesSeparators) {
  const auto j = nlohmann::json::parse(R"({"b": [1, 2, {"z": null, "y": "t"}], "a": {"d": 1.5, "c": true}, "e": {}})");
  EXPECT_EQ(dump_spaced(j), R"({"a": {"c": true, "d": 1.5}, "b": [1, 2, {"y": "t", "z": null}], "e": {}})");
  // Item properties from the screen may hold bytes that are not UTF-8, in keys as in values.
  const nlohmann::json bad = {{"NTIPAliasStat", {{"\xff" "1", "v\xfe"}}}};
  EXPECT_EQ(dump_spaced(bad), "{\"NTIPAliasStat\": {\"\xEF\xBF\xBD" "1\": \"v\xEF\xBF\xBD\"}}");
}

TEST(Address, RedactionKeepsOnlySchemeAndHost) {
  EXPECT_EQ(redact_address("https://discord.com/api/webhooks/123/SeCrEt"), "https://discord.com/<redacted>");
  EXPECT_EQ(redact_address("http://user:pw@10.0.0.2:8080/x?token=SeCrEt"), "http://10.0.0.2/<redacted>");
  EXPECT_EQ(redact_address("not an address"), "<redacted>");
  const std::string url = "https://user:pw@discord.com/api/webhooks/123/SeCrEt";
  const std::string scrubbed =
      scrub_address("failed on " + url + " and /api/webhooks/123/SeCrEt as user:pw", url);
  EXPECT_EQ(scrubbed.find("SeCrEt"), std::string::npos);
  EXPECT_EQ(scrubbed.find("pw"), std::string::npos);
}

TEST(Address, WebhookAddressesAreChecked) {
  for (const std::string ok : {"https://discord.com/api/webhooks/123456/AbC-d_e.f", "http://127.0.0.1:8080/api/webhooks/1/t"}) {
    EXPECT_FALSE(webhook_address_problem(ok)) << ok;
  }
  for (const std::string bad : {"", "discord.com/api/webhooks/1/t", "ftp://discord.com/api/webhooks/1/t",
                                "https:///api/webhooks/1/t", "https://discord.com/api/hooks/1/t",
                                "https://discord.com/api/webhooks/abc/t", "https://discord.com/api/webhooks/1/t t",
                                "https://discord.com/api/webhooks/1/t%2F"}) {
    const auto problem = webhook_address_problem(bad);
    ASSERT_TRUE(problem) << bad;
    if (bad.size() > 12) {
      EXPECT_EQ(problem->find(bad), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace grindle::messages
