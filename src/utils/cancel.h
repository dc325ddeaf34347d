#pragma once
// Cooperative cancellation of worker threads.
//
// A thread started as a CancellableThread runs with the std::stop_token of its std::jthread.
// kill_thread() (or destroying the thread object) asks it to stop; every cancellation point
// (clock::sleep, wait, each input call, each capture) calls check_cancelled(), which throws
// ThreadCancelled. ThreadCancelled does not derive from std::exception, so
// `catch (const std::exception&)` never swallows it; the thread's entry catches it and ends quietly.
#include <stop_token>

namespace grindle::threads {

struct ThreadCancelled {};

// The calling thread's stop token; one that can never be stopped for threads that are not
// cancellable (main, hooks).
[[nodiscard]] std::stop_token current_stop_token();
void set_current_stop_token(std::stop_token token);

// True when a stop was requested for the calling thread.
[[nodiscard]] bool stop_requested();
// Throws ThreadCancelled when a stop was requested for the calling thread.
void check_cancelled();

}  // namespace grindle::threads
