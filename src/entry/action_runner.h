#pragma once
// The hotkey actions run one after another on a worker thread of their own, not on the thread that
// receives the hotkeys: a game start takes tens of seconds, and the exit key must still act at
// once while it runs. Actions queued while one runs wait for it, in the order of their keys.
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "utils/clock.h"
#include "utils/threads.h"

namespace grindle::entry {

class ActionRunner {
 public:
  ActionRunner() = default;
  ActionRunner(const ActionRunner&) = delete;
  ActionRunner& operator=(const ActionRunner&) = delete;
  // Stops a running action at its next wait and ends the worker (the worker's thread object does).
  ~ActionRunner() = default;

  // Queues `action` and returns at once. `name` is used in the error line should it throw.
  void post(std::function<void()> action, std::string name);
  // Waits up to `timeout` of clock time until nothing is queued or running; true when idle.
  [[nodiscard]] bool wait_idle(clock::Duration timeout);

 private:
  struct Item {
    std::function<void()> action;
    std::string name;
  };
  void drain();

  std::mutex mutex_;
  clock::Condition changed_;
  std::deque<Item> queue_;
  bool busy_ = false;  // the worker is alive and draining the queue
  threads::CancellableThread worker_;
};

// The runner the registered hotkeys post to.
ActionRunner& hotkey_actions();

}  // namespace grindle::entry
