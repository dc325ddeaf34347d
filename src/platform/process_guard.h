#pragma once
// Process-wide guards of the program: one running copy per working folder, and a stop request
// from outside (Ctrl+C, a termination signal, the console window closing) delivered to the program
// as a call on a thread of its own, where it may log, release input and end the process.
#include <functional>
#include <memory>
#include <string>

namespace grindle::platform {

// Held while the object lives; released by the operating system when the process ends.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
};

struct LockResult {
  std::unique_ptr<InstanceLock> lock;  // set when this process holds the lock
  bool held_elsewhere = false;         // another process holds it
  std::string owner;                   // what the holder wrote into the file (its process id)
  std::string error;                   // why the lock file could not be used (lock and held_elsewhere unset)
};

// Takes an exclusive lock on `path` (created when missing) and writes this process's id into it.
LockResult lock_instance(const std::string& path);

// From the first call on, SIGINT and SIGTERM (Windows: Ctrl+C, Ctrl+Break, closing the console)
// no longer end the process by themselves: `handler` runs with the signal number on a thread of
// its own. Call it before any other thread starts, so that every thread inherits the signal mask.
void on_stop_request(std::function<void(int signal_number)> handler);
// "SIGINT", "SIGTERM", ...
std::string signal_name(int signal_number);

// A fault the program cannot go on from (the X server connection lost). The handler (set by the
// program) must end the process without joining the thread it is called on; without one the
// message goes to the standard error stream and the process ends with code 1.
void set_fatal_handler(std::function<void(const std::string& message)> handler);
[[noreturn]] void fatal(const std::string& message);

}  // namespace grindle::platform
