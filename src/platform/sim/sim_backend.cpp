#include "platform/sim/sim_backend.h"

#include "platform/keys.h"
#include "sim/core/game.h"
#include "sim/process_game.h"

namespace grindle::platform::simbackend {
namespace {

class SimDisplay : public Display {
 public:
  explicit SimDisplay(sim::Desktop& d) : d_(d) {}
  Rect virtual_desktop() override { return d_.bounds(); }
  std::vector<Monitor> monitors() override { return {Monitor{d_.bounds(), true}}; }
  bool capture(const Rect& rect, ImageBGRA& out) override { return d_.capture(rect, out); }

 private:
  sim::Desktop& d_;
};

class SimKeyboard : public Keyboard {
 public:
  explicit SimKeyboard(sim::Desktop& d) : d_(d) {}
  bool press(const std::string& keys) override {
    auto r = keys::parse(keys);
    if (!r.ok() || r.keys.empty()) return false;
    for (const auto& k : r.keys) d_.key(k, true);
    return true;
  }
  bool release(const std::string& keys) override {
    auto r = keys::parse(keys);
    if (!r.ok() || r.keys.empty()) return false;
    for (auto it = r.keys.rbegin(); it != r.keys.rend(); ++it) d_.key(*it, false);
    return true;
  }
  bool send(const std::string& keys) override { return press(keys) && release(keys); }
  bool write(const std::string& text) override {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (auto s = keys::stroke_for(c)) {
        if (s->shift) d_.key("shift", true);
        d_.key(s->key, true);
        d_.key(s->key, false);
        if (s->shift) d_.key("shift", false);
        continue;
      }
      // A character without a key (UTF-8 sequence or control): delivered as text.
      std::size_t len = 1;
      const auto u = static_cast<unsigned char>(c);
      if (u >= 0xF0) len = 4;
      else if (u >= 0xE0) len = 3;
      else if (u >= 0xC0) len = 2;
      d_.text(text.substr(i, len));
      i += len - 1;
    }
    return true;
  }
  std::optional<HotkeyId> add_hotkey(const std::string& keys, std::function<void()> callback) override {
    return d_.add_hotkey(keys, std::move(callback));
  }
  void remove_hotkey(HotkeyId id) override { d_.remove_hotkey(id); }

 private:
  sim::Desktop& d_;
};

class SimMouse : public Mouse {
 public:
  explicit SimMouse(sim::Desktop& d) : d_(d) {}
  Point position() override { return d_.cursor(); }
  void move_to(Point p) override { d_.move_cursor(p); }
  void press(Button b) override { d_.button(b, true); }
  void release(Button b) override { d_.button(b, false); }
  void wheel(int notches) override { d_.wheel(notches); }

 private:
  sim::Desktop& d_;
};

class SimWindows : public Windows {
 public:
  explicit SimWindows(sim::Desktop& d) : d_(d) {}
  std::vector<WindowInfo> list() override { return d_.list_windows(); }
  bool set_topmost(WindowHandle w, bool topmost) override { return d_.set_topmost(w, topmost); }

 private:
  sim::Desktop& d_;
};

class SimProcesses : public Processes {
 public:
  explicit SimProcesses(sim::Desktop& d) : d_(d) {}
  std::vector<ProcessInfo> list() override { return d_.processes(); }
  bool exists(const std::string& image_name) override { return d_.process_exists(image_name); }
  int terminate(const std::string& image_name) override { return d_.terminate(image_name); }
  bool terminate_pid(std::uint32_t pid) override { return d_.terminate_pid(pid); }
  bool start(const std::string& executable, const std::vector<std::string>& arguments,
             const std::string& working_directory) override {
    return d_.start(executable, arguments, working_directory);
  }
  bool shutdown() override { return d_.shutdown(); }

 private:
  sim::Desktop& d_;
};

}  // namespace

class SimBackend : public Backend {
 public:
  explicit SimBackend(std::shared_ptr<sim::Desktop> d)
      : desktop_(std::move(d)), display_(*desktop_), keyboard_(*desktop_), mouse_(*desktop_),
        windows_(*desktop_), processes_(*desktop_) {}
  const char* name() const override { return "sim"; }
  Display& display() override { return display_; }
  Keyboard& keyboard() override { return keyboard_; }
  Mouse& mouse() override { return mouse_; }
  Windows& windows() override { return windows_; }
  Processes& processes() override { return processes_; }
  std::shared_ptr<sim::Desktop> desktop() const { return desktop_; }

 private:
  std::shared_ptr<sim::Desktop> desktop_;
  SimDisplay display_;
  SimKeyboard keyboard_;
  SimMouse mouse_;
  SimWindows windows_;
  SimProcesses processes_;
};

std::unique_ptr<Backend> make_backend(std::shared_ptr<sim::Desktop> desktop) {
  return std::make_unique<SimBackend>(std::move(desktop));
}

std::shared_ptr<sim::Desktop> desktop_of(Backend& backend) {
  if (auto* s = dynamic_cast<SimBackend*>(&backend)) return s->desktop();
  return nullptr;
}

std::unique_ptr<Backend> make_default_backend() {
  auto desktop = std::make_shared<sim::Desktop>();
  sim::GameOptions options;
  sim::register_game_process(*desktop, options);  // start-up screen and intro (sim/process_game.h)
  sim::start_game(*desktop, options);
  return make_backend(desktop);
}

}  // namespace grindle::platform::simbackend
