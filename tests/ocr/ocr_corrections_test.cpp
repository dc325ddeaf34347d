// The three correction passes of the OCR service on text alone.
#include <gtest/gtest.h>

#include "ocr/ocr_corrections.h"

namespace grindle::ocr {
namespace {

struct Case {
  const char* in;
  const char* out;
};

class FixRegexps : public ::testing::TestWithParam<Case> {};

TEST_P(FixRegexps, GivesTheFixedText) { EXPECT_EQ(fix_regexps(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Cases, FixRegexps, ::testing::Values(
    Case{"+15 TO STRENGTH", "+15 TO STRENGTH"},
    Case{"ENHANCED DAMAGE", "ENHANCED DAMAGE"},
    // Two lone I letters one blank apart both become 1 (the second round catches the overlap).
    Case{"ADDS I I COLD", "ADDS 1 1 COLD"},
    Case{"+2 TO SKILLS I\nNEXT", "+2 TO SKILLS 1\nNEXT"},
    Case{"LINE\nI TO MANA", "LINE\n1 TO MANA"},
    Case{"GAIN S LIFE", "GAIN 5 LIFE"},
    Case{"ADDS O TO", "ADDS 0 TO"},
    // II and 11 next to a capital letter are a misread U.
    Case{"SKIILLS", "SKULLS"},
    Case{"B11RN", "BURN"},
    // I beside digits, signs, % or another I is the digit 1; 1 beside a capital is the letter I.
    Case{"+I5%", "+15%"},
    Case{"I5 TO LIFE", "15 TO LIFE"},
    Case{"MAG1C", "MAGIC"},
    Case{"1O RUNE", "IO RUNE"},
    // Neighbour tests look at the text before each substitution: both I of "2II" see a digit or an I.
    Case{"2II", "211"},
    Case{"", ""}));

class KnownErrors : public ::testing::TestWithParam<Case> {};

TEST_P(KnownErrors, GivesTheResolvedText) { EXPECT_EQ(check_known_errors(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Cases, KnownErrors, ::testing::Values(
    Case{"TOWER SHIFLD", "TOWER SHIELD"},
    // A whole word "YO" turns every YO into TO, inside other words too.
    Case{"+2 YO YOUR SKILLS", "+2 TO TOUR SKILLS"},
    // Without the whole word nothing changes.
    Case{"YOUR SKILLS", "YOUR SKILLS"},
    Case{"GOLPS", "GOLPS"},
    Case{"10 RUNE", "IO RUNE"},
    Case{"I0 RUNE", "IO RUNE"},
    Case{"JAR RUNE", "JAH RUNE"},
    Case{"QU AB", "QUHAB"},
    Case{"DEFENSE : 20", "DEFENSE: 20"},
    Case{"AXECLASS", "AXE CLASS"},
    Case{"IOX% ENHANCED", "10% ENHANCED"}));

const Dictionary kDict = make_dictionary({"TOWER", "SHIELD", "GOLD", "STRENGTH", "DEXTERITY", " ARMOR ", "TO",
                                          "OF", "", "TOWER"});

class CorrectWords : public ::testing::TestWithParam<Case> {};

TEST_P(CorrectWords, GivesTheCorrectedText) { EXPECT_EQ(correct_words(GetParam().in, kDict), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Cases, CorrectWords, ::testing::Values(
    // Five letters one edit away (0.8): corrected; three edits away (0.4): kept.
    Case{"TOWFR", "TOWER"},
    Case{"TQXFR", "TQXFR"},
    // Two misread halves of one entry are merged when the pair is closer than the halves.
    Case{"+15 TO STREN GTH", "+15 TO STRENGTH"},
    Case{"DEXTE RITY", "DEXTERITY"},
    // Words with no letter, dictionary words and quoted words stay.
    Case{"+15 10% 2-4", "+15 10% 2-4"},
    Case{"'ARMR'", "'ARMR'"},
    Case{"ARMR", "ARMOR"},
    // Blanks are normalised, empty lines kept.
    Case{"  TOWER   SHIELD  \n\nGOLD ", "TOWER SHIELD\n\nGOLD"},
    Case{"SHIELO\n", "SHIELD\n"},
    Case{"", ""}));

TEST(Dictionary, KeepsStrippedNonEmptyLinesOnceInFileOrder) {
  EXPECT_EQ(kDict.words, (std::vector<std::string>{"TOWER", "SHIELD", "GOLD", "STRENGTH", "DEXTERITY", "ARMOR",
                                                   "TO", "OF"}));
  EXPECT_TRUE(kDict.contains("ARMOR"));
  EXPECT_FALSE(kDict.contains(""));
}

TEST(ErrorResolutionMap, HasItsRowsInOrder) {
  ASSERT_EQ(ERROR_RESOLUTION_MAP.size(), 31u);
  EXPECT_EQ(ERROR_RESOLUTION_MAP.front(), (std::pair<std::string, std::string>{"SHIFLD", "SHIELD"}));
  EXPECT_EQ(ERROR_RESOLUTION_MAP[27], (std::pair<std::string, std::string>{"YO", "TO"}));
  EXPECT_EQ(ERROR_RESOLUTION_MAP.back(), (std::pair<std::string, std::string>{" :", ":"}));
}

}  // namespace
}  // namespace grindle::ocr
