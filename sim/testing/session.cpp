#include "sim/testing/session.h"

#include <stdexcept>

#include "input/custom_mouse.h"
#include "platform/sim/sim_backend.h"
#include "screen/screen.h"
#include "utils/paths.h"
#include "utils/random.h"

namespace grindle::sim::testing {

Session::Session(SessionOptions options) : options_(std::move(options)) {
  ServicesOptions so;
  so.base_folder = options_.base_folder.empty() ? paths::base_folder() : options_.base_folder;
  so.screen_settings = screen::Settings{};  // the game's defaults, without reading config/
  so.virtual_clock = options_.virtual_clock;
  services_ = std::make_unique<Services>(std::move(so));
  random::set_seed(options_.seed);
  desktop_ = std::make_shared<Desktop>(options_.desktop);
  desktop_->record_frames(options_.record_frames);
  GameOptions go;
  go.seed = options_.seed;
  go.realism = options_.realism;
  go.start_screen = options_.screen;
  register_game_program(*desktop_, go, options_.window_origin);
  if (options_.start_game) running_ = sim::start_game(*desktop_, go, options_.window_origin);
  services_->set_backend(platform::simbackend::make_backend(desktop_));
  if (options_.detect_window && options_.start_game) services_->screen().detect_window_once();
  if (!options_.click_guard) custom_mouse::set_click_guard(std::nullopt);
}

Session::~Session() {
  custom_mouse::set_click_guard(custom_mouse::inventory_click_guard());
  // The services end window detection, then drop the back end (and with it the desktop it
  // shows); the clock's virtual session goes last.
  running_ = RunningGame{};
  desktop_.reset();
  services_.reset();
}

bool Session::has_game() const {
  if (!running_.game) return false;
  return desktop_->window(running_.window).has_value();
}

Game& Session::game() {
  if (!has_game()) {
    // The game may have been started through the desktop (D2R.exe): find its window's content.
    if (auto w = desktop_->find_window("Diablo II: Resurrected")) {
      if (auto g = std::dynamic_pointer_cast<Game>(w->content)) {
        running_.game = g;
        running_.window = w->handle;
        running_.pid = w->pid;
        return *g;
      }
    }
    throw std::logic_error("the simulated game is not running");
  }
  return *running_.game;
}

Game& Session::start_game() {
  if (!has_game()) desktop_->start("D2R.exe", {}, {});
  return game();
}

void Session::move_window(platform::Point origin) { desktop_->move_window(game().window(), origin); }

void Session::advance(clock::Duration d) { clock::sleep(d); }

std::vector<InputEvent> Session::events_of(InputEvent::Kind kind) const {
  std::vector<InputEvent> out;
  for (const InputEvent& e : desktop_->events())
    if (e.kind == kind) out.push_back(e);
  return out;
}

bool Session::saw_key_down(const std::string& key) const {
  for (const InputEvent& e : desktop_->events())
    if (e.kind == InputEvent::Kind::key_down && e.key == key) return true;
  return false;
}

bool Session::fire_hotkey(const std::string& combination, bool wait) {
  if (!desktop_->fire_hotkey(combination)) return false;
  if (wait) desktop_->wait_hotkeys_idle();
  return true;
}

platform::Point Session::client_origin() const {
  if (running_.game) {
    if (auto w = desktop_->window(running_.window)) return {w->client.x, w->client.y};
  }
  return options_.window_origin;
}

}  // namespace grindle::sim::testing
