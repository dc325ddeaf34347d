#include "fake_backend.h"

#include <algorithm>
#include <cctype>

namespace grindle::test {
namespace {

bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

class NoDisplay : public platform::Display {
 public:
  platform::Rect virtual_desktop() override { return {0, 0, 1920, 1080}; }
  std::vector<platform::Monitor> monitors() override { return {{{0, 0, 1920, 1080}, true}}; }
  bool capture(const platform::Rect&, platform::ImageBGRA&) override { return false; }
};

class RecordingKeyboard : public platform::Keyboard {
 public:
  explicit RecordingKeyboard(FakeLog& log) : log_(log) {}
  bool press(const std::string& k) override {
    log_.add("press " + k);
    return true;
  }
  bool release(const std::string& k) override {
    log_.add("release " + k);
    return true;
  }
  bool send(const std::string& k) override {
    log_.add("key " + k);
    return true;
  }
  bool write(const std::string& t) override {
    log_.add("write " + t);
    return true;
  }
  std::optional<platform::HotkeyId> add_hotkey(const std::string&, std::function<void()>) override { return std::nullopt; }
  void remove_hotkey(platform::HotkeyId) override {}

 private:
  FakeLog& log_;
};

class NoMouse : public platform::Mouse {
 public:
  platform::Point position() override { return {}; }
  void move_to(platform::Point) override {}
  void press(platform::Button) override {}
  void release(platform::Button) override {}
  void wheel(int) override {}
};

class GameWindows : public platform::Windows {
 public:
  explicit GameWindows(FakeProcesses& processes) : processes_(processes) {}
  std::vector<platform::WindowInfo> list() override { return processes_.windows(); }
  bool set_topmost(platform::WindowHandle, bool) override { return false; }

 private:
  FakeProcesses& processes_;
};

}  // namespace

std::vector<platform::ProcessInfo> FakeProcesses::list() {
  std::lock_guard lk(m_);
  return procs_;
}

bool FakeProcesses::exists(const std::string& image_name) {
  std::lock_guard lk(m_);
  return std::any_of(procs_.begin(), procs_.end(), [&](const auto& p) { return same_name(p.image_name, image_name); });
}

int FakeProcesses::terminate(const std::string& image_name) {
  log_.add("terminate " + image_name);
  if (stubborn) return 0;
  std::lock_guard lk(m_);
  const auto before = procs_.size();
  std::erase_if(procs_, [&](const auto& p) { return same_name(p.image_name, image_name); });
  return static_cast<int>(before - procs_.size());
}

bool FakeProcesses::start(const std::string& executable, const std::vector<std::string>& arguments,
                          const std::string& working_directory) {
  log_.add("start " + executable);
  last_executable = executable;
  last_arguments = arguments;
  last_working_directory = working_directory;
  if (on_start) return on_start(*this);
  add("D2R.exe");
  return true;
}

bool FakeProcesses::terminate_pid(std::uint32_t pid) {
  std::lock_guard lk(m_);
  const auto it = std::find_if(procs_.begin(), procs_.end(), [&](const auto& p) { return p.pid == pid; });
  if (it == procs_.end()) return false;
  log_.add("terminate " + it->image_name);
  if (stubborn) return false;
  procs_.erase(it);
  std::erase(windowed_, pid);
  return true;
}

std::uint32_t FakeProcesses::add(const std::string& image_name, bool window) {
  std::lock_guard lk(m_);
  const std::uint32_t pid = next_pid_++;
  procs_.push_back({pid, image_name});
  if (window && same_name(image_name, "D2R.exe")) windowed_.push_back(pid);
  return pid;
}

std::vector<platform::WindowInfo> FakeProcesses::windows() {
  std::lock_guard lk(m_);
  std::vector<platform::WindowInfo> out;
  for (auto pid : windowed_) out.push_back({pid, "Diablo II: Resurrected", pid, "D2R.exe", {0, 0, 1280, 720}});
  return out;
}

FakeBackend::FakeBackend()
    : display_(std::make_unique<NoDisplay>()),
      keyboard_(std::make_unique<RecordingKeyboard>(log)),
      mouse_(std::make_unique<NoMouse>()),
      processes_(std::make_unique<FakeProcesses>(log)) {
  windows_ = std::make_unique<GameWindows>(*processes_);
}

}  // namespace grindle::test
