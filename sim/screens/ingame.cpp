// The in-game screen and the screens between areas (loading, creating a game, black).
#include <algorithm>

#include "sim/core/game.h"
#include "sim/forge/layout.h"
#include "sim/screens/ingame_hud.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/screen_states.h"

namespace grindle::sim {
namespace {

cv::Point cursor_of(const Game& g) {
  const State& s = g.state();
  return s.cursor_inside ? cv::Point(s.cursor.x, s.cursor.y) : cv::Point(-1, -1);
}

bool has_screen(const Game& g, const std::string& name) {
  const auto names = g.screen_names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

class InGame : public Screen {
 public:
  void draw(cv::Mat& frame, const Game& game) const override {
    const InGameView* v = game.state().find<InGameView>();
    const InGameView& view = v ? *v : InGameView{};
    draw_in_game(frame, view, game.options().seed, cursor_of(game));
    for (const cv::Rect& area : text_areas(view, cursor_of(game))) game.keep_sharp(area);
  }

  void update(Game& game, double dt) override { chat_update(game.state().get<InGameView>(), dt); }

  void on_input(Game& game, const InputEvent& e) override {
    InGameView& v = game.state().get<InGameView>();
    if (!v.game_menu && !v.dead && chat_on_key(v, e, game.state().shift_held())) return;
    if (e.kind == InputEvent::Kind::key_down && !v.game_menu && !v.dead) {
      const auto bound = v.skill_keys.find(e.key);
      if (bound != v.skill_keys.end()) {
        v.right_skill = bound->second;
        v.right_skill_charges.reset();
        return;
      }
    }
    if (e.kind == InputEvent::Kind::key_down && e.key == "esc") {
      if (v.game_menu) {
        v.game_menu = false;
      } else if (v.dead) {
        v.dead = false;  // back in town, the corpse beside the character
        v.corpse = true;
      } else if (v.left != LeftPanelKind::none || v.inventory_open || v.skill_tree_open) {
        v.left = LeftPanelKind::none;
        v.inventory_open = false;
        v.skill_tree_open = false;
      } else {
        v.game_menu = true;
      }
      return;
    }
    if (e.kind == InputEvent::Kind::button_down && e.button == platform::Button::left) {
      const cv::Point c = cursor_of(game);
      if (v.game_menu) {
        if (save_and_exit_rect().contains(c)) {
          v.game_menu = false;
          // Leaving the game: a short black screen, then hero selection where the simulated
          // game has one.
          auto& b = game.state().get<TransitionState>();
          b.remaining = 1.0;
          b.next = has_screen(game, "hero_selection") ? "hero_selection" : "";
          game.set_screen("black");
        }
        return;
      }
      if (v.left != LeftPanelKind::none && forge::layout::spot("CLOSE_PANEL").rect.contains(c)) {
        v.left = LeftPanelKind::none;
      } else if ((v.inventory_open || v.skill_tree_open) && forge::layout::spot("CLOSE_PANEL_2").rect.contains(c)) {
        v.inventory_open = false;
        v.skill_tree_open = false;
      } else if (v.quest_skill_button && forge::layout::spot("QUEST_SKILL_BTN").rect.contains(c)) {
        v.quest_skill_button = false;  // the new-skill button opens the skill tree and goes away
        v.skill_tree_open = true;
        v.inventory_open = false;
      } else if (v.corpse && forge::layout::spot("CORPSE_SORC").rect.contains(c)) {
        v.corpse = false;  // the items go back on the character
        v.corpses_picked_up += 1;
      }
    }
  }
};

// A screen that shows its pictures on black and, when it has somewhere to go, goes there after
// the time in TransitionState.
class Transition : public Screen {
 public:
  explicit Transition(std::vector<std::string> spots) : spots_(std::move(spots)) {}
  void update(Game& game, double dt) override {
    auto& t = game.state().get<TransitionState>();
    if (t.next.empty() || t.remaining <= 0) return;
    t.remaining -= dt;
    if (t.remaining <= 0) {
      const std::string next = t.next;
      t.next.clear();
      game.set_screen(next);
    }
  }
  void draw(cv::Mat& frame, const Game&) const override { draw_black_with(frame, spots_); }

 private:
  std::vector<std::string> spots_;
};

}  // namespace
}  // namespace grindle::sim

GRINDLE_SIM_MODULE(ingame) {
  using namespace grindle::sim;
  registry.add_screen("in_game", [] { return std::make_unique<InGame>(); });
  registry.add_screen("loading", [] { return std::make_unique<Transition>(std::vector<std::string>{"LOADING"}); });
  registry.add_screen("creating_game",
                      [] { return std::make_unique<Transition>(std::vector<std::string>{"CREATING_GAME"}); });
  registry.add_screen("black", [] { return std::make_unique<Transition>(std::vector<std::string>{}); });
}
