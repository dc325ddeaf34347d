// Loading rule files and the three questions.
#include "gnip/rules.h"

#include "test_items.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace grindle::gnip {
namespace {

namespace fs = std::filesystem;
using testing::item;

// A scratch working folder with config/ below it.
class RuleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::current_path() / ("rules_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "config");
  }
  void TearDown() override { fs::remove_all(root_); }
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  fs::path dir() const { return root_ / "config/gnip"; }
  fs::path default_file() const { return root_ / "config/default.gnip"; }
  fs::path root_;
};

RuleSet from_lines(const std::vector<std::string>& lines) {
  RuleSet set;
  for (const auto& l : lines) set.add_rule(l);
  set.finish();
  return set;
}

TEST_F(RuleFolder, FallsBackToTheDefaultFile) {
  write("config/default.gnip", "[name] == ring\n// comment\n\n[type] == amulet\n");
  ::testing::internal::CaptureStdout();
  RuleSet set;
  LoadResult r = set.load(dir(), default_file());
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(r.used_default);
  EXPECT_EQ(r.files, 1);
  EXPECT_EQ(r.rules, 2u);
  EXPECT_NE(out.find("No .gnip files in config/nip/, fallback to default.gnip"), std::string::npos);
  EXPECT_NE(out.find("Loaded 1 nip files with 2 total expressions."), std::string::npos);
}

TEST_F(RuleFolder, MissingDefaultFileFailsTheStart) {
  RuleSet set;
  EXPECT_THROW(set.load(dir(), default_file()), std::runtime_error);
}

TEST_F(RuleFolder, CollectsGnipThenNipAndHonoursNipignore) {
  write("config/gnip/b.nip", "[name] == ring\n");
  write("config/gnip/a.gnip", "[name] == amulet\n");
  write("config/gnip/sub/c.gnip", "[name] == jewel\n");
  write("config/gnip/sub/skip.nip", "[name] == shako\n");
  write("config/gnip/old/x.gnip", "[name] == cap\n");
  write("config/gnip/readme.txt", "not rules\n");
  write("config/gnip/.nipignore", "skip.nip\nold/*\n\n");
  auto files = collect_rule_files(dir());
  std::vector<std::string> rel;
  for (const auto& f : files) rel.push_back(f.lexically_relative(dir()).generic_string());
  EXPECT_EQ(rel, (std::vector<std::string>{"a.gnip", "sub/c.gnip", "b.nip"}));
  RuleSet set;
  ::testing::internal::CaptureStdout();
  auto r = set.load(dir(), default_file());
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(r.used_default);
  EXPECT_EQ(r.files, 3);
  EXPECT_EQ(r.rules, 3u);
}

TEST(NipIgnore, Patterns) {
  EXPECT_TRUE(ignore_pattern_matches("skip.nip", "skip.nip"));
  EXPECT_TRUE(ignore_pattern_matches("skip.nip", "deep/er/skip.nip"));
  EXPECT_TRUE(ignore_pattern_matches("*.nip", "a/b.nip"));
  EXPECT_TRUE(ignore_pattern_matches("old/*", "x/old/y.gnip"));
  EXPECT_TRUE(ignore_pattern_matches("test_[0-9].nip", "test_3.nip"));
  EXPECT_FALSE(ignore_pattern_matches("test_[!0-9].nip", "test_3.nip"));
  EXPECT_FALSE(ignore_pattern_matches("old/*", "older/y.gnip"));
  EXPECT_FALSE(ignore_pattern_matches("skip.nip", "skip.nip.bak"));
  EXPECT_TRUE(ignore_pattern_matches("**/legacy/*.nip", "a/legacy/z.nip"));
}

TEST_F(RuleFolder, BadLinesAreReportedAndSkipped) {
  write("config/gnip/mine.nip",
        "[name] == ring\n"
        "  // indented comment\n"
        "([name] == amulet\n"
        "#\n"
        "\xEF\xBB\xBF[name] == shako\n"
        "[type] == helm\n");
  RuleSet set;
  ::testing::internal::CaptureStdout();
  LoadResult r = set.load(dir(), default_file());
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(r.errors.size(), 3u);
  EXPECT_EQ(r.errors[0].line, 3);
  EXPECT_EQ(r.errors[0].code, "GNIP_0x6");
  EXPECT_EQ(r.errors[1].code, "GNIP_0x16");
  EXPECT_EQ(r.errors[2].code, "GNIP_0x1");  // a byte-order mark is only skipped at the start of a file
  EXPECT_EQ(r.rules, 2u);
  EXPECT_NE(out.find("gnip/mine.nip:GNIP_0x6:unclosed parenthesis:([name] == amulet:line 3"), std::string::npos) << out;
}

TEST(Questions, SortedByLengthShortestDecides) {
  auto set = from_lines({"[name] == ring && [quality] == rare", "[name] == ring"});
  auto d = set.should_keep(item(R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"rare"})"));
  EXPECT_TRUE(d.first);
  EXPECT_EQ(d.second, "[name] == ring");
  EXPECT_EQ(set.rules()[0].expr.raw, "[name] == ring");
  auto none = set.should_keep(item(R"({"NTIPAliasClassID":"amulet"})"));
  EXPECT_EQ(none, (Decision{false, ""}));
}

TEST(Questions, KeepByStats) {
  auto set = from_lines({"[type] == ring # [fcr] >= 10"});
  EXPECT_TRUE(set.should_keep(item(R"({"NTIPAliasClassID":"ring","NTIPAliasStat":{"105":10}})")).first);
  EXPECT_FALSE(set.should_keep(item(R"({"NTIPAliasClassID":"ring","NTIPAliasStat":{"105":9}})")).first);
  EXPECT_FALSE(set.should_keep(item(R"({"NTIPAliasClassID":"ring"})")).first);
}

TEST(Questions, Identify) {
  const auto ring = item(R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"rare"})");
  const auto amulet = item(R"({"NTIPAliasClassID":"amulet","NTIPAliasQuality":"rare"})");
  // A property-only rule wants the ring whatever its stats: no need to identify it.
  auto a = from_lines({"[type] == ring", "[type] == amulet && [quality] == rare # [strength] > 5"});
  EXPECT_FALSE(a.should_id(ring));
  EXPECT_TRUE(a.should_id(amulet));
  // With an [idname] rule, everything after it in the sorted list needs identifying.
  auto b = from_lines({"[name] == ring", "[idname] == harlequincrest"});
  EXPECT_FALSE(b.should_id(ring));  // "[name] == ring" is shorter, so comes first
  EXPECT_TRUE(b.should_id(amulet));
  auto c = from_lines({"[idname] == shako", "[type] == ring && [quality] >= magic"});
  EXPECT_TRUE(c.should_id(ring));  // the idname rule is shorter and comes first
}

TEST(Questions, GoldPiles) {
  auto set = from_lines({"[name] == gold # [gold] >= 5000", "[name] == gold && [quality] >= lowquality # [gold] >= 100"});
  auto d = set.should_pickup(item(R"({"NTIPAliasClassID":"gold","amount":3000})"));
  EXPECT_EQ(d, (Decision{false, "[name] == gold # [gold] >= 5000"}));  // decides at once
  d = set.should_pickup(item(R"({"NTIPAliasClassID":"gold","amount":7000})"));
  EXPECT_EQ(d, (Decision{true, "[name] == gold # [gold] >= 5000"}));
  // Without an amount the rules are asked through their property section.
  d = set.should_pickup(item(R"({"NTIPAliasClassID":"gold"})"));
  EXPECT_EQ(d, (Decision{true, "[name] == gold # [gold] >= 5000"}));
  // Amounts beyond any range compare as the largest number.
  auto huge = from_lines({"[name] == gold # [gold] >= 99999999999999999999999999"});
  EXPECT_FALSE(huge.should_pickup(item(R"({"NTIPAliasClassID":"gold","amount":3000})")).first);
  auto sockets = from_lines({"[name] == monarch # [sockets] == 99999999999999999999999999"});
  EXPECT_FALSE(sockets.should_pickup(item(R"({"NTIPAliasClassID":"monarch","color":"white"})")).first);
  // A malformed gold test gives no answer (and a warning); the rule is then asked as any other.
  auto odd = from_lines({"[name] == gold # [gold] + 1 > 5"});
  ::testing::internal::CaptureStdout();
  d = odd.should_pickup(item(R"({"NTIPAliasClassID":"gold","amount":10})"));
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(d.first);
  EXPECT_NE(out.find("Error evaluating gold pickup condition:"), std::string::npos);
}

TEST(Questions, WhiteAndGreyLabels) {
  const auto white = item(R"({"NTIPAliasClassID":"monarch","NTIPAliasQuality":"normal","color":"white"})");
  const auto gray = item(R"({"NTIPAliasClassID":"monarch","NTIPAliasQuality":"normal","color":"gray"})");
  // A white label is neither ethereal nor socketed: rules that want either are skipped.
  auto eth = from_lines({"[name] == monarch && [flag] == ethereal"});
  EXPECT_FALSE(eth.should_pickup(white).first);
  EXPECT_TRUE(eth.should_pickup(gray).first);  // the ethereal test is dropped for the grey label
  auto sockets = from_lines({"[name] == monarch && [quality] == normal # [sockets] == 4"});
  EXPECT_FALSE(sockets.should_pickup(white).first);
  EXPECT_TRUE(sockets.should_pickup(gray).first);
  // Only the ethereal flag test: a grey label is picked up, whatever it is.
  auto only_eth = from_lines({"[flag] == ethereal"});
  EXPECT_TRUE(only_eth.should_pickup(gray).first);
  EXPECT_FALSE(only_eth.should_pickup(white).first);
  // No sockets and not ethereal: a grey label (ethereal or socketed) is skipped.
  auto plain = from_lines({"[name] == monarch && [flag] != ethereal # [sockets] == 0"});
  EXPECT_FALSE(plain.should_pickup(gray).first);
  EXPECT_TRUE(plain.should_pickup(white).first);
  // Fewer than one socket: a white label may be it; a grey one is skipped only when the rule
  // also refuses ethereal items.
  auto fewer = from_lines({"[name] == monarch # [sockets] < 1"});
  EXPECT_TRUE(fewer.should_pickup(white).first);
  EXPECT_TRUE(fewer.should_pickup(gray).first);
  // The test of the flag sits in the middle of parentheses: what remains still compiles.
  auto nested = from_lines({"([name] == monarch || [name] == aegis) && ([flag] == ethereal)"});
  EXPECT_TRUE(nested.should_pickup(gray).first);
  EXPECT_FALSE(nested.should_pickup(item(R"({"NTIPAliasClassID":"cap","color":"gray"})")).first);
}

}  // namespace
}  // namespace grindle::gnip

namespace grindle::gnip {
namespace {

// The rule files shipped with the example configuration load without a bad line, and the
// examples stay out (config/gnip/.nipignore) so that the default file is in force.
TEST(ShippedRules, LoadCleanly) {
  const fs::path config = fs::path(GRINDLE_SOURCE_DIR) / "config";
  EXPECT_TRUE(collect_rule_files(config / "gnip").empty());
  RuleSet set;
  ::testing::internal::CaptureStdout();
  LoadResult r = set.load(config / "gnip", config / "default.gnip");
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(r.used_default);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front().text();
  EXPECT_GT(r.rules, 30u);
  EXPECT_TRUE(set.should_pickup(testing::item(R"({"NTIPAliasClassID":"berrune"})")).first);
  EXPECT_FALSE(set.should_pickup(testing::item(R"({"NTIPAliasClassID":"gold","amount":200})")).first);
  EXPECT_FALSE(set.should_pickup(testing::item(R"({"NTIPAliasClassID":"cap","NTIPAliasQuality":"normal","color":"white"})")).first);
  RuleSet examples;
  examples.set_report(false);
  auto e = examples.load_files({config / "gnip/examples/sorceress.nip", config / "gnip/examples/runewords.nip"});
  EXPECT_TRUE(e.errors.empty());
}

}  // namespace
}  // namespace grindle::gnip

namespace grindle::gnip {
namespace {

TEST(ItemRecordJson, RoundTripAndErrors) {
  ItemRecord r = testing::item(
      R"({"name":"Ring","NTIPAliasClassID":"ring","NTIPAliasQuality":"rare","amount":5,"color":"yellow",
          "NTIPAliasIdName":"x","NTIPAliasStat":{"fcr":10},"NTIPAliasFlag":{"ethereal":true}})");
  auto back = ItemRecord::from_json(r.to_json());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->NTIPAliasClassID, 522);
  EXPECT_EQ(back->NTIPAliasQuality, 6);
  EXPECT_EQ(back->amount, 5);
  EXPECT_EQ(back->base_name, "Ring");
  EXPECT_EQ(back->NTIPAliasType, (std::vector<int>{10, 52}));
  EXPECT_EQ(back->NTIPAliasStat->at("105"), 10);
  EXPECT_TRUE(back->NTIPAliasFlag.at("0x400000"));
  std::string error;
  EXPECT_FALSE(ItemRecord::from_json(nlohmann::json::array(), &error));
  EXPECT_FALSE(ItemRecord::from_json(nlohmann::json{{"NTIPAliasQuality", "rare"}}, &error));
  EXPECT_NE(error.find("NTIPAliasQuality"), std::string::npos);
  // Numbers that are no whole number of the field's range are refused, not converted.
  for (const char* bad : {R"({"NTIPAliasClassID":1e30})", R"({"NTIPAliasQuality":-3000000000})",
                          R"({"NTIPAliasClass":1.5})", R"({"amount":1e300})", R"({"NTIPAliasType":[10, 1e20]})",
                          R"({"NTIPAliasClassID":18446744073709551615})"})
    EXPECT_FALSE(ItemRecord::from_json(nlohmann::json::parse(bad), &error)) << bad;
  auto whole = ItemRecord::from_json(nlohmann::json::parse(R"({"NTIPAliasClassID":522.0,"amount":3000})"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->NTIPAliasClassID, 522);
  EXPECT_EQ(type_numbers_of("Grand Charm"), (std::vector<int>{85, 13}));
  EXPECT_EQ(type_numbers_of("Cap"), (std::vector<int>{37, 50}));
  EXPECT_TRUE(type_numbers_of("No Such Item").empty());
}

}  // namespace
}  // namespace grindle::gnip
