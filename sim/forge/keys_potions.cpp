// Pictures of the potions the belt holds and the inventory shows.
#include "sim/forge/keys_common.h"
#include "sim/forge/potion_picture.h"

namespace grindle::forge {

void add_keys_potions(KeyTable& t) {
  const Folder T = Folder::templates;
  t.add("GREATER_HEALING_POTION", T, [](Painter& p) { return kit::potion(p, kit::kHealingLiquid, 9); });
  t.add("SUPER_HEALING_POTION", T, [](Painter& p) { return kit::potion(p, kit::kHealingLiquid, 11); });
  t.add("GREATER_MANA_POTION", T, [](Painter& p) { return kit::potion(p, kit::kManaLiquid, 9); });
  t.add("SUPER_MANA_POTION", T, [](Painter& p) { return kit::potion(p, kit::kManaLiquid, 11); });
  t.add("REJUV_POTION", T, [](Painter& p) { return kit::potion(p, kit::kRejuvLiquid, 8, true); });
  t.add("FULL_REJUV_POTION", T, [](Painter& p) { return kit::potion(p, kit::kRejuvLiquid, 10, true); });
}

}  // namespace grindle::forge
