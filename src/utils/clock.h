#pragma once
// The program's only source of time. Nothing else reads a clock or sleeps.
//
// Real mode: now() is monotonic time since start multiplied by time_scale(); sleep(d) sleeps
// d / time_scale() of real time. Raising the scale makes the simulated game, every timeout,
// cooldown and cache age run faster together.
//
// Virtual mode (tests): time stands still while any participating thread runs, and jumps to
// the earliest pending wake-up only when every participating thread is blocked in the clock
// (sleep, Condition waits, joins of CancellableThreads). A run is then deterministic for a
// seed however fast or busy the machine is.
//
// Times are std::chrono values: durations in (fractional) seconds, points of clock::Clock.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>

// Durations are written as literals (2s, 1.5s, 40ms) throughout the program.
namespace grindle {
using namespace std::chrono_literals;
}

namespace grindle::clock {

// Clock time as fractional seconds; every std::chrono duration converts to it.
using Duration = std::chrono::duration<double>;

// The program's clock as a std::chrono clock (monotonic; scaled or virtual as described above).
struct Clock {
  using rep = double;
  using period = std::ratio<1>;
  using duration = Duration;
  using time_point = std::chrono::time_point<Clock, Duration>;
  static constexpr bool is_steady = true;
  static time_point now();
};
using TimePoint = Clock::time_point;

// A duration from a number of seconds (settings and the game's rules give plain numbers).
constexpr Duration seconds(double s) { return Duration(s); }

[[nodiscard]] TimePoint now();
// Seconds since the clock's origin, for formulas of the game's rules and the simulated world.
[[nodiscard]] constexpr double to_seconds(TimePoint t) { return t.time_since_epoch().count(); }
// The calendar time (in virtual or scaled mode: the start wall time plus the clock's time).
[[nodiscard]] std::chrono::system_clock::time_point wall_now();
// Sleep; a cancellation point (throws threads::ThreadCancelled when this thread is stopped).
void sleep(Duration d);

void set_time_scale(double scale);  // > 0; 1 for real play
[[nodiscard]] double time_scale();
[[nodiscard]] bool is_virtual();

// Turns on virtual mode for its lifetime and makes the calling thread a participant.
// Only one session at a time; tests create one in their fixture.
class VirtualSession {
 public:
  explicit VirtualSession(Duration start = Duration::zero());
  ~VirtualSession();
  VirtualSession(const VirtualSession&) = delete;
  VirtualSession& operator=(const VirtualSession&) = delete;
};

// A condition variable whose waits go through the clock: timeouts are clock time, waits are
// cancellation points, and in virtual mode a waiting thread counts as blocked. Notifiers change
// the awaited state under the caller's mutex, as with std::condition_variable.
class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Waits until pred() holds or `timeout` of clock time passed. Returns pred().
  template <class Pred>
  bool wait_for(std::unique_lock<std::mutex>& lock, Duration timeout, Pred pred) {
    const TimePoint deadline = now() + timeout;
    while (!pred()) {
      if (deadline <= now()) return pred();
      block(lock, deadline);
    }
    return true;
  }
  // Waits until pred() holds (no timeout).
  template <class Pred>
  void wait(std::unique_lock<std::mutex>& lock, Pred pred) {
    while (!pred()) block(lock, TimePoint::max());
  }
  void notify_all();

 private:
  // One wake-up: returns after a notify or the deadline, or throws on cancellation.
  void block(std::unique_lock<std::mutex>& lock, TimePoint deadline);
  std::condition_variable_any cv_;
  std::atomic<std::uint64_t> generation_{0};  // counts notifications
};

namespace detail {
// Bookkeeping used by CancellableThread: participants of virtual time and joins.
void participant_enter();          // called by the parent before a participating thread starts
void participant_started();        // called on the new thread
void participant_leave(const void* join_key);  // called when a participating thread ends
void join_wait(const void* join_key);         // blocks a joiner until participant_leave(join_key)
void forget(const void* join_key);            // drops the record of an ended thread
void wake_thread(const std::stop_token& stop);  // a stop request: wake that thread's clock waits
}  // namespace detail

}  // namespace grindle::clock
