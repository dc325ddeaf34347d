// Line shapes of rule files written for other rule checkers: what loads, what is refused with
// which code, and what loads with a warning of the checker.
#include "gnip/rule_check.h"
#include "gnip/rules.h"

#include "test_items.h"

#include <gtest/gtest.h>

namespace grindle::gnip {
namespace {

using testing::item;

struct Outcome {
  std::string code;  // "ok", "ignored", an error code, or the warning codes joined by ","
  std::string detail;  // the first warning's message, or the error's hint
};

Outcome outcome_of(const std::string& line) {
  try {
    RuleSet set;
    if (!set.add_rule(line)) return {"ignored", ""};
    const auto warnings = check_rule(set.rules().back().expr);
    if (warnings.empty()) return {"ok", ""};
    std::string codes;
    for (const auto& w : warnings) codes += (codes.empty() ? "" : ",") + w.code;
    return {codes, warnings.front().message};
  } catch (const GNipError& e) {
    return {e.error_code(), e.hint()};
  }
}

struct Shape {
  const char* line;
  const char* code;
  const char* detail = "";  // a text the warning or hint must hold
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.line; }

class LineShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(LineShapes, LoadRefuseOrWarn) {
  const Shape& s = GetParam();
  const Outcome o = outcome_of(s.line);
  EXPECT_EQ(o.code, s.code) << s.line << " (" << o.detail << ")";
  EXPECT_NE(o.detail.find(s.detail), std::string::npos) << s.line << ": " << o.detail;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LineShapes,
    ::testing::Values(
        // Stats by the game's number (parameter 0).
        Shape{"[type] == ring # [39]+[41]+[43] >= 30", "ok"},
        Shape{"[name] == ring # [2] >= 10", "ok"},
        Shape{"[type] == amulet # [188] >= 1", "ok"},  // 188,0: the bow and crossbow skill tab
        Shape{"[type] == gloves # [225] >= 1", "GNIP_W2", "never read"},  // to-hit per level: no tooltip line
        Shape{"[type] == helm # [218] >= 1 && [214] >= 1", "GNIP_W2,GNIP_W2"},  // per level: no tooltip line
        Shape{"[type] == javelin # [253] >= 1", "ok"},  // "Replenishes quantity"
        Shape{"[type] == ring # [103] > 0", "GNIP_W2", "[103] is never read"},
        Shape{"[type] == ring # [207] > 0", "GNIP_0x29"},  // the game's table has no stat 207
        Shape{"[type] == ring # [9999] > 0", "GNIP_0x29"},
        Shape{"[type] == ring # [99999999999999999999] > 0", "GNIP_0x29"},
        Shape{"[type] == ring # [5007] > 0", "GNIP_0x29"},  // the program's own keys have words only
        // Stat words of older rule files.
        Shape{"[type] == wand # [teleportcharges] >= 1", "ok"},
        Shape{"[type] == wand # [skillskeletalmage] >= 1", "ok"},
        Shape{"[type] == sword # [skillswordmastery] >= 1", "ok"},
        Shape{"[type] == shield # [holyshockaura] >= 1", "ok"},
        Shape{"[type] == pelt # [plusskillshapeshifting] >= 1", "ok"},
        Shape{"[type] == wand # [poisondamage] >= 100", "ok"},
        Shape{"[type] == sword # [itemindestructible] == 1", "ok"},
        Shape{"[type] == sword # [amplifydamageonhit] > 0", "ok"},
        Shape{"[type] == ring # [skillbypassdemons] > 0", "GNIP_W2", "[skillbypassdemons] is never read"},
        Shape{"[type] == ring # [itemskillonattacklevel] >= 3", "GNIP_W2"},
        Shape{"[type] == ring # [itemchargedskilllevel] >= 3", "GNIP_W2"},
        Shape{"[type] == ring # [unused207] > 0", "GNIP_W2"},
        Shape{"[type] == ring # [itemskillconviction] > 0", "GNIP_W2"},
        Shape{"[type] == sword # [itemmaxdamagepercent] >= 200", "GNIP_W2", "the tooltip's value is [enhanceddamage]"},
        Shape{"[type] == sword # [itemindesctructible] == 1", "GNIP_W2", "[itemindestructible]"},
        // A "#" with nothing after it.
        Shape{"[flag] == ethereal #", "ok"},
        Shape{"[name] == ring # ", "ok"},
        Shape{"#", "GNIP_0x16"},
        // Names.
        Shape{"[idname] == harlequincrest", "ok"},
        Shape{"[idname] == enigma", "ok"},  // a runeword
        Shape{"[idname] == shako", "ok"},   // a plain item shows its own name
        Shape{"[idname] == harlequincrets", "GNIP_W1", "closest: harlequincrest"},
        Shape{"[idname] == stoneofjordan", "GNIP_W1", "closest: thestoneofjordan"},
        Shape{"[name] == shak0", "GNIP_0x13", "closest: shako"},
        Shape{"[type] == rign", "GNIP_0x13", "closest: ring"},
        Shape{"[name] == 9999", "GNIP_W1"},
        Shape{"[name] == 422", "ok"},  // shako by number
        // A stat section that reads no stat.
        Shape{"[name] == ring # 1 > 0", "GNIP_W3", "always true"},
        Shape{"[name] == ring # 5 < 3", "GNIP_W3", "always false"},
        // Values no item carries.
        Shape{"[type] == ring # [fcr] >= 200", "GNIP_W4", "always false"},
        Shape{"[type] == ring # 200 <= [fcr]", "GNIP_W4", "always false"},
        Shape{"[type] == ring # [strength] < 500", "GNIP_W4", "always true"},
        Shape{"[type] == ring # [fireresist] == -60", "GNIP_W4", "always false"},
        Shape{"[type] == ring # [fcr] >= 20", "ok"},
        Shape{"[type] == ring # [fcr] * 2 >= 200", "ok"},    // arithmetic: not judged
        Shape{"[type] == armor # [defense] > 3000", "ok"},  // the tooltip shows the total
        Shape{"[type] == circlet # [sorceressskills] >= 9", "GNIP_W4"},
        Shape{"[type] == circlet # [sorceressskills] >= 2", "ok"}));

// The words and numbers read the stats they name.
TEST(LineShapes, NumbersAndWordsReadTheirStats) {
  RuleSet set;
  set.add_rule("[type] == ring # [39]+[41]+[43] >= 30");
  set.add_rule("[type] == amulet # [188] >= 2");
  set.add_rule("[type] == wand # [teleportcharges] >= 1");
  set.finish();
  EXPECT_TRUE(set.should_keep(item(R"({"NTIPAliasClassID":"ring","NTIPAliasStat":{"fireresist":10,"coldresist":10,"41":10}})")).first);
  EXPECT_FALSE(set.should_keep(item(R"({"NTIPAliasClassID":"ring","NTIPAliasStat":{"fireresist":10,"coldresist":10}})")).first);
  EXPECT_TRUE(set.should_keep(item(R"({"NTIPAliasClassID":"amulet","NTIPAliasStat":{"188,0":2}})")).first);
  EXPECT_FALSE(set.should_keep(item(R"({"NTIPAliasClassID":"amulet","NTIPAliasStat":{"188,1":2}})")).first);
  EXPECT_TRUE(set.should_keep(item(R"({"NTIPAliasClassID":"wand","NTIPAliasStat":{"skillteleportcharges":3}})")).first);
}

}  // namespace
}  // namespace grindle::gnip
