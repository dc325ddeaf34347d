// Rule preparation, validation and the compiled predicates.
#include "gnip/transpiler.h"

#include "gnip/rules.h"

#include "gnip/lexer.h"
#include "test_items.h"

#include <gtest/gtest.h>

namespace grindle::gnip {
namespace {

using testing::item;

TEST(Prepare, Table) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"// a comment", ""},
      {"-[name] == ring", ""},
      {"   ", ""},
      {"[Name] == Ring && [Quality] == Rare // my rings", "[name] == ring && [quality] == rare"},
      {"[name] == ring//glued comment", "[name] == ring"},
      {"[IDName] == Harlequin'sCrest", "[idname] == harlequinscrest"},  // apostrophes go
      // Three sections: the max-quantity section goes.
      {"[name] == ring # [strength] > 1 # 5", "[name] == ring # [strength] > 1"},
      // An empty or one-character middle section leaves the property section alone.
      {"[name] == ring # # 5", "[name] == ring"},
      {"[name] == ring #x# 5", "[name] == ring"},
      {"[name] == ring ## 5", "[name] == ring"},
      {"[name] == ring #", "[name] == ring"},  // a "#" with nothing after it: no stat section
      {"[flag] == ethereal # ", "[flag] == ethereal"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(prepare_gnip_expression(in), out) << in;
}

struct BadRule {
  std::string text;
  const char* code;
};

class BadRules : public ::testing::TestWithParam<BadRule> {};

TEST_P(BadRules, RejectedAtLoad) {
  const auto& c = GetParam();
  try {
    auto e = generate_expression_object(c.text);
    FAIL() << "loaded: " << c.text;
  } catch (const GNipError& e) {
    EXPECT_EQ(e.error_code(), c.code) << c.text << " -> " << e.text();
  }
}

std::string deep(int n) { return std::string(static_cast<size_t>(n), '(') + "[name] == ring" + std::string(static_cast<size_t>(n), ')'); }

INSTANTIATE_TEST_SUITE_P(
    Table, BadRules,
    ::testing::Values(
        BadRule{"#", "GNIP_0x16"}, BadRule{"([name] == ring", "GNIP_0x6"},
        BadRule{"[name] == ring)", "GNIP_0x7"}, BadRule{"[name] == unique", "GNIP_0x13"},
        BadRule{"[name] == ring # [nosuchstat] > 1", "GNIP_0x14"},
        BadRule{"[name] == ring # [strength] > 1 # [x] # 1", "GNIP_0x15"}, BadRule{"[name] ==", "GNIP_0x17"},
        BadRule{"[name] == ring &&", "GNIP_0x12"}, BadRule{"[name] == ring && && [quality] == rare", "GNIP_0x11"},
        BadRule{"[name] == ring # [strength] * > 5", "GNIP_0x4"}, BadRule{"[name] == ring # * 5", "GNIP_0x11"}, BadRule{"@* 5", "GNIP_0x3"},
        BadRule{"[name] == ring # 5 [strength]", "GNIP_0x9"}, BadRule{"[name] == ring # [strength] 5", "GNIP_0x8"},
        BadRule{"[name] == ring # [strength] (5)", "GNIP_0x18"},
        BadRule{"[name] == ring # ([strength]) 5", "GNIP_0x19"}, BadRule{"ring", "GNIP_0x20"},
        BadRule{"[name] = ring", "GNIP_0x5"}, BadRule{"[name] == ring $", "GNIP_0x1"},
        BadRule{"[name == ring", "GNIP_0x2"},
        // Constructs without a meaning.
        BadRule{"[name] == ring # [strength] ^ 2 > 1", "GNIP_0x22"},
        BadRule{"[name] == ring # [strength] \\ 2 > 1", "GNIP_0x22"},
        BadRule{"[name] == ring # strength > 1", "GNIP_0x23"}, BadRule{"[flag] >= ethereal", "GNIP_0x24"},
        BadRule{"[flag] == [ethereal]", "GNIP_0x25"}, BadRule{"[idname] != shako", "GNIP_0x24"},
        BadRule{"[type] == 5", "GNIP_0x25"}, BadRule{"[quality] == [eth]", "GNIP_0x25"},
        BadRule{"# [strength] > 1", "GNIP_0x26"}, BadRule{"[name] == ring [quality] == rare", "GNIP_0x27"},
        BadRule{"[name] == ring && ()", "GNIP_0x27"}, BadRule{"[name] == ring && [type]", "GNIP_0x24"},
        BadRule{"[type] == ring + 1", "GNIP_0x27"}, BadRule{deep(150), "GNIP_0x28"},
        // A bracketed word of another kind than its keyword: [normal] is the class word (0).
        BadRule{"[quality] == [normal]", "GNIP_0x25"}, BadRule{"[name] == [unique]", "GNIP_0x25"},
        BadRule{"[type] == ring && [class] != [magic]", "GNIP_0x25"}, BadRule{"[normal] == [quality]", "GNIP_0x25"},
        BadRule{"[name] == [anyarmor]", "GNIP_0x25"}));

struct EvalCase {
  const char* rule;
  const char* item;
  bool whole, property, pickup;
};

class Evaluation : public ::testing::TestWithParam<EvalCase> {};

TEST_P(Evaluation, ThreePredicates) {
  const auto& c = GetParam();
  auto e = generate_expression_object(c.rule);
  ASSERT_TRUE(e.has_value()) << c.rule;
  ItemRecord it = item(c.item);
  PreparedItem p(it);
  EXPECT_EQ(e->transpiled.test(p), c.whole) << c.rule << " / " << c.item;
  EXPECT_EQ(e->should_id_transpiled.test(p), c.property) << c.rule << " / " << c.item;
  EXPECT_EQ(e->should_pickup.test(p), c.pickup) << c.rule << " / " << c.item;
}

#define RARE_RING(stats) R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"rare","NTIPAliasStat":)" stats "}"

INSTANTIATE_TEST_SUITE_P(
    Table, Evaluation,
    ::testing::Values(
        EvalCase{"[name] == ring && [quality] == rare # [strength] == 5", RARE_RING(R"({"strength":5})"), true, true, true},
        EvalCase{"[name] == ring && [quality] == rare # [strength] == 5", RARE_RING(R"({"strength":4})"), false, true, true},
        EvalCase{"[name] == ring && [quality] == rare # [strength] == 5",
                 R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"magic"})", false, false, false},
        EvalCase{"[type] == ring", RARE_RING("{}"), true, true, true},
        EvalCase{"[type] == ring", R"({"NTIPAliasClassID":"amulet"})", false, false, false},
        EvalCase{"[type] != ring", RARE_RING("{}"), false, false, false},
        EvalCase{"[type] != ring", R"({"NTIPAliasClassID":"amulet"})", true, true, true},
        EvalCase{"[flag] == ethereal", R"({"NTIPAliasClassID":"shako","NTIPAliasFlag":{"ethereal":false}})", false, false, false},
        EvalCase{"[flag] != ethereal", R"({"NTIPAliasClassID":"shako","NTIPAliasFlag":{"ethereal":false}})", true, true, true},
        EvalCase{"[flag] == eth", R"({"NTIPAliasClassID":"shako","NTIPAliasFlag":{"0x400000":true}})", true, true, true},
        // A stat the item lacks counts as 0; an item without any stat map too.
        EvalCase{"[name] == ring # [strength] < 1", RARE_RING("{}"), true, true, true},
        EvalCase{"[name] == ring # [strength] < 1", R"({"NTIPAliasClassID":"ring"})", true, true, true},
        EvalCase{"[NAME] == RING && [QUALITY] == RARE", RARE_RING("{}"), true, true, true},
        EvalCase{"[idname] == harlequincrest",
                 R"({"NTIPAliasClassID":"shako","NTIPAliasQuality":"unique","NTIPAliasIdName":"HarlequinCrest"})", true, true, true},
        // Pickup form: a unique label on the base of that unique is enough.
        EvalCase{"[idname] == harlequincrest", R"({"NTIPAliasClassID":"shako","NTIPAliasQuality":"unique"})", false, false, true},
        EvalCase{"[idname] == harlequincrest", R"({"NTIPAliasClassID":"shako","NTIPAliasQuality":"rare"})", false, false, false},
        EvalCase{"[idname] == harlequincrest", R"({"NTIPAliasClassID":"cap","NTIPAliasQuality":"unique"})", false, false, false},
        EvalCase{"[idname] == milabregasrobe", R"({"NTIPAliasClassID":"ancientarmor","NTIPAliasQuality":"set"})", false, false, true},
        EvalCase{"[idname] == nosuchthing", R"({"NTIPAliasClassID":"shako","NTIPAliasQuality":"unique"})", false, false, false},
        EvalCase{"[quality] >= magic", RARE_RING("{}"), true, true, true},
        EvalCase{"[class] == elite", R"({"NTIPAliasClassID":"shako","NTIPAliasClass":"elite"})", true, true, true},
        EvalCase{"[class] == normal", R"({"NTIPAliasClassID":"ring"})", true, true, true},  // no class: 0
        EvalCase{"[name] == ring # [strength] + [dexterity] * 2 >= 10", RARE_RING(R"({"strength":4,"dexterity":3})"), true, true, true},
        EvalCase{"[name] == ring # [strength] - [dexterity] - 1 == 0", RARE_RING(R"({"strength":4,"dexterity":3})"), true, true, true},
        EvalCase{"[name] == ring # [strength] / 2 == 2.5", RARE_RING(R"({"strength":5})"), true, true, true},
        // Division by zero has no meaning: every test of it fails, and nothing throws.
        EvalCase{"[name] == ring # [strength] / 0 > 1", RARE_RING(R"({"strength":5})"), false, true, true},
        EvalCase{"[name] == ring # [strength] / 0 < 1", RARE_RING(R"({"strength":5})"), false, true, true},
        EvalCase{"[name] == ring # [strength] / 0 != 1", RARE_RING(R"({"strength":5})"), false, true, true},
        EvalCase{"[name] == ring # 1 != [strength] / 0 || [dexterity] > 9", RARE_RING(R"({"strength":5})"), false, true, true},
        EvalCase{"[name] == ring # ([strength] / [dexterity])", RARE_RING(R"({"strength":5})"), false, true, true},
        // && binds tighter than the disjunction.
        EvalCase{"[name] == ring && [quality] == rare || [name] == amulet && [quality] == magic",
                 R"({"NTIPAliasClassID":"amulet","NTIPAliasQuality":"magic"})", true, true, true},
        EvalCase{"[name] == ring && [quality] == rare || [name] == amulet && [quality] == magic",
                 R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"magic"})", false, false, false},
        EvalCase{"[name] == ring || [name] == amulet && [quality] == unique", RARE_RING("{}"), true, true, true},
        EvalCase{"([name] == ring || [name] == amulet) && [quality] == unique", RARE_RING("{}"), false, false, false},
        EvalCase{"@[name] == ring", RARE_RING("{}"), true, true, true},
        EvalCase{"[type] == ring # [fireskilltab] >= 1", RARE_RING(R"({"188,3":1})"), true, true, true},
        EvalCase{"[type] == ring # [sorceressfireskilltab] >= 2", RARE_RING(R"({"188,3":1})"), false, true, true},
        EvalCase{"[name] == ring # 1 < [strength] < 5", RARE_RING(R"({"strength":3})"), true, true, true},
        EvalCase{"[name] == ring # 1 < [strength] < 5", RARE_RING(R"({"strength":6})"), false, true, true},
        // A value that is not compared counts as true when it is not zero.
        EvalCase{"[name] == ring # [strength]", RARE_RING("{}"), false, true, true},
        EvalCase{"[name] == ring # [strength] && [dexterity]", RARE_RING(R"({"strength":2,"dexterity":1})"), true, true, true},
        EvalCase{"[name] == [ring]", RARE_RING("{}"), true, true, true},
        EvalCase{"[quality] == [unique] && [class] == [elite]",
                 R"({"NTIPAliasClassID":"shako","NTIPAliasQuality":"unique","NTIPAliasClass":"elite"})", true, true, true},
        EvalCase{"[name] == 522", RARE_RING("{}"), true, true, true},
        EvalCase{"[name] >= elrune && [name] <= zodrune", R"({"NTIPAliasClassID":"berrune"})", true, true, true},
        EvalCase{"[name] >= elrune && [name] <= zodrune", R"({"NTIPAliasClassID":"jewel"})", false, false, false},
        EvalCase{"[name] == ring # [strength] > 1 # 1 # 5", RARE_RING(R"({"strength":2})"), true, true, true},
        // Numbers far out of any range are only numbers (found by fuzzing).
        EvalCase{"[name] == -888888888888888888888", RARE_RING("{}"), false, false, false},
        EvalCase{"[quality] >= 1000000000000000000000000000000000000000000 || [name] == ring", RARE_RING("{}"), true, true, true}));

TEST(Transpiler, SectionsAndFields) {
  auto e = generate_expression_object("[Name] == Ring # [FCR] >= 10 // caster ring");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->raw, "[name] == ring # [fcr] >= 10");
  auto s = get_section_from_tokens(e->tokens);
  EXPECT_EQ(s[GNipSections::PROP].size(), 3u);
  EXPECT_EQ(s[GNipSections::STAT].size(), 3u);
  EXPECT_TRUE(s[GNipSections::MAXQUANTITY].empty());
  EXPECT_FALSE(generate_expression_object("// nothing").has_value());
  EXPECT_TRUE(validate_gnip_expression_syntax("[name] == ring"));
  ItemRecord ring = item(R"({"NTIPAliasClassID":"ring"})");
  PreparedItem p(ring);
  EXPECT_TRUE(transpile_gnip_expression("[name] == ring").test(p));
  EXPECT_FALSE(transpile_gnip_expression(create_tokens("[name] == amulet"), true).test(p));
}

}  // namespace
}  // namespace grindle::gnip

namespace grindle::gnip {
namespace {

// Long rules stay flat: chains of operators never nest the tree, so nothing overflows the stack,
// and the ethereal handling of white and grey labels stays linear.
TEST(Transpiler, LongRules) {
  std::string sum = "[name] == ring # ";
  for (int i = 0; i < 50000; ++i) sum += "[strength] + ";
  sum += "1 > 50000";
  auto e = generate_expression_object(sum);
  ASSERT_TRUE(e);
  ItemRecord ring = testing::item(R"({"NTIPAliasClassID":"ring","NTIPAliasStat":{"strength":1}})");
  PreparedItem p(ring);
  EXPECT_TRUE(e->transpiled.test(p));

  std::string eth = "[name] == ring";
  for (int i = 0; i < 20000; ++i) eth += " && [flag] == ethereal";
  RuleSet set;
  set.add_rule(eth);
  set.finish();
  EXPECT_TRUE(set.should_pickup(testing::item(R"({"NTIPAliasClassID":"ring","color":"gray"})")).first);
  EXPECT_FALSE(set.should_pickup(testing::item(R"({"NTIPAliasClassID":"ring","color":"white"})")).first);
}

}  // namespace
}  // namespace grindle::gnip
