// The OCR dictionary built from the game's data tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/wordlist/word_list.h"

namespace grindle::wordlist {
namespace {

TEST(WordsOf, DropsCodesAndPlaceholdersAndKeepsPunctuatedForms) {
  EXPECT_EQ(words_of("%+d to Strength"), (std::vector<std::string>{"TO", "STRENGTH"}));
  EXPECT_EQ(words_of("Defense:"), (std::vector<std::string>{"DEFENSE:", "DEFENSE"}));
  EXPECT_EQ(words_of("\xC3\xBF" "c4Tal Rasha's Guardianship"),
            (std::vector<std::string>{"TAL", "RASHA'S", "GUARDIANSHIP"}));
  EXPECT_EQ(words_of("(Sorceress Only)"), (std::vector<std::string>{"(SORCERESS", "SORCERESS", "ONLY)", "ONLY"}));
  EXPECT_TRUE(words_of("%d%% 10 - +5").empty());
}

TEST(BuildWordList, HoldsItemAffixAndStatWords) {
  const auto words = build_word_list(GRINDLE_D2DATA_DIR);
  ASSERT_TRUE(std::is_sorted(words.begin(), words.end()));
  ASSERT_TRUE(std::adjacent_find(words.begin(), words.end()) == words.end());
  auto has = [&](const std::string& w) { return std::binary_search(words.begin(), words.end(), w); };
  // bases, uniques, sets, runes, affixes, stats, tooltip lines, quality prefixes
  for (const char* w : {"SHIELD", "MONARCH", "CLAYMORE", "SHAKO", "HARLEQUIN", "TAL", "RASHA'S", "JAH", "RUNE",
                        "IO", "QUHAB", "OF", "STRENGTH", "DEXTERITY", "DEFENSE:", "REQUIRED", "DURABILITY:",
                        "UNIDENTIFIED", "SUPERIOR", "TELEPORT", "GOLD", "ETHEREAL", "SOCKETED"})
    EXPECT_TRUE(has(w)) << w;
  for (const auto& w : words) {
    EXPECT_TRUE(std::none_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << w;
    EXPECT_EQ(w.find(' '), std::string::npos) << w;
  }
}

TEST(BuildWordList, MissingTableNamesTheFile) {
  try {
    build_word_list("/nonexistent-d2data");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-d2data/localestrings-eng.json"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace grindle::wordlist
