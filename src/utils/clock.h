#pragma once
// The program's only source of time. Nothing else reads a clock or sleeps.
//
// Real mode: now() is monotonic seconds since start multiplied by time_scale(); sleep(s)
// sleeps s / time_scale() real seconds. Raising the scale makes the simulated game, every
// timeout, cooldown and cache age run faster together.
//
// Virtual mode (tests): time stands still while any participating thread runs, and jumps to
// the earliest pending wake-up only when every participating thread is blocked in the clock
// (sleep, Condition waits, joins of CancellableThreads). A run is then deterministic for a
// seed however fast or busy the machine is.
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>

namespace grindle::clock {

// Monotonic seconds (scaled in real mode, virtual in virtual mode).
double now();
// Seconds since the Unix epoch (in virtual or scaled mode: the start wall time plus now()).
double wall_now();
// Sleep; a cancellation point (throws threads::ThreadCancelled when this thread is killed).
void sleep(double seconds);

void set_time_scale(double scale);  // > 0; 1 for real play
double time_scale();
bool is_virtual();

// Turns on virtual mode for its lifetime and makes the calling thread a participant.
// Only one session at a time; tests create one in their fixture.
class VirtualSession {
 public:
  explicit VirtualSession(double start_seconds = 0.0);
  ~VirtualSession();
  VirtualSession(const VirtualSession&) = delete;
  VirtualSession& operator=(const VirtualSession&) = delete;
};

// A condition variable whose waits go through the clock: timeouts are clock seconds, waits are
// cancellation points, and in virtual mode a waiting thread counts as blocked.
class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Waits until pred() holds or `seconds` of clock time passed. Returns pred().
  template <class Pred>
  bool wait_for(std::unique_lock<std::mutex>& lock, double seconds, Pred pred) {
    const double deadline = now() + seconds;
    while (!pred()) {
      const double left = deadline - now();
      if (left <= 0) return pred();
      block(lock, deadline);
    }
    return true;
  }
  // Waits until pred() holds (no timeout).
  template <class Pred>
  void wait(std::unique_lock<std::mutex>& lock, Pred pred) {
    while (!pred()) block(lock, std::numeric_limits<double>::infinity());
  }
  void notify_all();

 private:
  // One wake-up: returns after a notify, the deadline, or throws on cancellation.
  void block(std::unique_lock<std::mutex>& lock, double deadline);
  std::condition_variable cv_;
};

namespace detail {
// Bookkeeping used by CancellableThread: participants of virtual time and joins.
void participant_enter();          // called by the parent before a participating thread starts
void participant_started();        // called on the new thread
void participant_leave(const void* join_key);  // called when a participating thread ends
void join_wait(const void* join_key);         // blocks a joiner until participant_leave(join_key)
void forget(const void* join_key);            // drops the record of an ended thread
void wake_thread(const void* stop_state);     // a stop request: wake that thread's clock waits
}  // namespace detail

}  // namespace grindle::clock
