#pragma once
// Worker threads that can be stopped at their next cancellation point.
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "utils/cancel.h"

namespace grindle::threads {

class CancellableThread {
 public:
  CancellableThread() = default;
  // Starts `body` on a new thread. The thread ends quietly when it is stopped; any other
  // exception escaping `body` is logged at error level.
  explicit CancellableThread(std::function<void()> body, std::string name = "worker");
  // Asks the thread to stop, then joins it (a thread destroying its own object detaches instead).
  ~CancellableThread();
  CancellableThread(CancellableThread&&) noexcept;
  // Stops and joins the thread this object held before taking over the other one.
  CancellableThread& operator=(CancellableThread&&) noexcept;

  [[nodiscard]] bool started() const;  // a thread was started through this object
  [[nodiscard]] bool joinable() const;
  [[nodiscard]] bool is_alive() const;  // started and not yet ended
  void join();                          // blocks in the clock (virtual time can pass meanwhile)
  void request_stop();                  // what kill_thread() does
  [[nodiscard]] bool stop_requested() const;
  [[nodiscard]] const std::string& name() const;
  [[nodiscard]] std::thread::id id() const;

 private:
  struct Shared;
  void stop_and_join();
  std::shared_ptr<Shared> shared_;
  std::jthread thread_;
};

// Requests that `thread` stops at its next cancellation point. Killing an ended (or already
// killed) thread does nothing. When the request cannot be delivered to exactly one thread
// (no thread was ever started here), logs "Exception raise failure" at error level.
void kill_thread(CancellableThread& thread);

}  // namespace grindle::threads
