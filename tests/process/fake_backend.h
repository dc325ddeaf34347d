#pragma once
// A test double of the platform layer for process control: a process table, a recorded key
// sender, and hooks for what starting a program does.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace grindle::test {

struct FakeLog {
  std::mutex m;
  std::vector<std::string> events;  // "terminate D2R.exe", "start /games/d2r/D2R.exe", "key space"
  void add(std::string e) {
    std::lock_guard lk(m);
    events.push_back(std::move(e));
  }
  std::vector<std::string> snapshot() {
    std::lock_guard lk(m);
    return events;
  }
  int count(const std::string& e) {
    std::lock_guard lk(m);
    int n = 0;
    for (const auto& x : events) n += x == e;
    return n;
  }
};

class FakeProcesses : public platform::Processes {
 public:
  explicit FakeProcesses(FakeLog& log) : log_(log) {}
  std::vector<platform::ProcessInfo> list() override;
  bool exists(const std::string& image_name) override;
  int terminate(const std::string& image_name) override;
  bool terminate_pid(std::uint32_t pid) override;
  bool start(const std::string& executable, const std::vector<std::string>& arguments,
             const std::string& working_directory) override;
  bool shutdown() override { return false; }

  // A process; a "D2R.exe" with `window` shows the game window (as the game does).
  std::uint32_t add(const std::string& image_name, bool window = true);
  std::vector<platform::WindowInfo> windows();
  bool stubborn = false;  // terminate() ends nothing
  // What start() does (default: adds a "D2R.exe" process and succeeds).
  std::function<bool(FakeProcesses&)> on_start;
  std::string last_executable, last_working_directory;
  std::vector<std::string> last_arguments;

 private:
  FakeLog& log_;
  std::mutex m_;
  std::vector<platform::ProcessInfo> procs_;
  std::vector<std::uint32_t> windowed_;
  std::uint32_t next_pid_ = 100;
};

class FakeBackend : public platform::Backend {
 public:
  FakeBackend();
  const char* name() const override { return "fake"; }
  platform::Display& display() override { return *display_; }
  platform::Keyboard& keyboard() override { return *keyboard_; }
  platform::Mouse& mouse() override { return *mouse_; }
  platform::Windows& windows() override { return *windows_; }
  platform::Processes& processes() override { return *processes_; }
  FakeProcesses& fake_processes() { return *processes_; }
  FakeLog log;

 private:
  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<platform::Keyboard> keyboard_;
  std::unique_ptr<platform::Mouse> mouse_;
  std::unique_ptr<platform::Windows> windows_;
  std::unique_ptr<FakeProcesses> processes_;
};

}  // namespace grindle::test
