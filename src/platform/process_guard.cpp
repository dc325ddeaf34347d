#include "platform/process_guard.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace grindle::platform {
namespace {

std::mutex g_mutex;
std::function<void(const std::string&)> g_fatal;
std::function<void(int)> g_stop;

#ifdef _WIN32
class WinLock : public InstanceLock {
 public:
  explicit WinLock(HANDLE h) : h_(h) {}
  ~WinLock() override { CloseHandle(h_); }

 private:
  HANDLE h_;
};

BOOL WINAPI console_handler(DWORD type) {
  int number = 0;
  switch (type) {
    case CTRL_C_EVENT: number = 2; break;       // as SIGINT
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: number = 15; break;  // as SIGTERM
    default: return FALSE;
  }
  std::function<void(int)> handler;
  {
    std::lock_guard lk(g_mutex);
    handler = g_stop;
  }
  if (!handler) return FALSE;
  handler(number);  // ends the process
  return TRUE;
}
#else
class FileLock : public InstanceLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  ~FileLock() override { close(fd_); }

 private:
  int fd_;
};
#endif

}  // namespace

LockResult lock_instance(const std::string& path) {
  LockResult r;
#ifdef _WIN32
  const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
  // No sharing: a second open fails while this handle lives.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION) {
      r.held_elsewhere = true;
    } else {
      r.error = "cannot open the file (error " + std::to_string(e) + ")";
    }
    return r;
  }
  const std::string id = std::to_string(GetCurrentProcessId()) + "\n";
  DWORD written = 0;
  SetEndOfFile(h);
  WriteFile(h, id.data(), static_cast<DWORD>(id.size()), &written, nullptr);
  r.lock = std::make_unique<WinLock>(h);
#else
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    r.error = std::strerror(errno);
    return r;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      r.held_elsewhere = true;
      char buf[32] = {};
      const ssize_t got = pread(fd, buf, sizeof buf - 1, 0);
      if (got > 0) {
        r.owner.assign(buf, static_cast<std::size_t>(got));
        while (!r.owner.empty() && (r.owner.back() == '\n' || r.owner.back() == '\r')) r.owner.pop_back();
      }
    } else {
      r.error = std::strerror(errno);
    }
    close(fd);
    return r;
  }
  const std::string id = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) {
    const ssize_t ignored = pwrite(fd, id.data(), id.size(), 0);
    (void)ignored;
  }
  r.lock = std::make_unique<FileLock>(fd);
#endif
  return r;
}

void on_stop_request(std::function<void(int)> handler) {
  {
    std::lock_guard lk(g_mutex);
    const bool first = !g_stop;
    g_stop = std::move(handler);
    if (!first) return;
  }
#ifdef _WIN32
  SetConsoleCtrlHandler(console_handler, TRUE);
#else
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // The signals wait for this thread; a handler here may do anything a thread may (log, lock,
  // release keys), which an asynchronous signal handler may not.
  std::thread([set] {
    for (;;) {
      int number = 0;
      if (sigwait(&set, &number) != 0) continue;
      std::function<void(int)> h;
      {
        std::lock_guard lk(g_mutex);
        h = g_stop;
      }
      if (h) h(number);
    }
  }).detach();
#endif
}

std::string signal_name(int signal_number) {
  switch (signal_number) {
    case 2: return "SIGINT";
    case 15: return "SIGTERM";
    default: return "signal " + std::to_string(signal_number);
  }
}

void set_fatal_handler(std::function<void(const std::string&)> handler) {
  std::lock_guard lk(g_mutex);
  g_fatal = std::move(handler);
}

void fatal(const std::string& message) {
  std::function<void(const std::string&)> h;
  {
    std::lock_guard lk(g_mutex);
    h = g_fatal;
  }
  if (h) h(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace grindle::platform
