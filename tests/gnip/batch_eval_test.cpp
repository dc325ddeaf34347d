// Judging many items at once (grindle-nip eval --items) against one item at a time, and the
// inputs that once broke loading or judging: a long chain of names, a record nested very deeply,
// a rule file reached twice.
#include "gnip/aliases.h"
#include "gnip/rules.h"
#include "tools/nip/item_json.h"
#include "tools/nip/nip_tool.h"

#include "test_items.h"

#include <unistd.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

namespace grindle::nip_tool {
namespace {

namespace fs = std::filesystem;
const std::string kRules = GNIP_TEST_RULES;

int run_tool(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  int rc = run(args, o, e);
  out = o.str();
  err = e.str();
  return rc;
}

// A scratch folder, removed afterwards.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs of the suite from other checkouts out of each other's folders.
    dir_ = fs::temp_directory_path() /
           ("grindle_nip_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

// Items of every kind the test rules speak of, some matching, most not.
std::vector<std::string> mixed_items(size_t count) {
  std::mt19937 rng(7);
  auto pick = [&](std::vector<const char*> v) { return std::string(v[rng() % v.size()]); };
  std::vector<std::string> items;
  for (size_t i = 0; i < count; ++i) {
    nlohmann::json j;
    j["NTIPAliasClassID"] = pick({"ring", "amulet", "shako", "monarch", "grandcharm", "berrune", "gold", "cap",
                                  "smallcharm", "jewel", "archonplate"});
    j["NTIPAliasQuality"] = pick({"normal", "superior", "magic", "rare", "set", "unique", "crafted"});
    j["color"] = pick({"white", "gray", "blue", "yellow", "gold", "green", "orange"});
    j["NTIPAliasFlag"] = {{"identified", rng() % 2 == 0}, {"ethereal", rng() % 4 == 0}};
    nlohmann::json stats = nlohmann::json::object();
    for (const char* s : {"fcr", "strength", "maxhp", "sockets", "fireresist", "sorceressskills", "defense"})
      if (rng() % 3 == 0) stats[s] = rng() % 40;
    j["NTIPAliasStat"] = stats;
    if (rng() % 3 == 0) j["NTIPAliasIdName"] = pick({"HARLEQUINCREST", "stoneofjordan", "ENIGMA"});
    if (j["NTIPAliasClassID"] == "gold") j["amount"] = rng() % 10000;
    items.push_back(j.dump());
  }
  return items;
}

// The answers of a verdict text (batch line, or the three lines of one --item): "keep yes by
// RULE", "identify no", "pickup no".
std::vector<std::string> answers(const std::string& text) {
  std::vector<std::string> out;
  static const std::regex part(R"((keep|identify|pickup):? +(yes|no)(  by (.*?)  \(([^)]*)\))?)");
  for (std::sregex_iterator it(text.begin(), text.end(), part), end; it != end; ++it)
    out.push_back((*it)[1].str() + " " + (*it)[2].str() + ((*it)[3].matched ? " by " + (*it)[4].str() + " at " + (*it)[5].str() : ""));
  return out;
}

TEST_F(Scratch, BatchVerdictsEqualSingleEvaluations) {
  const std::vector<std::string> items = mixed_items(60);
  std::string lines, array = "[\n";
  for (size_t i = 0; i < items.size(); ++i) {
    lines += items[i] + "\n";
    array += items[i] + (i + 1 < items.size() ? ",\n" : "\n]\n");
  }
  const std::string jsonl = write("items.jsonl", lines), json = write("items.json", array);
  const std::vector<std::string> rules = {kRules + "/rares_magic.nip", kRules + "/runes_bases.nip",
                                          kRules + "/uniques_and_sets.nip"};
  std::string out, err;
  auto with = [&](std::vector<std::string> args) {
    std::vector<std::string> all{"eval"};
    all.insert(all.end(), rules.begin(), rules.end());
    all.insert(all.end(), args.begin(), args.end());
    return all;
  };
  ASSERT_EQ(run_tool(with({"--items", jsonl}), out, err), 0) << err;
  std::string array_out, array_err;
  ASSERT_EQ(run_tool(with({"--items", json}), array_out, array_err), 0) << array_err;
  EXPECT_NE(err.find("60 items judged, 0 not judged"), std::string::npos) << err;

  std::istringstream batch(out), batch_array(array_out);
  size_t kept = 0, picked = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    std::string line, array_line;
    ASSERT_TRUE(std::getline(batch, line));
    ASSERT_TRUE(std::getline(batch_array, array_line));
    EXPECT_EQ(line.rfind("line " + std::to_string(i + 1) + ": ", 0), 0u) << line;
    EXPECT_EQ(array_line.rfind("item " + std::to_string(i + 1) + ": ", 0), 0u) << array_line;
    std::string single, single_err;
    ASSERT_EQ(run_tool(with({"--item", items[i]}), single, single_err), 0) << single_err;
    const auto expected = answers(single);
    ASSERT_EQ(expected.size(), 3u) << single;
    EXPECT_EQ(answers(line), expected) << items[i];
    EXPECT_EQ(answers(array_line), expected) << items[i];
    kept += expected[0].rfind("keep yes", 0) == 0;
    picked += expected[2].rfind("pickup yes", 0) == 0;
  }
  // The mix decides both ways.
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, items.size());
  EXPECT_GT(picked, 0u);
  EXPECT_LT(picked, items.size());
}

TEST(BatchJudge, JudgeGivesTheThreeAnswersOfTheQuestions) {
  gnip::RuleSet set;
  set.set_report(false);
  set.load_files({kRules + "/rares_magic.nip", kRules + "/runes_bases.nip", kRules + "/uniques_and_sets.nip"});
  for (const auto& text : mixed_items(200)) {
    const auto it = gnip::testing::item(text);
    const gnip::Verdict v = set.judge(it);
    const auto keep = set.should_keep(it);
    const auto pickup = set.should_pickup(it);
    EXPECT_EQ(v.keep, keep.first) << text;
    EXPECT_EQ(v.keep_rule ? v.keep_rule->expr.raw : "", keep.second) << text;
    EXPECT_EQ(v.identify, set.should_id(it)) << text;
    EXPECT_EQ(v.pickup, pickup.first) << text;
    EXPECT_EQ(v.pickup_rule ? v.pickup_rule->expr.raw : "", pickup.second) << text;
  }
}

TEST_F(Scratch, BadAndStrangeRecordsAreToldAndTheRestJudged) {
  const std::string file = write("items.jsonl",
                                 R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"rare","NTIPAliasStat":{"fcr":10,"strength":20}})" "\n"
                                 "\n"
                                 "{not json\n"
                                 R"({"NTIPAliasClassID":"nosuchitem"})" "\n"
                                 R"({"NTIPAliasClassID":"ring","colour":"blue","NTIPAliasStat":{"fcrr":1},"NTIPAliasFlag":{"shiny":true}})" "\n");
  std::string out, err;
  EXPECT_EQ(run_tool({"eval", kRules + "/rares_magic.nip", "--items", file}, out, err), 1);
  EXPECT_NE(out.find("line 1: keep yes  by [type] == ring && [quality] == rare # [fcr] >= 10"), std::string::npos) << out;
  EXPECT_NE(out.find("line 3: not judged: not valid JSON\n"), std::string::npos) << out;
  EXPECT_NE(out.find("line 4: not judged: unknown item class \"nosuchitem\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("line 5: keep no; identify"), std::string::npos) << out;
  EXPECT_EQ(out.find("line 2:"), std::string::npos) << out;  // a blank line is no record
  EXPECT_NE(err.find(file + ": line 5: unknown key \"colour\" (not read)"), std::string::npos) << err;
  EXPECT_NE(err.find(file + ": line 5: unknown stat \"fcrr\" (not read)"), std::string::npos) << err;
  EXPECT_NE(err.find(file + ": line 5: unknown flag \"shiny\" (not read)"), std::string::npos) << err;
  EXPECT_NE(err.find("2 items judged, 2 not judged"), std::string::npos) << err;
  // One record: its unknown keys are told too.
  EXPECT_EQ(run_tool({"eval", kRules + "/rares_magic.nip", "--item", R"({"NTIPAliasClassID":"ring","rarity":"rare"})"},
                     out, err),
            0);
  EXPECT_NE(err.find("--item: unknown key \"rarity\" (not read)"), std::string::npos) << err;
  // Neither or both of --item and --items; a missing item file.
  EXPECT_EQ(run_tool({"eval", kRules + "/rares_magic.nip"}, out, err), 2);
  EXPECT_EQ(run_tool({"eval", kRules + "/rares_magic.nip", "--item", "{}", "--items", file}, out, err), 2);
  EXPECT_EQ(run_tool({"eval", kRules + "/rares_magic.nip", "--items", file + ".missing"}, out, err), 1);
  EXPECT_NE(err.find("cannot read the item file"), std::string::npos);
  // An array that is no array of records.
  EXPECT_EQ(run_tool({"eval", kRules + "/rares_magic.nip", "--items", write("bad.json", "[1, 2")}, out, err), 1);
  EXPECT_NE(err.find("not a valid JSON array"), std::string::npos) << err;
}

TEST_F(Scratch, ARecordNestedVeryDeeplyIsRefusedNotFollowed) {
  const size_t depth = 200000;
  std::string deep = R"({"NTIPAliasClassID":"ring","base":)";
  deep += std::string(depth, '[') + std::string(depth, ']') + "}";
  const std::string file = write("deep.jsonl", deep + "\n" + R"({"NTIPAliasClassID":"ring"})" + "\n");
  std::string out, err;
  EXPECT_EQ(run_tool({"eval", kRules + "/rares_magic.nip", "--items", file}, out, err), 1);
  EXPECT_NE(out.find("line 1: not judged: the item is nested more than 16 levels deep"), std::string::npos) << out.substr(0, 300);
  EXPECT_NE(out.find("line 2: keep"), std::string::npos);
  EXPECT_EQ(run_tool({"eval", kRules + "/rares_magic.nip", "--item", "@" + write("deep.json", deep)}, out, err), 2);
  EXPECT_NE(err.find("nested more than 16 levels"), std::string::npos) << err.substr(0, 300);
  // Within the library too.
  const auto j = nlohmann::json::parse(deep);
  std::string error;
  EXPECT_FALSE(item_from_user_json(j, &error));
  EXPECT_EQ(json_depth(j, 16), 17u);
}

TEST_F(Scratch, ALongChainOfNamesLoadsAndIndexesEveryName) {
  // About 2 MB: every unique and set name, again and again, joined by "||".
  std::vector<std::string> names;
  for (const auto& e : gnip::UniqueAndSetData()) {
    for (const auto& u : e.uniques) names.push_back(u);
    for (const auto& s : e.sets) names.push_back(s);
  }
  std::string line;
  size_t n = 0;
  while (line.size() < 2'000'000) {
    std::string w = names[n % names.size()] + std::to_string(n / names.size());
    for (auto& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    line += (line.empty() ? "" : " || ") + std::string("[idname] == ") + w;
    ++n;
  }
  line += " || [idname] == lastname";
  gnip::RuleSet set;
  ASSERT_TRUE(set.add_rule(line));
  set.finish();
  EXPECT_TRUE(set.should_keep(gnip::testing::item(R"({"NTIPAliasClassID":"ring","NTIPAliasIdName":"LastName"})")).first);
  EXPECT_TRUE(set.should_keep(gnip::testing::item(R"({"NTIPAliasClassID":"ring","NTIPAliasIdName":"HarlequinCrest0"})")).first);
  EXPECT_FALSE(set.should_keep(gnip::testing::item(R"({"NTIPAliasClassID":"ring","NTIPAliasIdName":"Nobody"})")).first);
  // The same answers without the index.
  set.set_use_index(false);
  EXPECT_TRUE(set.should_keep(gnip::testing::item(R"({"NTIPAliasClassID":"ring","NTIPAliasIdName":"LastName"})")).first);
}

TEST_F(Scratch, ARuleFileReachedTwiceLoadsOnce) {
  fs::create_directories(dir_ / "gnip/sub");
  std::ofstream(dir_ / "gnip/a.nip") << "[name] == ring\n[type] == amulet\n";
  fs::create_symlink(dir_ / "gnip/a.nip", dir_ / "gnip/sub/link.nip");
  fs::create_directory_symlink(dir_ / "gnip/sub", dir_ / "gnip/sub2");  // folders are not followed
  const auto files = gnip::collect_rule_files(dir_ / "gnip");
  ASSERT_EQ(files.size(), 2u);  // a.nip and sub/link.nip
  gnip::RuleSet set;
  set.set_report(false);
  const auto r = set.load_files(files);
  EXPECT_EQ(r.rules, 2u);
  EXPECT_EQ(r.files, 1);
  ASSERT_EQ(r.duplicates.size(), 1u);
  EXPECT_EQ(r.duplicates[0].first, (dir_ / "gnip/sub/link.nip").generic_string());
  // The same file given twice, by two paths, to the checker.
  std::string out, err;
  const std::string a = (dir_ / "gnip/a.nip").string(), other = (dir_ / "gnip/sub/../a.nip").string();
  EXPECT_EQ(run_tool({"check", a, other, (dir_ / "gnip/sub/link.nip").string()}, out, err), 0);
  EXPECT_NE(out.find("1 file, 2 rules loaded, 0 bad lines"), std::string::npos) << out;
  EXPECT_NE(out.find("link.nip: the same file as " + fs::path(a).generic_string() + ", loaded once"), std::string::npos)
      << out;
}

}  // namespace
}  // namespace grindle::nip_tool
