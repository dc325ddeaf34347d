// Name lookups: exact by normalised name, then fuzzy.
#include "item_data/item_lookup.h"

#include <gtest/gtest.h>

#include <fstream>

namespace grindle {
namespace {

using namespace item_data;

TEST(ItemLookup, NormalisedNames) {
  EXPECT_EQ(normalize_name("Tal Rasha's Adjudication"), "TALRASHASADJUDICATION");
  EXPECT_EQ(normalize_name("Bul-Kathos' Wedding Band"), "BULKATHOSWEDDINGBAND");
}

TEST(ItemLookup, IndexesByKind) {
  struct Case {
    const char* name;
    bool base, consumable, gem, rune;
  };
  const Case cases[] = {
      {"SUPER HEALING POTION", false, true, false, false},
      {"PERFECT SKULL", false, false, true, false},
      {"AMETHYST", false, false, true, false},
      {"EL RUNE", false, false, false, true},
      {"ZOD RUNE", false, false, false, true},
      {"SHAKO", true, false, false, false},
      {"GRAND CHARM", true, false, false, false},
      {"KEY OF HATE", true, false, false, false},
      {"GOLD", false, true, false, false},
      {"NO SUCH THING", false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_base(c.name), c.base) << c.name;
    EXPECT_EQ(is_consumable(c.name), c.consumable) << c.name;
    EXPECT_EQ(is_gem(c.name), c.gem) << c.name;
    EXPECT_EQ(is_rune(c.name), c.rune) << c.name;
  }
  ASSERT_NE(get_rune("el rune"), nullptr);
  EXPECT_EQ(get_rune("el rune")->ntip_alias_class_id, 610);
}

TEST(ItemLookup, GetByNameCorrectsMisreadings) {
  ASSERT_NE(get_by_name("SHAKO"), nullptr);
  EXPECT_EQ(get_by_name("SHAKO")->display_name, "Shako");
  // OCR misreads: one or two wrong letters still give the nearest known item.
  EXPECT_EQ(get_by_name("SHAK0")->display_name, "Shako");
  EXPECT_EQ(get_by_name("SUPER HEALlNG POTION")->display_name, "Super Healing Potion");
  EXPECT_EQ(correct_name("MONARK"), "MONARCH");
}

TEST(ItemLookup, UniqueAndSetByName) {
  ASSERT_NE(find_set_item_by_name("Tal Rasha's Adjudication"), nullptr);
  EXPECT_EQ(find_set_item_by_name("Tal Rasha's Adjudication")->ntip_alias_class_id, 520);  // an amulet
  EXPECT_EQ(find_unique_item_by_name("Harlequin Crest")->display_name, "Harlequin Crest");
  EXPECT_EQ(find_unique_item_by_name("Harlequln Crest"), nullptr);
  ASSERT_NE(find_unique_item_by_name("Harlequln Crest", true), nullptr);
  EXPECT_EQ(find_unique_item_by_name("Harlequln Crest", true)->display_name, "Harlequin Crest");
  EXPECT_NE(find_set_or_unique_item_by_name("Harlequin Crest", "unique"), nullptr);
  EXPECT_EQ(find_set_or_unique_item_by_name("Harlequin Crest", "set"), nullptr);
  EXPECT_EQ(find_set_or_unique_item_by_name("Harlequin Crest", "rare"), nullptr);
}

class BaseWordList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { set_base_items_file(GRINDLE_BASE_ITEMS_TXT); }
};

TEST_F(BaseWordList, GeneratedFileMatchesTheTables) {
  const auto& list = base_items();
  std::ifstream in(GRINDLE_BASE_ITEMS_TXT);
  ASSERT_TRUE(in) << "the build writes " << GRINDLE_BASE_ITEMS_TXT;
  EXPECT_EQ(list.size(), std::set<std::string>(generated_base_names().begin(), generated_base_names().end()).size());
  EXPECT_TRUE(list.count("SHORT SWORD"));
  EXPECT_TRUE(list.count("GRAND CHARM"));
  EXPECT_TRUE(list.count("SHAKO"));
  for (const auto& n : list) EXPECT_TRUE(is_base(n)) << n;
}

TEST_F(BaseWordList, MagicItemTexts) {
  // The first candidate in the list after dropping the first word.
  const ItemRecord* r = find_base_item_from_magic_item_text("JAGGED SHORT SWORD OF THE FOX", true);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->display_name, "Short Sword");
  r = find_base_item_from_magic_item_text("  GRAND CHARM  ", false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->display_name, "Grand Charm");
  // A misread base is corrected.
  r = find_base_item_from_magic_item_text("SHORT SW0RD", false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->display_name, "Short Sword");
  EXPECT_EQ(find_base_item_from_magic_item_text("QWXZ", false), nullptr);
  EXPECT_FALSE(magic_item_is_identified("GRAND CHARM"));
  EXPECT_FALSE(magic_item_is_identified("Short Sword"));
  EXPECT_TRUE(magic_item_is_identified("JAGGED SHORT SWORD OF THE FOX"));
}

TEST_F(BaseWordList, FuzzyBaseMatch) {
  EXPECT_EQ(fuzzy_base_item_match("SHORT SWORD"), "SHORT SWORD");
  EXPECT_EQ(fuzzy_base_item_match("SHORT SW0RD"), "SHORT SWORD");
  EXPECT_EQ(fuzzy_base_item_match("XYZ"), "XYZ");  // too far from anything
  EXPECT_EQ(fuzzy_base_item_match("SHORT SW0RD", 0.99), "SHORT SW0RD");
}

TEST(ItemLookup, Levenshtein) {
  EXPECT_EQ(levenshtein("", "abc"), 3u);
  EXPECT_EQ(levenshtein("kitten", "sitting"), 3u);
  EXPECT_EQ(levenshtein("same", "same"), 0u);
}

}  // namespace
}  // namespace grindle
