#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace grindle::testing_x11 {
namespace {

int spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
  env_store.insert(env_store.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("x11 tests: cannot start '" + args[0] + "' (install it: scripts/install-deps.sh)");
  return pid;
}

void stop(int pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    grindle::clock::sleep(0.01s);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool wm_running(const std::string& display) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  bool ok = false;
  if (check != None) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) ==
            Success &&
        data && n == 1)
      ok = true;
    if (data) XFree(data);
  }
  XCloseDisplay(d);
  return ok;
}

// The window manager is ready once it manages a new window (lists it in _NET_CLIENT_LIST).
// Windows mapped while it is still starting may be missed, so each try uses a fresh probe.
bool probe_managed(::Display* d, double seconds) {
  const Window root = DefaultRootWindow(d);
  const Window probe = XCreateSimpleWindow(d, root, 0, 0, 64, 64, 0, 0, 0);
  XStoreName(d, probe, "grindle-probe");
  XMapWindow(d, probe);
  XSync(d, False);
  const Atom list = XInternAtom(d, "_NET_CLIENT_LIST", False);
  const bool managed = eventually(
      [&] {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(d, root, list, 0, 1024, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
            data) {
          const auto* ws = reinterpret_cast<const unsigned long*>(data);
          for (unsigned long i = 0; i < n; ++i) found = found || ws[i] == probe;
        }
        if (data) XFree(data);
        return found;
      },
      seconds);
  XDestroyWindow(d, probe);
  XSync(d, False);
  return managed;
}

bool wm_manages_windows(const std::string& display) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  bool ok = false;
  for (int i = 0; i < 30 && !ok; ++i) ok = probe_managed(d, 0.5);
  XCloseDisplay(d);
  return ok;
}

}  // namespace

bool has_state_above(const std::string& display, unsigned long long w) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Atom state = XInternAtom(d, "_NET_WM_STATE", False), above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d, static_cast<Window>(w), state, 0, 64, False, XA_ATOM, &type, &format, &n, &after, &data) ==
          Success &&
      data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < n; ++i) found = found || atoms[i] == above;
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return found;
}

XServer::XServer() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("x11 tests: pipe failed");
  // Xvfb chooses a free display number itself and writes it to the pipe.
  xvfb_pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                     "-noreset"});
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (::poll(&p, 1, 15000) > 0) {
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    stop(xvfb_pid_);
    throw std::runtime_error("x11 tests: Xvfb did not start (is the package xvfb installed?)");
  }
  display_ = ":" + number;
  wm_pid_ = spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display_});
  if (!eventually([&] { return wm_running(display_); }, 15.0) || !wm_manages_windows(display_)) {
    stop(wm_pid_);
    stop(xvfb_pid_);
    throw std::runtime_error("x11 tests: openbox did not start on " + display_);
  }
  setenv("DISPLAY", display_.c_str(), 1);
}

XServer::~XServer() {
  stop(wm_pid_);
  stop(xvfb_pid_);
}

}  // namespace grindle::testing_x11
