// The grindle-nip checker: its report lines, summary and exit status.
#include "tools/nip/nip_tool.h"
#include "utils/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace grindle::nip_tool {
namespace {

const std::string kRules = GNIP_TEST_RULES;

int run_tool(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  int rc = run(args, o, e);
  out = o.str();
  err = e.str();
  return rc;
}

TEST(NipTool, CheckReportsEveryBadLineWithItsCode) {
  std::string out, err;
  const std::string file = kRules + "/bad_lines.nip";
  EXPECT_EQ(run_tool({"check", file}, out, err), 1);
  const std::vector<std::pair<int, std::string>> expected = {
      {3, "GNIP_0x16"},  {4, "GNIP_0x6"},   {5, "GNIP_0x7"},   {6, "GNIP_0x5"},   {7, "GNIP_0x20"},
      {8, "GNIP_0x22"},  {9, "GNIP_0x23"},  {10, "GNIP_0x24"}, {11, "GNIP_0x27"}, {12, "GNIP_0x13"},
      {13, "GNIP_0x14"}, {14, "GNIP_0x11"}, {15, "GNIP_0x26"}, {16, "GNIP_0x25"}, {17, "GNIP_0x1"},
      {18, "GNIP_0x2"},  {19, "GNIP_0x21"}};
  std::istringstream lines(out);
  std::string line;
  for (const auto& [n, code] : expected) {
    ASSERT_TRUE(std::getline(lines, line)) << "missing report of line " << n;
    EXPECT_EQ(line.rfind(file + ":" + std::to_string(n) + ": " + code + ": ", 0), 0u) << line;
  }
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "1 file, 1 rule loaded, 17 bad lines");
  // The offending text is on the line.
  EXPECT_NE(out.find("3: GNIP_0x16: unexpected sectionand (#) at end of expression: #\n"), std::string::npos);
}

TEST(NipTool, CheckOfGoodFilesSucceeds) {
  std::string out, err;
  EXPECT_EQ(run_tool({"check", kRules + "/runes_bases.nip", kRules + "/uniques_and_sets.nip"}, out, err), 3);
  // No bad line; one rule names an item by a name its tooltip never shows ("The Stone of Jordan").
  EXPECT_EQ(out, kRules + "/uniques_and_sets.nip:5: warning: GNIP_W1: [idname] stoneofjordan names no item; "
                          "closest: thestoneofjordan: [idname] == stoneofjordan\t// soj\n"
                          "2 files, 21 rules loaded, 0 bad lines, 1 warning\n");
  EXPECT_EQ(run_tool({"check", kRules + "/runes_bases.nip"}, out, err), 0);
  EXPECT_EQ(out, "1 file, 11 rules loaded, 0 bad lines\n");
}

TEST(NipTool, CheckKeepsErrorsAndWarningsApart) {
  std::string out, err;
  const std::string f = kRules + "/older_files.nip";
  // Errors first, then warnings (marked so), then the summary; errors decide the exit status.
  EXPECT_EQ(run_tool({"check", f}, out, err), 1);
  EXPECT_EQ(out,
            f + ":8: GNIP_0x29: Unknown stat number [207]: the game has no such stat: [name] == ring # [207] > 0\n" +
            f + ":2: warning: GNIP_W2: [225] is never read from an item: it is always 0: "
                "[type] == ring && [quality] == unique # [225] >= 1\n" +
            f + ":9: warning: GNIP_W1: [idname] harlequincrets names no item; closest: harlequincrest: "
                "[idname] == harlequincrets\n" +
            f + ":10: warning: GNIP_W4: 200 is out of the range of [fcr] (-20 to 107): the test is always false: "
                "[type] == ring # [fcr] >= 200\n" +
            f + ":11: warning: GNIP_W3: the stat section reads no stat: it is always true: [name] == ring # 1 > 0\n" +
            "1 file, 9 rules loaded, 1 bad line, 4 warnings\n");
}

TEST(NipTool, UsageAndMissingFiles) {
  std::string out, err;
  EXPECT_EQ(run_tool({}, out, err), 2);
  EXPECT_EQ(run_tool({"check", std::string(GRINDLE_SOURCE_DIR) + "/src/utils"}, out, err), 1);  // no rule files there
  EXPECT_NE(err.find("no .gnip or .nip files"), std::string::npos);
  EXPECT_EQ(run_tool({"frobnicate"}, out, err), 2);
  EXPECT_EQ(run_tool({"check", kRules + "/no_such_file.nip"}, out, err), 1);
  EXPECT_NE(err.find("cannot read"), std::string::npos);
  EXPECT_EQ(run_tool({"eval", kRules + "/runes_bases.nip"}, out, err), 2);
  EXPECT_EQ(run_tool({"eval", kRules + "/runes_bases.nip", "--item", "{not json"}, out, err), 2);
  EXPECT_EQ(run_tool({"eval", kRules + "/runes_bases.nip", "--item", R"({"NTIPAliasClassID":"nosuchitem"})"}, out, err), 2);
  EXPECT_NE(err.find("unknown item class"), std::string::npos);
}

TEST(NipTool, CheckOfAFolderAndOfWhatTheBotLoads) {
  std::string out, err;
  // A folder: its files minus .nipignore (the shipped examples are ignored: nothing left).
  EXPECT_EQ(run_tool({"check", std::string(GRINDLE_SOURCE_DIR) + "/config/gnip/examples"}, out, err), 0);
  EXPECT_EQ(out, "2 files, 15 rules loaded, 0 bad lines\n");
  // No file: config/gnip of the base folder (the working folder of the tool), else
  // config/default.gnip.
  int rc = 0;
  {
    const paths::BaseFolder base(GRINDLE_SOURCE_DIR);
    rc = run_tool({"check"}, out, err);
  }
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out.rfind("1 file, ", 0), 0u) << out;
}

TEST(NipTool, EvalAnswersTheThreeQuestions) {
  std::string out, err;
  const std::string file = kRules + "/rares_magic.nip";
  EXPECT_EQ(run_tool({"eval", file, "--item",
                      R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"rare","NTIPAliasStat":{"fcr":10,"strength":20}})"},
                     out, err),
            0);
  EXPECT_NE(out.find("keep:     yes  by [type] == ring && [quality] == rare # [fcr] >= 10"), std::string::npos) << out;
  EXPECT_NE(out.find("(" + file + ":3)"), std::string::npos) << out;
  EXPECT_NE(out.find("identify: yes"), std::string::npos);
  EXPECT_NE(out.find("pickup:   yes"), std::string::npos);
  EXPECT_NE(err.find("GNIP_0x23"), std::string::npos);  // the file's own bad line is still told
  EXPECT_EQ(run_tool({"eval", file, "--item", R"({"NTIPAliasClassID":"cap"})"}, out, err), 0);
  EXPECT_NE(out.find("keep:     no\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pickup:   no\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace grindle::nip_tool
