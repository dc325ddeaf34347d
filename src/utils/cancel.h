#pragma once
// Cooperative cancellation of worker threads.
//
// A thread started as a CancellableThread owns a StopState. kill_thread() raises its flag;
// every cancellation point (clock::sleep, wait, each input call, each capture) calls
// check_cancelled(), which throws ThreadCancelled. ThreadCancelled does not derive from
// std::exception, so `catch (const std::exception&)` never swallows it; the thread's entry
// catches it and ends quietly.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace grindle::threads {

struct ThreadCancelled {};

struct StopState {
  std::atomic<bool> requested{false};
  std::mutex mutex;
  std::condition_variable cv;  // sleeping threads wait on this so a stop request wakes them at once
};

// The calling thread's stop state; null for threads that are not cancellable (main, hooks).
std::shared_ptr<StopState> current_stop_state();
void set_current_stop_state(std::shared_ptr<StopState> state);

// True when a stop was requested for the calling thread.
bool stop_requested();
// Throws ThreadCancelled when a stop was requested for the calling thread.
void check_cancelled();

}  // namespace grindle::threads
