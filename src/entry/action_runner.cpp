#include "entry/action_runner.h"

#include <exception>

#include "utils/logger.h"

namespace grindle::entry {

void ActionRunner::post(std::function<void()> action, std::string name) {
  std::unique_lock lock(mutex_);
  queue_.push_back(Item{std::move(action), std::move(name)});
  if (busy_) {
    changed_.notify_all();
    return;
  }
  // The worker lives only while there is work, so no idle thread outlives its actions. An ended
  // worker is joined before the next one starts.
  busy_ = true;
  threads::CancellableThread previous = std::move(worker_);
  lock.unlock();
  previous.join();
  lock.lock();
  worker_ = threads::CancellableThread([this] { drain(); }, "hotkey actions");
}

void ActionRunner::drain() {
  for (;;) {
    Item item;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) {
        busy_ = false;
        changed_.notify_all();
        return;
      }
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      if (item.action) item.action();
    } catch (const std::exception& e) {
      // The next key press must still work: log and go on with the queue.
      logger::error("Hotkey action '" + item.name + "' failed: " + e.what());
    }
  }
}

bool ActionRunner::wait_idle(clock::Duration timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !busy_ && queue_.empty(); });
}

ActionRunner& hotkey_actions() {
  static ActionRunner runner;
  return runner;
}

}  // namespace grindle::entry
