// The hero-selection screen, the difficulty choice and the way into a game (see hero_selection.h).
#include "sim/screens/hero_selection.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "sim/core/game.h"
#include "sim/forge/layout.h"
#include "sim/forge/paint.h"
#include "sim/screens/ingame_view.h"
#include "sim/screens/pictures.h"
#include "sim/screens/screen_states.h"

namespace grindle::sim {

namespace hero_screen {
cv::Rect entry_rect(int row) {
  return {kListOrigin.x, kListOrigin.y + row * kRowStride, kEntry.width, kEntry.height};
}
cv::Rect server_ok_button() {
  // The OK button inside the SERVER_ISSUES picture (see the forge's picture of the dialog).
  const cv::Rect d = forge::layout::spot("SERVER_ISSUES").rect;
  return {d.x + 160, d.y + 100, 80, 30};
}
}  // namespace hero_screen

void set_default_heroes(HeroSelectionState& s) {
  s.online_heroes = {{"AURELIA", "SORCERESS", 91}, {"BRAKKUS", "BARBARIAN", 88}, {"CYRANNE", "AMAZON", 75}};
  s.offline_heroes = {{"DORMIR", "NECROMANCER", 84}, {"ELSBETH", "PALADIN", 90},  {"FENWICK", "DRUID", 70},
                      {"GRISELDA", "ASSASSIN", 82},  {"HALVARD", "BARBARIAN", 79}, {"ISOLDE", "SORCERESS", 93},
                      {"JORVIK", "PALADIN", 86},     {"KESTREL", "AMAZON", 77},    {"LUCANOR", "NECROMANCER", 81},
                      {"MIRABEL", "SORCERESS", 88}};
  s.highlighted_online = 0;
  s.highlighted_offline = 0;
  s.scroll_online = s.scroll_offline = 0;
}

namespace {

namespace hs = hero_screen;
using forge::layout::spot;

const cv::Scalar kBackground(18, 16, 14);
const cv::Scalar kNameColour(70, 190, 225);
const cv::Scalar kClassColour(150, 150, 150);

HeroSelectionState& hero_state(Game& g) { return g.state().get<HeroSelectionState>(); }

bool play_active(const HeroSelectionState& s) {
  const auto& list = s.heroes(s.online_tab);
  const int h = s.highlighted(s.online_tab);
  return s.elapsed >= s.play_greyed_seconds && h >= 0 && h < static_cast<int>(list.size());
}

int max_scroll(const HeroSelectionState& s) {
  return std::max(0, static_cast<int>(s.heroes(s.online_tab).size()) - hs::kVisibleRows);
}

const char* difficulty_of_key(const std::string& key) {
  if (key == "r") return "normal";
  if (key == "n") return "nightmare";
  if (key == "h") return "hell";
  return nullptr;
}

// Leaves the difficulty choice: either into the server dialog or into a new game.
void choose(Game& game, const std::string& difficulty) {
  auto& s = hero_state(game);
  s.difficulty_open = false;
  s.difficulty_opens_in = -1;
  if (s.server_issues > 0) {
    --s.server_issues;
    s.server_dialog = true;
    ++s.server_dialogs_shown;
    return;
  }
  const auto& list = s.heroes(s.online_tab);
  const int h = s.highlighted(s.online_tab);
  s.started.push_back({h >= 0 && h < static_cast<int>(list.size()) ? list[h].name : "", s.online_tab, difficulty});
  s.flow_stage = 1;
  auto& t = game.state().get<TransitionState>();
  t.remaining = s.creating_seconds;
  t.next = "black";
  game.set_screen("creating_game");
}

class HeroSelection : public Screen {
 public:
  void enter(Game& game) override {
    auto& s = hero_state(game);
    if (s.online_heroes.empty() && s.offline_heroes.empty()) set_default_heroes(s);
    s.elapsed = 0;
    s.difficulty_open = false;
    s.difficulty_opens_in = -1;
    s.server_dialog = false;
    s.flow_stage = 0;
  }

  void update(Game& game, double dt) override {
    auto& s = hero_state(game);
    s.elapsed += dt;
    if (s.difficulty_opens_in >= 0) {
      s.difficulty_opens_in -= dt;
      if (s.difficulty_opens_in <= 0) {
        s.difficulty_opens_in = -1;
        s.difficulty_open = true;
        // A difficulty key held since the Play click is taken as soon as the choice opens.
        for (const char* key : {"r", "n", "h"})
          if (game.state().keys_down.count(key)) {
            choose(game, difficulty_of_key(key));
            return;
          }
      }
    }
  }

  void draw(cv::Mat& frame, const Game& game) const override {
    const HeroSelectionState* sp = game.state().find<HeroSelectionState>();
    const HeroSelectionState s = sp ? *sp : HeroSelectionState{};
    frame.setTo(kBackground);
    pictures::draw_spot(frame, "MAIN_MENU_TOP_LEFT");
    pictures::draw(frame, s.online_tab ? "CHARACTER_STATE_ONLINE" : "CHARACTER_STATE_OFFLINE",
                   spot("CHARACTER_STATE_ONLINE").rect.tl());
    const auto& list = s.heroes(s.online_tab);
    const int scroll = std::clamp(s.scroll(s.online_tab), 0, std::max(0, static_cast<int>(list.size()) - hs::kVisibleRows));
    for (int row = 0; row < hs::kVisibleRows; ++row) {
      const int i = scroll + row;
      if (i >= static_cast<int>(list.size())) break;
      const cv::Rect r = hs::entry_rect(row);
      entry(list[i], game.options().seed).copyTo(frame(r));
      if (i == s.highlighted(s.online_tab)) pictures::draw(frame, "CHARACTER_ACTIVE", r.tl());
    }
    pictures::draw(frame, play_active(s) ? "PLAY_BTN" : "PLAY_BTN_GRAY", spot("PLAY_BTN").rect.tl());
    if (s.difficulty_open || s.server_dialog) {
      forge::darken(frame, 0.35).copyTo(frame);
      if (s.difficulty_open) draw_difficulty(frame, game.options().seed);
      if (s.server_dialog) pictures::draw_spot(frame, "SERVER_ISSUES");
    }
  }

  void on_input(Game& game, const InputEvent& e) override {
    auto& s = hero_state(game);
    const cv::Point c(game.state().cursor.x, game.state().cursor.y);
    if (e.kind == InputEvent::Kind::key_down) {
      if (e.key == "esc") {
        s.server_dialog = false;
        s.difficulty_open = false;
        s.difficulty_opens_in = -1;
      } else if (s.difficulty_open && difficulty_of_key(e.key)) {
        choose(game, difficulty_of_key(e.key));
      }
      return;
    }
    if (e.kind == InputEvent::Kind::wheel) {
      if (!s.server_dialog && !s.difficulty_open && forge::layout::roi("character_select").contains(c))
        s.scroll(s.online_tab) = std::clamp(s.scroll(s.online_tab) - e.notches / hs::kNotchesPerRow, 0, max_scroll(s));
      return;
    }
    if (e.kind != InputEvent::Kind::button_down || e.button != platform::Button::left) return;
    if (s.server_dialog) {
      if (hs::server_ok_button().contains(c)) s.server_dialog = false;
      return;
    }
    if (s.difficulty_open) {
      if (hs::kNormalButton.contains(c)) choose(game, "normal");
      else if (hs::kNightmareButton.contains(c)) choose(game, "nightmare");
      else if (hs::kHellButton.contains(c)) choose(game, "hell");
      return;
    }
    const cv::Rect tabs = spot("CHARACTER_STATE_ONLINE").rect;
    if (tabs.contains(c)) {
      if (s.tab_clicks_ignored > 0) {
        --s.tab_clicks_ignored;
        return;
      }
      s.online_tab = c.x < tabs.x + tabs.width / 2;
      return;
    }
    const int n = static_cast<int>(s.heroes(s.online_tab).size());
    for (int row = 0; row < hs::kVisibleRows; ++row) {
      const int i = std::clamp(s.scroll(s.online_tab), 0, max_scroll(s)) + row;
      if (i < n && hs::entry_rect(row).contains(c)) {
        s.highlighted(s.online_tab) = i;
        return;
      }
    }
    if (spot("PLAY_BTN").rect.contains(c) && play_active(s) && s.difficulty_opens_in < 0) {
      if (s.play_clicks_ignored > 0) {
        --s.play_clicks_ignored;
        return;
      }
      s.difficulty_opens_in = s.difficulty_delay;
    }
  }

 private:
  // One hero's entry: a dark plate with the hero's portrait, the name in the font and the class
  // line below it.
  const cv::Mat& entry(const Hero& h, std::uint64_t seed) const {
    const std::string key = fmt::format("{}|{}|{}", h.name, h.char_class, h.level);
    auto it = entries_.find(key);
    if (it != entries_.end()) return it->second;
    forge::Painter p(seed, "hero_entry");
    cv::Mat img = p.texture(hs::kEntry, cv::Scalar(34, 30, 26), 5);
    cv::rectangle(img, {0, 0}, {hs::kEntry.width - 1, hs::kEntry.height - 1}, cv::Scalar(48, 52, 58), 1);
    // The name in the font across the top (the name plate holds nothing else), then a small
    // emblem of the hero's own as the portrait and the class line below.
    p.text(img, h.name, {58, 4, 210, 30}, 26, kNameColour, forge::Font::mono);
    forge::Painter own(seed, "hero_portrait:" + h.name);
    own.emblem({24, 20}, static_cast<int>(forge::stable_hash(h.name) % 180)).copyTo(img(cv::Rect(30, 36, 24, 20)));
    p.text(img, fmt::format("LEVEL {} {}", h.level, h.char_class), {58, 37, 210, 18}, 14, kClassColour,
           forge::Font::sans);
    return entries_.emplace(key, img).first->second;
  }

  void draw_difficulty(cv::Mat& frame, std::uint64_t seed) const {
    if (difficulty_.empty()) {
      forge::Painter p(seed, "difficulty_choice");
      difficulty_ = p.texture({280, 210}, cv::Scalar(26, 30, 36), 4);
      cv::rectangle(difficulty_, {0, 0}, {279, 209}, cv::Scalar(40, 90, 130), 2);
      const cv::Point o(500, 250);
      auto button = [&](const cv::Rect& r, const char* text) {
        p.button(r.size(), text, cv::Scalar(30, 40, 90), cv::Scalar(70, 190, 225), forge::Font::serif_bold, 18)
            .copyTo(difficulty_(cv::Rect(r.tl() - o, r.size())));
      };
      p.text(difficulty_, "SELECT DIFFICULTY", {0, 12, 280, 30}, 18, cv::Scalar(200, 200, 200), forge::Font::sans_bold);
      button(hs::kNormalButton, "NORMAL");
      button(hs::kNightmareButton, "NIGHTMARE");
      button(hs::kHellButton, "HELL");
    }
    difficulty_.copyTo(frame(cv::Rect(500, 250, 280, 210)));
  }

  mutable std::map<std::string, cv::Mat> entries_;
  mutable cv::Mat difficulty_;
};

// Walks a newly created game through its screens: creating game, black, loading, then the act 5
// town. The creating-game, black and loading screens leave after the time of TransitionState;
// this layer sets the next step whenever one of them begins.
class GameStartFlow : public Layer {
 public:
  int z() const override { return 0; }
  bool active(const Game& game) const override {
    const auto* s = game.state().find<HeroSelectionState>();
    return s && s->flow_stage != 0;
  }
  void update(Game& game, double) override {
    auto& s = hero_state(game);
    const std::string screen = game.state().screen;
    auto& t = game.state().get<TransitionState>();
    if (s.flow_stage == 1 && screen == "black") {
      t.remaining = s.black_seconds;
      t.next = "loading";
      s.flow_stage = 2;
    } else if (s.flow_stage == 2 && screen == "loading") {
      t.remaining = s.loading_seconds;
      t.next = "in_game";
      s.flow_stage = 3;
      auto& v = game.state().get<InGameView>();
      v.area = "a5_town";
      v.game_menu = false;
      v.dead = false;
      v.left = LeftPanelKind::none;
      v.inventory_open = false;
    } else if (s.flow_stage == 3 && screen == "in_game") {
      s.flow_stage = 0;
    } else if (screen != "creating_game" && screen != "black" && screen != "loading") {
      s.flow_stage = 0;  // the way was left (a test switched screens)
    }
  }
  void draw(cv::Mat&, const Game&) const override {}
};

}  // namespace
}  // namespace grindle::sim

GRINDLE_SIM_MODULE(hero_selection) {
  using namespace grindle::sim;
  registry.add_screen(kHeroSelectionScreen, [] { return std::make_unique<HeroSelection>(); });
  registry.add_layer("game_start_flow", [] { return std::make_unique<GameStartFlow>(); });
}
