#pragma once
// How many consumables of each kind the character is missing: one record for the whole process,
// read and changed under one lock by the health monitor (drinking), the maintenance in town
// (belt reading, buying) and the pickup.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace grindle::items {

// The six kinds, in record order.
inline constexpr std::array<const char*, 6> kConsumableKinds{"tp", "id", "rejuv", "health", "mana", "key"};

struct Consumables {
  int tp = 0, id = 0, rejuv = 0, health = 0, mana = 0, key = 0;

  // The field of a kind name; no value for a name that is not one of the six.
  [[nodiscard]] std::optional<int> get(const std::string& kind) const;
  // False (record unchanged) for a name that is not one of the six.
  bool set(const std::string& kind, int value);
  [[nodiscard]] int any_needs() const;  // the sum of all six
  [[nodiscard]] std::vector<std::pair<std::string, int>> as_dict() const;  // in record order
  friend bool operator==(const Consumables&, const Consumables&) = default;
};

// Item name (lower case) -> kind.
const std::map<std::string, std::string>& item_consumables_map();

// The kind of an item name (any case) or of a kind; anything else is logged as unknown and
// returned as it is.
std::string reduce_name(const std::string& name);

// The whole record / the need of one kind (item names accepted; 0 for an unknown name).
[[nodiscard]] Consumables get_needs();
[[nodiscard]] int get_needs(const std::string& kind);
void set_needs(const std::string& kind, int quantity);
// Adds `quantity` (may be negative); the need never goes below 0.
void increment_need(const std::string& kind, int quantity = 1);
// Capacity minus need: potions (configured belt columns of the kind x belt_rows), 20 scrolls in a
// tome, 12 keys. -1 with an error line for no kind or an unknown kind.
[[nodiscard]] int get_remaining(const std::optional<std::string>& kind);
// min_needed set: need >= min_needed; else min_remaining set: remaining <= min_remaining; else
// false with an error line (also for no kind).
[[nodiscard]] bool should_buy(const std::optional<std::string>& kind, int min_remaining = 0, int min_needed = 0);
// The map's item name equal to the lower-cased item name, or no value.
[[nodiscard]] std::optional<std::string> is_consumable(const std::string& item_name);

}  // namespace grindle::items
