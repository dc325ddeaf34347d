// Real-world-style rule files, loaded as the bot loads them, and the answers they must give.
#include "gnip/rules.h"

#include "test_items.h"

#include <gtest/gtest.h>

#include <random>

namespace grindle::gnip {
namespace {

namespace fs = std::filesystem;
using testing::item;

const fs::path kRules = GNIP_TEST_RULES;

const RuleSet& real_world() {
  static const RuleSet set = [] {
    RuleSet s;
    s.set_report(false);
    s.load_files({kRules / "uniques_and_sets.nip", kRules / "rares_magic.nip", kRules / "runes_bases.nip"});
    return s;
  }();
  return set;
}

TEST(RealWorldRules, LoadWithOnlyTheirOneMistake) {
  RuleSet s;
  s.set_report(false);
  auto r = s.load_files({kRules / "uniques_and_sets.nip", kRules / "rares_magic.nip", kRules / "runes_bases.nip"});
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line, 10);
  EXPECT_EQ(r.errors[0].code, "GNIP_0x23");
  EXPECT_EQ(r.rules, 30u);
}

struct Case {
  const char* what;
  const char* item;
  int keep, pickup, identify;  // 1 yes, 0 no, -1 not asked
};

class RealWorld : public ::testing::TestWithParam<Case> {};

TEST_P(RealWorld, Answers) {
  const auto& c = GetParam();
  for (bool indexed : {true, false}) {
    RuleSet copy = real_world();
    copy.set_use_index(indexed);
    const ItemRecord it = item(c.item);
    if (c.keep >= 0) {
      EXPECT_EQ(copy.should_keep(it).first, c.keep == 1) << c.what << " keep, indexed " << indexed;
    }
    if (c.pickup >= 0) {
      EXPECT_EQ(copy.should_pickup(it).first, c.pickup == 1) << c.what << " pickup, indexed " << indexed;
    }
    if (c.identify >= 0) {
      EXPECT_EQ(copy.should_id(it), c.identify == 1) << c.what << " identify, indexed " << indexed;
    }
  }
}

// Identify: only "[name] == key" is a property-only rule placed before the first [idname] rule
// (the shortest, "[idname] == stoneofjordan"), so everything else is identified.
INSTANTIATE_TEST_SUITE_P(
    Table, RealWorld,
    ::testing::Values(
        Case{"harlequin crest", R"({"NTIPAliasClassID":"shako","NTIPAliasQuality":"unique","NTIPAliasIdName":"HARLEQUINCREST"})", 1, 1, 1},
        Case{"unique shako label", R"({"NTIPAliasClassID":"shako","NTIPAliasQuality":"unique","color":"gold"})", -1, 1, -1},
        Case{"soj", R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"unique","NTIPAliasIdName":"stoneofjordan"})", 1, 1, 1},
        Case{"raven frost", R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"unique","NTIPAliasIdName":"ravenfrost","NTIPAliasStat":{"77":0}})", 0, 1, 1},
        Case{"soj by stats", R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"unique","NTIPAliasStat":{"itemmaxmanapercent":25}})", 1, 1, 1},
        Case{"caster ring str/dex", R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"rare","NTIPAliasStat":{"fcr":10,"strength":10,"dexterity":10}})", 1, 1, 1},
        Case{"caster ring ar short", R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"rare","NTIPAliasStat":{"fcr":10,"maxhp":30,"tohit":49}})", 0, 1, 1},
        Case{"caster ring life ar", R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"rare","NTIPAliasStat":{"fcr":10,"maxhp":30,"tohit":50}})", 1, 1, 1},
        Case{"sorc amulet no fcr", R"({"NTIPAliasClassID":"amulet","NTIPAliasQuality":"rare","NTIPAliasStat":{"83,1":2}})", 0, 1, 1},
        Case{"sorc amulet fcr", R"({"NTIPAliasClassID":"amulet","NTIPAliasQuality":"rare","NTIPAliasStat":{"83,1":2,"fcr":10}})", 1, 1, 1},
        Case{"class amulet", R"({"NTIPAliasClassID":"amulet","NTIPAliasQuality":"rare","NTIPAliasStat":{"83":2}})", 1, 1, 1},
        Case{"lightning gc", R"({"NTIPAliasClassID":"grandcharm","NTIPAliasQuality":"magic","NTIPAliasStat":{"188,4":1,"maxhp":40}})", 1, 1, 1},
        Case{"weak gc", R"({"NTIPAliasClassID":"grandcharm","NTIPAliasQuality":"magic","NTIPAliasStat":{"188,4":1,"maxhp":39}})", 0, 1, 1},
        Case{"res sc", R"({"NTIPAliasClassID":"smallcharm","NTIPAliasQuality":"magic","NTIPAliasStat":{"maxhp":20,"fireresist":5,"coldresist":5,"lightresist":5}})", 1, 1, 1},
        Case{"annihilus", R"({"NTIPAliasClassID":"smallcharm","NTIPAliasQuality":"unique"})", 1, 1, 1},
        Case{"ber rune", R"({"NTIPAliasClassID":"berrune"})", 1, 1, 1},
        Case{"el rune", R"({"NTIPAliasClassID":"elrune"})", 0, 0, 1},
        Case{"pul rune", R"({"NTIPAliasClassID":"pulrune"})", 1, 1, 1},
        Case{"perfect skull", R"({"NTIPAliasClassID":"perfectskull"})", 1, 1, 1},
        Case{"white monarch", R"({"NTIPAliasClassID":"monarch","NTIPAliasQuality":"normal","color":"white"})", -1, 0, -1},
        Case{"grey monarch", R"({"NTIPAliasClassID":"monarch","NTIPAliasQuality":"normal","color":"gray"})", -1, 1, -1},
        Case{"4os monarch", R"({"NTIPAliasClassID":"monarch","NTIPAliasQuality":"normal","NTIPAliasStat":{"sockets":4}})", 1, 1, 1},
        Case{"grey thresher", R"({"NTIPAliasClassID":"thresher","NTIPAliasQuality":"normal","color":"gray"})", -1, 1, -1},
        Case{"white thresher", R"({"NTIPAliasClassID":"thresher","NTIPAliasQuality":"normal","color":"white"})", -1, 0, -1},
        Case{"grey giant thresher", R"({"NTIPAliasClassID":"giantthresher","NTIPAliasQuality":"normal","color":"gray"})", -1, 0, -1},
        Case{"white giant thresher", R"({"NTIPAliasClassID":"giantthresher","NTIPAliasQuality":"normal","color":"white"})", -1, 1, -1},
        Case{"eth archon plate", R"({"NTIPAliasClassID":"archonplate","NTIPAliasQuality":"normal","NTIPAliasFlag":{"ethereal":true},"NTIPAliasStat":{"sockets":4}})", 1, 1, 1},
        Case{"archon plate", R"({"NTIPAliasClassID":"archonplate","NTIPAliasQuality":"normal","NTIPAliasStat":{"sockets":4}})", 0, 0, 1},
        Case{"little gold", R"({"NTIPAliasClassID":"gold","amount":2000})", -1, 0, -1},
        Case{"gold", R"({"NTIPAliasClassID":"gold","amount":3000})", -1, 1, -1},
        Case{"key", R"({"NTIPAliasClassID":"key"})", 1, 1, 0},
        Case{"tal amulet label", R"({"NTIPAliasClassID":"amulet","NTIPAliasQuality":"set","color":"green"})", -1, 1, -1},
        Case{"rare jewel", R"({"NTIPAliasClassID":"jewel","NTIPAliasQuality":"rare","NTIPAliasStat":{"enhanceddamage":40}})", 0, 0, 1}));

// The indexed walk must give exactly the answers of walking every rule.
TEST(RuleIndex, SameAnswersAsWalkingEveryRule) {
  std::mt19937 rng(12345);
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  const std::vector<std::string> names = {"ring", "amulet", "shako", "monarch", "grandcharm", "smallcharm", "jewel",
                                          "berrune", "gold", "archonplate", "thresher", "cap", "aegis", "key"};
  const std::vector<std::string> types = {"ring", "amulet", "helm", "shield", "armor", "charm", "rune", "polearm", "gold"};
  const std::vector<std::string> qualities = {"normal", "superior", "magic", "rare", "set", "unique"};
  const std::vector<std::string> stats = {"strength", "fcr", "sockets", "maxhp", "gold", "enhanceddefense", "fireskilltab"};
  const std::vector<std::string> ops = {"==", "!=", ">=", "<=", ">", "<"};
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) {
    std::string prop;
    switch (rng() % 6) {
      case 0: prop = "[name] == " + pick(names); break;
      case 1: prop = "[type] " + pick({"==", "!="}) + " " + pick(types); break;
      case 2: prop = "[name] == " + pick(names) + " || [type] == " + pick(types); break;
      case 3: prop = "([name] == " + pick(names) + " || [name] == " + pick(names) + ") && [quality] " + pick(ops) + " " + pick(qualities); break;
      case 4: prop = "[quality] == " + pick(qualities) + " && [flag] " + pick({"==", "!="}) + " ethereal"; break;
      default: prop = "[idname] == " + pick({"harlequincrest", "stoneofjordan", "nosuchitem"}); break;
    }
    if (rng() % 2) prop += " # [" + pick(stats) + "] " + pick(ops) + " " + std::to_string(rng() % 6);
    lines.push_back(prop);
  }
  RuleSet indexed;
  for (const auto& l : lines) indexed.add_rule(l);
  indexed.finish();
  RuleSet walking = indexed;
  walking.set_use_index(false);
  for (int i = 0; i < 1500; ++i) {
    nlohmann::json j;
    j["NTIPAliasClassID"] = pick(names);
    j["NTIPAliasQuality"] = pick(qualities);
    j["color"] = pick({"white", "gray", "blue", "yellow"});
    j["NTIPAliasStat"] = {{pick(stats), rng() % 6}, {pick(stats), rng() % 6}};
    j["NTIPAliasFlag"] = {{"ethereal", rng() % 2 == 0}};
    if (rng() % 2) j["NTIPAliasIdName"] = pick({"harlequincrest", "stoneofjordan"});
    if (j["NTIPAliasClassID"] == "gold" && rng() % 2) j["amount"] = rng() % 10;
    const ItemRecord it = item(j.dump());
    ASSERT_EQ(indexed.should_keep(it), walking.should_keep(it)) << j.dump();
    ASSERT_EQ(indexed.should_pickup(it), walking.should_pickup(it)) << j.dump();
    ASSERT_EQ(indexed.should_id(it), walking.should_id(it)) << j.dump();
  }
}

}  // namespace
}  // namespace grindle::gnip
