#include "sim/core/game.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/keys.h"
#include "utils/clock.h"

namespace grindle::sim {

void Registry::add_screen(const std::string& name, ScreenFactory make) { screens_[name] = std::move(make); }
void Registry::add_layer(const std::string& name, LayerFactory make) { layers_[name] = std::move(make); }
void Registry::offer_start_screen(const std::string& name, int priority) {
  if (priority > start_priority_) {
    start_ = name;
    start_priority_ = priority;
  }
}
std::string Registry::start_screen() const { return start_.empty() ? std::string("test_card") : start_; }

std::vector<std::string> Registry::screen_names() const {
  std::vector<std::string> n;
  for (const auto& [k, v] : screens_) n.push_back(k);
  return n;
}

namespace {
const Registry& builtin() {
  static const Registry r = [] {
    Registry reg;
    register_builtin_modules(reg);
    return reg;
  }();
  return r;
}
}  // namespace

Game::Game(GameOptions options) : Game(std::move(options), builtin()) {}

Game::Game(GameOptions options, const Registry& registry) : options_(std::move(options)), rng_(options_.seed) {
  factories_ = registry.screens();
  for (const auto& [name, make] : registry.layers()) layers_.push_back(make());
  std::stable_sort(layers_.begin(), layers_.end(), [](const auto& a, const auto& b) { return a->z() < b->z(); });
  state_.time = clock::to_seconds(clock::now());
  if (options_.start_screen.empty()) options_.start_screen = registry.start_screen();
  set_screen(options_.start_screen);
}

Game::~Game() = default;

void Game::set_realism(const Realism& r) {
  std::lock_guard lk(m_);
  options_.realism = r;
}

Realism Game::realism() const {
  std::lock_guard lk(m_);
  return options_.realism;
}

void Game::set_screen(const std::string& name) {
  std::lock_guard lk(m_);
  auto it = factories_.find(name);
  if (it == factories_.end()) throw std::invalid_argument("the simulated game has no screen '" + name + "'");
  if (screen_) retired_.push_back(std::move(screen_));
  screen_ = it->second();
  state_.screen = name;
  screen_->enter(*this);
}

std::string Game::screen_name() const {
  std::lock_guard lk(m_);
  return state_.screen;
}

std::vector<std::string> Game::screen_names() const {
  std::lock_guard lk(m_);
  std::vector<std::string> n;
  for (const auto& [k, v] : factories_) n.push_back(k);
  return n;
}

void Game::update() {
  std::lock_guard lk(m_);
  const double now = clock::to_seconds(clock::now());
  const double dt = now - state_.time;
  if (dt <= 0) return;
  state_.time = now;
  for (auto& l : layers_)
    if (l->active(*this)) l->update(*this, dt);
  if (screen_) screen_->update(*this, dt);
}

void Game::draw_locked(cv::Mat& frame) const {
  if (frame.rows != kGameHeight || frame.cols != kGameWidth || frame.type() != CV_8UC3)
    frame.create(kGameHeight, kGameWidth, CV_8UC3);
  sharp_areas_.clear();
  frame.setTo(cv::Scalar(0, 0, 0));
  if (screen_) screen_->draw(frame, *this);
  for (const auto& l : layers_)
    if (l->active(*this)) l->draw(frame, *this);
}

void Game::render(cv::Mat& frame) {
  std::lock_guard lk(m_);
  retired_.clear();
  update();
  draw_locked(frame);
  apply_realism(frame, options_.realism, options_.seed, state_.frames_drawn++, sharp_areas_);
}

void Game::keep_sharp(const cv::Rect& area) const {
  std::lock_guard lk(m_);
  const cv::Rect inside = area & cv::Rect(0, 0, kGameWidth, kGameHeight);
  if (!inside.empty()) sharp_areas_.push_back(inside);
}

cv::Mat Game::frame() {
  cv::Mat f;
  render(f);
  return f;
}

cv::Mat Game::clean_frame() {
  std::lock_guard lk(m_);
  update();
  cv::Mat f;
  draw_locked(f);
  return f;
}

void Game::attach(Desktop* desktop, platform::WindowHandle window) {
  std::lock_guard lk(m_);
  desktop_ = desktop;
  window_ = window;
}

void Game::on_input(const InputEvent& e, platform::Point client) {
  std::lock_guard lk(m_);
  retired_.clear();
  update();
  state_.cursor = client;
  state_.cursor_inside = client.x >= 0 && client.y >= 0 && client.x < kGameWidth && client.y < kGameHeight;
  switch (e.kind) {
    case InputEvent::Kind::key_down:
      state_.keys_down.insert(e.key);
      state_.last_key = e.key;
      break;
    case InputEvent::Kind::key_up: state_.keys_down.erase(e.key); break;
    case InputEvent::Kind::button_down: state_.buttons_down.insert(e.button); break;
    case InputEvent::Kind::button_up: state_.buttons_down.erase(e.button); break;
    default: break;
  }
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
    if ((*it)->active(*this) && (*it)->on_input(*this, e)) return;
  if (screen_) screen_->on_input(*this, e);
}

RunningGame start_game(Desktop& desktop, GameOptions options, platform::Point client_origin) {
  RunningGame rg;
  rg.game = std::make_shared<Game>(std::move(options));
  rg.pid = desktop.add_process("D2R.exe");
  SimWindow w;
  w.title = "Diablo II: Resurrected";
  w.pid = rg.pid;
  w.client = platform::Rect{client_origin.x, client_origin.y, kGameWidth, kGameHeight};
  w.content = rg.game;
  rg.window = desktop.add_window(w);
  rg.game->attach(&desktop, rg.window);
  return rg;
}

void register_game_program(Desktop& desktop, GameOptions options, platform::Point client_origin) {
  desktop.register_program("D2R.exe", [options = std::move(options), client_origin](Desktop& d, const StartRecord&) {
    if (!d.process_exists("D2R.exe")) start_game(d, options, client_origin);
    return true;
  });
}

}  // namespace grindle::sim
