#include "platform/keys.h"

#include <gtest/gtest.h>

namespace keys = grindle::platform::keys;

namespace {

struct ParseCase {
  const char* text;
  std::vector<std::string> keys;
  const char* error;  // empty: valid
};

class KeyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KeyParse, GivesCanonicalKeysOrNamesTheFault) {
  const ParseCase& c = GetParam();
  keys::ParseResult r = keys::parse(c.text);
  EXPECT_EQ(r.error, c.error);
  EXPECT_EQ(r.keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyParse,
    ::testing::Values(
        ParseCase{"f11", {"f11"}, ""}, ParseCase{"esc", {"esc"}, ""}, ParseCase{"Escape", {"esc"}, ""},
        ParseCase{"space", {"space"}, ""}, ParseCase{"enter", {"enter"}, ""},
        ParseCase{"return", {"enter"}, ""}, ParseCase{"shift + f1", {"shift", "f1"}, ""},
        ParseCase{"Ctrl+Alt+Delete", {"ctrl", "alt", "delete"}, ""}, ParseCase{"  w  ", {"w"}, ""},
        ParseCase{"7", {"7"}, ""}, ParseCase{"page   up", {"page up"}, ""},
        ParseCase{"shift + plus", {"shift", "plus"}, ""}, ParseCase{"numpad 5", {"num 5"}, ""},
        ParseCase{"", {}, ""}, ParseCase{"   ", {}, ""},
        ParseCase{"f55", {}, "unknown key name 'f55' in 'f55'"},
        ParseCase{"shift + f55", {}, "unknown key name 'f55' in 'shift + f55'"},
        ParseCase{"shift +", {}, "empty key name in 'shift +'"},
        ParseCase{"+", {}, "empty key name in '+'"},
        ParseCase{"shift + shift", {}, "key 'shift' given twice in 'shift + shift'"},
        ParseCase{"ab", {}, "unknown key name 'ab' in 'ab'"}));

TEST(Keys, EveryCanonicalNameParsesToItselfAndHasNoPlusOrUpperCase) {
  ASSERT_GT(keys::names().size(), 100u);
  for (const std::string& n : keys::names()) {
    EXPECT_EQ(keys::canonical(n), n);
    EXPECT_EQ(n.find('+'), std::string::npos) << n;
    for (char c : n) EXPECT_FALSE(c >= 'A' && c <= 'Z') << n;
  }
}

TEST(Keys, NormalizeJoinsWithSpacedPlusAndThrowsOnBadText) {
  EXPECT_EQ(keys::normalize("Shift+F1"), "shift + f1");
  EXPECT_THROW(keys::normalize("shift + nosuchkey"), keys::KeyError);
  try {
    keys::parse_or_throw("ctrl + bogus");
    FAIL();
  } catch (const keys::KeyError& e) {
    EXPECT_STREQ(e.what(), "unknown key name 'bogus' in 'ctrl + bogus'");
  }
}

TEST(Keys, ModifiersAreKnown) {
  EXPECT_TRUE(keys::is_modifier("shift"));
  EXPECT_TRUE(keys::is_modifier("left ctrl"));
  EXPECT_FALSE(keys::is_modifier("f1"));
  EXPECT_FALSE(keys::is_modifier("a"));
}

TEST(Keys, StrokesAndCharactersRoundTripOverPrintableAscii) {
  for (char c = 32; c < 127; ++c) {
    auto s = keys::stroke_for(c);
    ASSERT_TRUE(s.has_value()) << int(c);
    ASSERT_TRUE(keys::is_key(s->key)) << s->key;
    EXPECT_EQ(keys::char_for(s->key, s->shift), c) << s->key;
  }
  EXPECT_EQ(keys::stroke_for('A'), (keys::Stroke{"a", true}));
  EXPECT_EQ(keys::stroke_for('?'), (keys::Stroke{"/", true}));
  EXPECT_FALSE(keys::stroke_for('\x01').has_value());
  EXPECT_FALSE(keys::char_for("f1", false).has_value());
}

}  // namespace
