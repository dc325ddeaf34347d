#include "utils/threads.h"

#include <atomic>
#include <exception>

#include "utils/logger.h"
#include "utils/clock.h"

namespace grindle::threads {

struct CancellableThread::Shared {
  std::shared_ptr<StopState> stop = std::make_shared<StopState>();
  std::atomic<bool> alive{true};
  std::string name;
};

CancellableThread::CancellableThread(std::function<void()> body, std::string name)
    : shared_(std::make_shared<Shared>()) {
  shared_->name = std::move(name);
  clock::detail::participant_enter();
  auto shared = shared_;
  thread_ = std::thread([shared, body = std::move(body)] {
    set_current_stop_state(shared->stop);
    clock::detail::participant_started();
    try {
      body();
    } catch (const ThreadCancelled&) {
      // stopped on request: end quietly
    } catch (const std::exception& e) {
      logger::error("Thread '" + shared->name + "' ended with an error: " + e.what());
    } catch (...) {
      logger::error("Thread '" + shared->name + "' ended with an unknown error");
    }
    shared->alive.store(false);
    clock::detail::participant_leave(shared.get());
    set_current_stop_state(nullptr);
  });
}

CancellableThread::~CancellableThread() {
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      join();
    }
  }
  if (shared_) clock::detail::forget(shared_.get());
}

CancellableThread::CancellableThread(CancellableThread&& o) noexcept
    : shared_(std::move(o.shared_)), thread_(std::move(o.thread_)) {}

CancellableThread& CancellableThread::operator=(CancellableThread&& o) noexcept {
  if (this != &o) {
    if (thread_.joinable()) join();
    shared_ = std::move(o.shared_);
    thread_ = std::move(o.thread_);
  }
  return *this;
}

bool CancellableThread::started() const { return shared_ != nullptr; }
bool CancellableThread::joinable() const { return thread_.joinable(); }
bool CancellableThread::is_alive() const { return shared_ && shared_->alive.load(); }

void CancellableThread::join() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) return;  // a thread cannot join itself
  clock::detail::join_wait(shared_.get());
  thread_.join();
}

void CancellableThread::request_stop() {
  if (!shared_) return;
  auto& st = *shared_->stop;
  {
    std::lock_guard lk(st.mutex);
    st.requested.store(true, std::memory_order_release);
  }
  st.cv.notify_all();
  clock::detail::wake_thread(shared_->stop.get());
}

bool CancellableThread::stop_requested() const { return shared_ && shared_->stop->requested.load(); }

const std::string& CancellableThread::name() const {
  static const std::string none;
  return shared_ ? shared_->name : none;
}

std::thread::id CancellableThread::id() const { return thread_.get_id(); }

void kill_thread(CancellableThread& thread) {
  if (!thread.started()) {
    logger::error("Exception raise failure");
    return;
  }
  if (thread.is_alive()) thread.request_stop();  // an ended thread: nothing to do
}

}  // namespace grindle::threads
