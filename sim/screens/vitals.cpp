// The life, mana and belt part of the in-game screen: a layer over it that draws the globes, the
// mercenary's life bar and the belt, drinks potions on the belt keys and lets time heal and hurt.
#include "sim/screens/vitals.h"

#include <algorithm>

#include "sim/core/game.h"
#include "sim/forge/layout.h"

namespace grindle::sim {

PotionEffect potion_effect(const std::string& key) {
  if (key == "GREATER_HEALING_POTION") return {0.35, 0, 3.0};
  if (key == "SUPER_HEALING_POTION") return {0.5, 0, 3.0};
  if (key == "GREATER_MANA_POTION") return {0, 0.35, 3.0};
  if (key == "SUPER_MANA_POTION") return {0, 0.5, 3.0};
  if (key == "REJUV_POTION") return {0.35, 0.35, 0};
  if (key == "FULL_REJUV_POTION") return {1.0, 1.0, 0};
  return {};  // anything else in a belt slot does nothing for life or mana
}

namespace {

namespace L = grindle::forge::layout;

double& target_of(InGameView& v, Heal::Target t) {
  switch (t) {
    case Heal::Target::life: return v.life;
    case Heal::Target::mana: return v.mana;
    case Heal::Target::merc: return v.merc_life;
  }
  return v.life;
}

void add(InGameView& v, VitalsState& s, Heal::Target t, double amount, double seconds) {
  if (amount <= 0) return;
  if (seconds <= 0) {
    double& value = target_of(v, t);
    value = std::min(1.0, value + amount);
  } else {
    s.heals.push_back({t, amount / seconds, seconds});
  }
}

// Takes the potion of the column's bottom slot; the potions above drop down one slot.
void use_column(InGameView& v, VitalsState& s, int column, bool to_merc) {
  auto& col = s.belt[column];
  const std::string key = col[0];
  if (key.empty()) return;
  if (to_merc && (!v.merc_alive || v.merc_life <= 0)) return;  // nobody to give it to
  for (int r = 0; r + 1 < 4; ++r) col[r] = col[r + 1];
  col[3].clear();
  const PotionEffect e = potion_effect(key);
  if (to_merc) {
    s.given.push_back(key);
    add(v, s, Heal::Target::merc, e.life, e.seconds);
  } else {
    s.drunk.push_back(key);
    add(v, s, Heal::Target::life, e.life, e.seconds);
    add(v, s, Heal::Target::mana, e.mana, e.seconds);
  }
}

class Vitals : public Layer {
 public:
  int z() const override { return 5; }
  bool active(const Game& game) const override { return game.state().screen == "in_game"; }

  void update(Game& game, double dt) override {
    InGameView& v = game.state().get<InGameView>();
    VitalsState& s = game.state().get<VitalsState>();
    if (v.dead) return;
    for (Heal& h : s.heals) {
      const double step = std::min(dt, h.seconds);
      double& value = target_of(v, h.target);
      if (h.target != Heal::Target::merc || v.merc_alive) value = std::min(1.0, value + h.per_second * step);
      h.seconds -= step;
    }
    std::erase_if(s.heals, [](const Heal& h) { return h.seconds <= 0; });
    if (s.life_loss_per_second > 0) {
      v.life = std::max(0.0, v.life - s.life_loss_per_second * dt);
      if (v.life <= 0) v.dead = true;
    }
    if (v.merc_alive && s.merc_loss_per_second > 0) {
      v.merc_life = std::max(0.0, v.merc_life - s.merc_loss_per_second * dt);
      if (v.merc_life <= 0) v.merc_alive = false;
    }
  }

  void draw(cv::Mat& frame, const Game& game) const override {
    const InGameView* v = game.state().find<InGameView>();
    const InGameView view = v ? *v : InGameView{};
    const VitalsState* s = game.state().find<VitalsState>();
    draw_globes(frame, view, s);
    draw_merc_bar(frame, view);
    draw_belt(frame, view, s, game.options().seed);
    if (view.game_menu) {  // the game menu dims the whole view, these parts too
      const int r = L::kGlobeRadius + 2;
      for (const cv::Point c : {L::kLifeGlobe, L::kManaGlobe}) {
        const cv::Rect box = cv::Rect(c.x - r, c.y - r, 2 * r, 2 * r) & cv::Rect(0, 0, frame.cols, frame.rows);
        frame(box).convertTo(frame(box), -1, 0.35);
      }
      const cv::Rect belt = (belt_slot(0, 3) | belt_slot(3, 0)) & cv::Rect(0, 0, frame.cols, frame.rows);
      frame(belt).convertTo(frame(belt), -1, 0.35);
      const cv::Rect bar(kMercBar.x - 3, kMercBar.y - 4, kMercBarWidth + 6, 9);
      frame(bar).convertTo(frame(bar), -1, 0.35);
    }
  }

  bool on_input(Game& game, const InputEvent& e) override {
    if (e.kind != InputEvent::Kind::key_down) return false;
    InGameView& v = game.state().get<InGameView>();
    VitalsState& s = game.state().get<VitalsState>();
    if (v.game_menu || v.dead) return false;
    if (e.key == s.show_belt_key) {
      if (s.belt_rows > 1) v.belt_expandable = !v.belt_expandable;
      return true;
    }
    if (e.key == "esc" && !v.belt_expandable) {  // esc closes a shown belt first
      v.belt_expandable = true;
      return true;
    }
    for (int c = 0; c < 4; ++c)
      if (e.key == s.potion_keys[c]) {
        use_column(v, s, c, game.state().shift_held());
        return true;
      }
    return false;
  }

};

template <class F>
auto with(Game& game, F&& f) {
  return game.with_state([&](State& st) { return f(st.get<InGameView>(), st.get<VitalsState>()); });
}

}  // namespace

void set_life(Game& game, double life, double mana, double merc) {
  game.update();
  with(game, [&](InGameView& v, VitalsState&) {
    v.life = life;
    v.mana = mana;
    v.merc_life = merc;
  });
}
void set_poisoned(Game& game, bool poisoned) {
  with(game, [&](InGameView&, VitalsState& s) { s.poisoned = poisoned; });
}
void set_damage_over_time(Game& game, double life_per_second, double merc_per_second) {
  game.update();  // the damage starts now
  with(game, [&](InGameView&, VitalsState& s) {
    s.life_loss_per_second = life_per_second;
    s.merc_loss_per_second = merc_per_second;
  });
}
void hit(Game& game, double amount) {
  game.update();
  with(game, [&](InGameView& v, VitalsState&) {
    v.life = std::max(0.0, v.life - amount);
    if (v.life <= 0) v.dead = true;
  });
}
void hit_merc(Game& game, double amount) {
  game.update();
  with(game, [&](InGameView& v, VitalsState&) {
    v.merc_life = std::max(0.0, v.merc_life - amount);
    if (v.merc_life <= 0) v.merc_alive = false;
  });
}
void set_belt(Game& game, int rows, const std::array<std::vector<std::string>, 4>& columns) {
  with(game, [&](InGameView&, VitalsState& s) {
    s.belt_rows = std::clamp(rows, 1, 4);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        s.belt[c][r] = r < s.belt_rows && r < static_cast<int>(columns[c].size()) ? columns[c][r] : "";
  });
}
double life(Game& game) {
  game.update();
  return with(game, [](InGameView& v, VitalsState&) { return v.life; });
}
double mana(Game& game) {
  game.update();
  return with(game, [](InGameView& v, VitalsState&) { return v.mana; });
}
double merc_life(Game& game) {
  game.update();
  return with(game, [](InGameView& v, VitalsState&) { return v.merc_life; });
}
bool merc_alive(Game& game) {
  game.update();
  return with(game, [](InGameView& v, VitalsState&) { return v.merc_alive; });
}
bool dead(Game& game) {
  game.update();
  return with(game, [](InGameView& v, VitalsState&) { return v.dead; });
}
int potions_left(Game& game, const std::string& key) {
  return with(game, [&](InGameView&, VitalsState& s) {
    int n = 0;
    for (const auto& col : s.belt)
      for (const auto& k : col) n += !k.empty() && (key.empty() || k == key);
    return n;
  });
}
std::vector<std::string> potions_drunk(Game& game) {
  return with(game, [](InGameView&, VitalsState& s) { return s.drunk; });
}
std::vector<std::string> potions_given(Game& game) {
  return with(game, [](InGameView&, VitalsState& s) { return s.given; });
}

}  // namespace grindle::sim

GRINDLE_SIM_MODULE(vitals) {
  registry.add_layer("vitals", [] { return std::make_unique<grindle::sim::Vitals>(); });
}
