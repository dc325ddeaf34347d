#include "utils/threads.h"

#include <atomic>
#include <exception>

#include "utils/logger.h"
#include "utils/clock.h"

namespace grindle::threads {

struct CancellableThread::Shared {
  std::atomic<bool> alive{true};
  std::string name;
};

CancellableThread::CancellableThread(std::function<void()> body, std::string name)
    : shared_(std::make_shared<Shared>()) {
  shared_->name = std::move(name);
  clock::detail::participant_enter();
  thread_ = std::jthread([shared = shared_, body = std::move(body)](std::stop_token stop) {
    set_current_stop_token(stop);
    // Whoever asks this thread to stop (kill_thread, the object's destructor) also wakes its
    // clock waits, so that a stopped thread never holds virtual time back.
    std::stop_callback wake(stop, [stop] { clock::detail::wake_thread(stop); });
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
    set_current_stop_token({});
  });
}

void CancellableThread::stop_and_join() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // a thread cannot join itself
    return;
  }
  thread_.request_stop();
  join();
}

CancellableThread::~CancellableThread() {
  stop_and_join();
  if (shared_) clock::detail::forget(shared_.get());
}

CancellableThread::CancellableThread(CancellableThread&& o) noexcept
    : shared_(std::move(o.shared_)), thread_(std::move(o.thread_)) {}

CancellableThread& CancellableThread::operator=(CancellableThread&& o) noexcept {
  if (this != &o) {
    stop_and_join();
    if (shared_) clock::detail::forget(shared_.get());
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
  if (shared_) thread_.request_stop();
}

bool CancellableThread::stop_requested() const { return shared_ && thread_.get_stop_token().stop_requested(); }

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
