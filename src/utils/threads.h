#pragma once
// Worker threads that can be stopped at their next cancellation point.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "utils/cancel.h"

namespace grindle::threads {

class CancellableThread {
 public:
  CancellableThread() = default;
  // Starts `body` on a new thread. The thread ends quietly when it is killed; any other
  // exception escaping `body` is logged at error level.
  explicit CancellableThread(std::function<void()> body, std::string name = "worker");
  ~CancellableThread();  // joins (the owner must have stopped or killed the thread first)
  CancellableThread(CancellableThread&&) noexcept;
  CancellableThread& operator=(CancellableThread&&) noexcept;

  bool started() const;    // a thread was started through this object
  bool joinable() const;
  bool is_alive() const;  // started and not yet ended
  void join();            // blocks in the clock (virtual time can pass meanwhile)
  void request_stop();    // what kill_thread() does
  bool stop_requested() const;
  const std::string& name() const;
  std::thread::id id() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

// Requests that `thread` stops at its next cancellation point. Killing an ended (or already
// killed) thread does nothing. When the request cannot be delivered to exactly one thread
// (no thread was ever started here), logs "Exception raise failure" at error level.
void kill_thread(CancellableThread& thread);

}  // namespace grindle::threads
