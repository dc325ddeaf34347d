// The items layer of the in-game screen: items on the ground with their labels, the inventory's
// items with their tooltips, and picking an item up by a click on its label.
#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "sim/core/game.h"
#include "sim/forge/layout.h"
#include "sim/items/item_draw.h"
#include "sim/items/items_state.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/pictures.h"

namespace grindle::sim::items {

namespace L = grindle::forge::layout;

cv::Rect inventory_rect(cv::Point slot, cv::Size size) {
  return {866 + slot.x * 35, 411 + slot.y * 35, size.width * 35 - 2, size.height * 35 - 2};
}

namespace {

bool fits(const ItemsState& s, cv::Point slot, cv::Size size, int ignore_id = 0) {
  if (slot.x < 0 || slot.y < 0 || slot.x + size.width > kInventoryColumns || slot.y + size.height > kInventoryRows)
    return false;
  const cv::Rect want(slot, size);
  for (const auto& e : s.inventory)
    if (e.id != ignore_id && (want & cv::Rect(e.slot, e.item.size)).area() > 0) return false;
  return true;
}

std::optional<cv::Point> free_slot(const ItemsState& s, cv::Size size) {
  for (int c = 0; c < kInventoryColumns; ++c)
    for (int r = 0; r < kInventoryRows; ++r)
      if (fits(s, {c, r}, size)) return cv::Point(c, r);
  return std::nullopt;
}

cv::Point cursor_of(const Game& g) {
  const State& s = g.state();
  return s.cursor_inside ? cv::Point(s.cursor.x, s.cursor.y) : cv::Point(-1, -1);
}

bool labels_shown(const Game& g, const ItemsState& s) {
  return s.always_show_labels || g.state().keys_down.count(s.show_items_key) > 0;
}

// Parts of the frame the world does not show through (open panels, the bottom bar).
bool covered(const InGameView* v, const cv::Rect& r) {
  if ((r & L::kBottomBar).area() > 0) return true;
  if (!v) return false;
  if (v->inventory_open && (r & L::kRightPanel).area() > 0) return true;
  if (v->left != LeftPanelKind::none && (r & L::kLeftPanel).area() > 0) return true;
  return false;
}

const InventoryEntry* hovered_item(const Game& g, const ItemsState& s) {
  const cv::Point c = cursor_of(g);
  for (const auto& e : s.inventory)
    if (inventory_rect(e.slot, e.item.size).contains(c)) return &e;
  return nullptr;
}

class ItemsLayer : public Layer {
 public:
  int z() const override { return 10; }
  bool active(const Game& g) const override { return g.state().screen == "in_game"; }

  void draw(cv::Mat& frame, const Game& g) const override {
    const ItemsState* s = g.state().find<ItemsState>();
    if (!s) return;
    const InGameView* v = g.state().find<InGameView>();
    for (const auto& e : s->ground) {
      const cv::Rect r(e.pos.x - 12, e.pos.y - 8, 24, 16);
      if (!covered(v, r)) draw_icon(frame, e.item, r, g.options().seed);
    }
    const InventoryEntry* h = v && v->inventory_open ? hovered_item(g, *s) : nullptr;
    if (v && v->inventory_open) {
      for (const auto& e : s->inventory) {
        const cv::Rect r = inventory_rect(e.slot, e.item.size);
        if (h == &e) cv::rectangle(frame, r, cv::Scalar(60, 70, 40), cv::FILLED);  // the hovered slots light up
        draw_icon(frame, e.item, r, g.options().seed);
      }
    }
    // Text: labels and the tooltip, kept out of the frame's blur.
    if (labels_shown(g, *s)) {
      const cv::Point c = cursor_of(g);
      for (const auto& [id, box] : label_boxes(*s)) {
        if (covered(v, box)) continue;
        auto it = std::find_if(s->ground.begin(), s->ground.end(), [&](const GroundEntry& e) { return e.id == id; });
        g.keep_sharp(draw_label(frame, it->item.label, box.tl(), box.contains(c)));
      }
    }
    if (h) {
      const cv::Rect item = inventory_rect(h->slot, h->item.size);
      const cv::Rect box = tooltip_rect(h->item.tooltip, item, frame.size());
      g.keep_sharp(draw_tooltip(frame, h->item.tooltip, box));
      if (pictures::has("TO_TOOLTIP")) {
        // The mark on the hovered slot is part of the tooltip's drawing, as sharp as its text.
        const cv::Mat& mark = pictures::get("TO_TOOLTIP");
        pictures::draw(frame, mark, item.tl());
        g.keep_sharp(cv::Rect(item.tl(), mark.size()));
      }
    }
  }

  bool on_input(Game& g, const InputEvent& e) override {
    if (e.kind != InputEvent::Kind::button_down || e.button != platform::Button::left) return false;
    ItemsState& s = g.state().get<ItemsState>();
    if (!labels_shown(g, s)) return false;
    const InGameView* v = g.state().find<InGameView>();
    const cv::Point c = cursor_of(g);
    for (const auto& [id, box] : label_boxes(s)) {
      if (covered(v, box) || !box.contains(c)) continue;
      auto it = std::find_if(s.ground.begin(), s.ground.end(), [&](const GroundEntry& x) { return x.id == id; });
      Item item = it->item;
      if (item.kind == Kind::gold) {
        g.state().get<InGameView>().inventory_gold += item.amount;
      } else {
        auto slot = free_slot(s, item.size);
        if (!slot) return true;  // inventory full: the item stays
        s.inventory.push_back({s.next_id++, item, *slot});
      }
      s.ground.erase(it);
      s.picked_up.push_back(std::move(item));
      return true;
    }
    return false;
  }
};

}  // namespace

std::vector<std::pair<int, cv::Rect>> label_boxes(const ItemsState& state) {
  std::vector<std::pair<int, cv::Rect>> placed;
  for (const auto& e : state.ground) {
    const cv::Size size = label_size(e.item.label);
    cv::Rect box(e.pos.x - size.width / 2, e.pos.y - 14 - size.height, size.width, size.height);
    // Overlapping labels are pushed apart: a label that meets one already placed moves above it.
    for (int round = 0; round < 64; ++round) {
      bool moved = false;
      for (const auto& [id, other] : placed) {
        if ((box & other).area() > 0) {
          box.y = other.y - box.height - 1;
          moved = true;
        }
      }
      if (!moved) break;
    }
    placed.emplace_back(e.id, box);
  }
  return placed;
}

int drop_item(Game& game, Item item, cv::Point pos) {
  return game.with_state([&](State& st) {
    ItemsState& s = st.get<ItemsState>();
    const int id = s.next_id++;
    s.ground.push_back({id, std::move(item), pos});
    return id;
  });
}

std::optional<int> put_in_inventory(Game& game, Item item, std::optional<cv::Point> slot) {
  return game.with_state([&](State& st) -> std::optional<int> {
    ItemsState& s = st.get<ItemsState>();
    if (!slot) slot = free_slot(s, item.size);
    if (!slot || !fits(s, *slot, item.size)) return std::nullopt;
    const int id = s.next_id++;
    s.inventory.push_back({id, std::move(item), *slot});
    return id;
  });
}

std::vector<GroundEntry> ground_items(Game& game) {
  return game.with_state([](State& st) { return st.get<ItemsState>().ground; });
}
std::vector<InventoryEntry> inventory_items(Game& game) {
  return game.with_state([](State& st) { return st.get<ItemsState>().inventory; });
}
std::vector<Item> picked_up(Game& game) {
  return game.with_state([](State& st) { return st.get<ItemsState>().picked_up; });
}
void clear_items(Game& game) {
  game.with_state([](State& st) {
    ItemsState& s = st.get<ItemsState>();
    s.ground.clear();
    s.inventory.clear();
    s.picked_up.clear();
    return 0;
  });
}

}  // namespace grindle::sim::items

GRINDLE_SIM_MODULE(items) {
  registry.add_layer("items", [] { return std::make_unique<grindle::sim::items::ItemsLayer>(); });
}
