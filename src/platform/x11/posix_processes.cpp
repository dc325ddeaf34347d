// Processes through /proc, signals and posix_spawn (an argument vector, never a shell).
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "platform/x11/x11_internal.h"
#include "utils/text.h"

extern char** environ;

namespace grindle::platform::x11 {
namespace {

// A Windows program (a PE file starts with "MZ"); it runs through Wine here.
bool is_windows_program(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  char magic[2] = {0, 0};
  f.read(magic, 2);
  return f.gcount() == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

bool is_zombie(std::uint32_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

class PosixProcesses : public platform::Processes {
 public:
  std::vector<ProcessInfo> list() override {
    std::vector<ProcessInfo> out;
    DIR* d = opendir("/proc");
    if (!d) return out;
    while (dirent* e = readdir(d)) {
      char* end = nullptr;
      const unsigned long pid = std::strtoul(e->d_name, &end, 10);
      if (!end || *end || pid == 0) continue;
      const auto p = static_cast<std::uint32_t>(pid);
      if (is_zombie(p)) continue;
      std::string name = process_image_name(p);
      if (!name.empty()) out.push_back({p, std::move(name)});
    }
    closedir(d);
    return out;
  }

  bool exists(const std::string& image_name) override {
    const std::string want = text::to_lower(image_name);
    for (const auto& p : list())
      if (text::to_lower(p.image_name) == want) return true;
    return false;
  }

  int terminate(const std::string& image_name) override {
    const std::string want = text::to_lower(image_name);
    const auto self = static_cast<std::uint32_t>(getpid());
    int n = 0;
    for (const auto& p : list()) {
      if (p.pid == self || text::to_lower(p.image_name) != want) continue;
      if (kill(static_cast<pid_t>(p.pid), SIGKILL) == 0) ++n;
    }
    return n;
  }

  bool terminate_pid(std::uint32_t pid) override {
    if (pid == 0 || pid == static_cast<std::uint32_t>(getpid())) return false;
    return kill(static_cast<pid_t>(pid), SIGKILL) == 0;
  }

  bool start(const std::string& executable, const std::vector<std::string>& arguments,
             const std::string& working_directory) override {
    std::vector<std::string> argv;
    if (is_windows_program(executable)) argv.push_back("wine");
    argv.push_back(executable);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return spawn(argv, working_directory);
  }

  bool shutdown() override { return spawn({"shutdown", "-h", "now"}, {}); }

 private:
  static bool spawn(const std::vector<std::string>& args, const std::string& cwd) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      log(LogLevel::error, "could not start '" + args.front() + "'");
      return false;
    }
    // Reap the child when it ends, so it never lingers as a zombie.
    std::thread([pid] {
      int status = 0;
      waitpid(pid, &status, 0);
    }).detach();
    return true;
  }
};

}  // namespace

std::string process_image_name(std::uint32_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  std::ifstream f(base + "/cmdline", std::ios::binary);
  std::string argv0;
  std::getline(f, argv0, '\0');
  if (!argv0.empty()) {
    const auto slash = argv0.find_last_of("/\\");
    return slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
  }
  std::ifstream c(base + "/comm");
  std::string comm;
  std::getline(c, comm);
  return comm;
}

std::unique_ptr<platform::Processes> make_processes() { return std::make_unique<PosixProcesses>(); }

}  // namespace grindle::platform::x11
