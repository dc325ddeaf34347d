// The consumable needs: the record's operations, remaining counts and buying decisions.
#include <gtest/gtest.h>

#include "health_env.h"
#include "items/consumables/needs.h"

namespace items = grindle::items;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new grindle::testing::ForgedWorkdir);

void clear_needs() {
  for (const char* k : items::kConsumableKinds) items::set_needs(k, 0);
}

TEST(Needs, IncrementNeverGoesBelowZeroAndNamesReduceToKinds) {
  clear_needs();
  items::set_needs("health", 1);
  items::increment_need("health", -3);
  EXPECT_EQ(items::get_needs("health"), 0);
  items::increment_need("Super Healing Potion");
  items::increment_need("healing potion", 2);
  items::increment_need("scroll of town portal", 4);
  items::increment_need("key");
  items::increment_need("Full Rejuvenation Potion");
  EXPECT_EQ(items::get_needs("health"), 3);
  EXPECT_EQ(items::get_needs("tp"), 4);
  const items::Consumables all = items::get_needs();
  EXPECT_EQ(all.any_needs(), 9);
  const auto dict = all.as_dict();
  ASSERT_EQ(dict.size(), 6u);
  EXPECT_EQ(dict[0], (std::pair<std::string, int>{"tp", 4}));
  EXPECT_EQ(dict[2], (std::pair<std::string, int>{"rejuv", 1}));
  EXPECT_EQ(dict[5], (std::pair<std::string, int>{"key", 1}));
  // An unknown name changes nothing.
  items::increment_need("stamina potion", 5);
  EXPECT_EQ(items::get_needs().any_needs(), 9);
  EXPECT_EQ(items::reduce_name("stamina potion"), "stamina potion");
  EXPECT_EQ(items::reduce_name("MANAPOTION"), "mana");
  EXPECT_EQ(items::reduce_name("id"), "id");
}

TEST(Needs, RemainingAndBuying) {
  clear_needs();
  struct Case {
    const char* kind;
    int need, min_remaining, min_needed;
    int remaining;
    bool buy;
  };
  // The example configuration: 1 rejuvenation, 2 health and 1 mana column of 4 rows.
  const Case cases[] = {
      {"tp", 17, 3, 0, 3, true},     {"tp", 16, 3, 0, 4, false},   {"health", 2, 0, 3, 6, false},
      {"health", 3, 0, 3, 5, true},  {"mana", 0, 4, 0, 4, true},   {"rejuv", 1, 2, 0, 3, false},
      {"key", 12, 1, 0, 0, true},    {"id", 0, 0, 1, 20, false},
  };
  for (const Case& c : cases) {
    items::set_needs(c.kind, c.need);
    EXPECT_EQ(items::get_remaining(std::string(c.kind)), c.remaining) << c.kind << " " << c.need;
    EXPECT_EQ(items::should_buy(std::string(c.kind), c.min_remaining, c.min_needed), c.buy) << c.kind << " " << c.need;
  }
  EXPECT_EQ(items::get_remaining(std::nullopt), -1);
  EXPECT_EQ(items::get_remaining(std::string("gold")), -1);
  EXPECT_FALSE(items::should_buy(std::string("tp")));  // neither bound given
  EXPECT_FALSE(items::should_buy(std::nullopt, 3));
}

TEST(Needs, ConsumableItemNames) {
  EXPECT_EQ(items::is_consumable("Greater Mana Potion"), std::optional<std::string>("greater mana potion"));
  EXPECT_EQ(items::is_consumable("Key"), std::optional<std::string>("key"));
  EXPECT_FALSE(items::is_consumable("Antidote Potion"));
  EXPECT_FALSE(items::is_consumable("mana"));  // a kind, not an item
}

}  // namespace
