#include "utils/clock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <list>
#include <set>
#include <stdexcept>
#include <thread>

#include "utils/cancel.h"

namespace grindle::clock {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- real mode ----
const SteadyClock::time_point g_start = SteadyClock::now();
const std::chrono::system_clock::time_point g_start_wall = std::chrono::system_clock::now();
std::atomic<double> g_scale{1.0};
// Scaled time is kept continuous when the scale changes: now = base + (real - real_base) * scale.
std::mutex g_scale_mutex;
double g_scale_base_now = 0.0;
double g_scale_base_real = 0.0;

double real_elapsed() { return Seconds(SteadyClock::now() - g_start).count(); }

// ---- virtual mode ----
struct Waiter {
  double deadline;
  const void* key;         // Condition or joined thread; null for plain sleeps
  std::stop_token stop;    // the waiting thread's stop token (none for threads that cannot be stopped)
  bool participant;
  bool runnable = false;
};

struct Virtual {
  std::mutex m;
  std::condition_variable cv;
  std::atomic<bool> on{false};
  std::atomic<double> now{0.0};
  int participants = 0;
  int blocked_participants = 0;
  std::list<Waiter*> waiters;
  std::set<const void*> finished;
};
Virtual g_v;

thread_local bool t_participant = false;

void make_runnable(Waiter* w) {
  if (w->runnable) return;
  w->runnable = true;
  if (w->participant) --g_v.blocked_participants;
}

// With g_v.m held: when every participant is blocked, jump to the earliest deadline.
void maybe_advance() {
  if (g_v.participants <= 0 || g_v.blocked_participants < g_v.participants) return;
  double earliest = kInf;
  for (Waiter* w : g_v.waiters)
    if (!w->runnable) earliest = std::min(earliest, w->deadline);
  if (earliest == kInf) return;  // everyone waits for an event that only another thread can give
  if (earliest > g_v.now.load()) g_v.now.store(earliest);
  const double t = g_v.now.load();
  for (Waiter* w : g_v.waiters)
    if (!w->runnable && w->deadline <= t) make_runnable(w);
  g_v.cv.notify_all();
}

// With `lk` holding g_v.m: wait until made runnable or cancelled.
void virtual_block(std::unique_lock<std::mutex>& lk, Waiter& w) {
  g_v.waiters.push_back(&w);
  if (w.participant) ++g_v.blocked_participants;
  maybe_advance();
  g_v.cv.wait(lk, [&] { return w.runnable || w.stop.stop_requested(); });
  make_runnable(&w);
  g_v.waiters.remove(&w);
}

void real_sleep(double seconds) {
  const auto real = std::chrono::duration_cast<SteadyClock::duration>(Seconds(seconds / g_scale.load()));
  const std::stop_token stop = threads::current_stop_token();
  if (!stop.stop_possible()) {
    std::this_thread::sleep_for(real);
    return;
  }
  // Ends early when the thread is asked to stop.
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lk(m);
  cv.wait_for(lk, stop, real, [] { return false; });
}

double seconds_of(TimePoint t) { return t.time_since_epoch().count(); }

double now_seconds() {
  if (g_v.on.load(std::memory_order_acquire)) return g_v.now.load();
  std::lock_guard lk(g_scale_mutex);
  return g_scale_base_now + (real_elapsed() - g_scale_base_real) * g_scale.load();
}

}  // namespace

Clock::time_point Clock::now() { return TimePoint(Duration(now_seconds())); }
TimePoint now() { return Clock::now(); }

std::chrono::system_clock::time_point wall_now() {
  if (g_v.on.load() || g_scale.load() != 1.0) {
    return g_start_wall + std::chrono::duration_cast<std::chrono::system_clock::duration>(Seconds(now_seconds()));
  }
  return std::chrono::system_clock::now();
}

void set_time_scale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) throw std::invalid_argument("time_scale must be a positive number");
  std::lock_guard lk(g_scale_mutex);
  const double real = real_elapsed();
  g_scale_base_now = g_scale_base_now + (real - g_scale_base_real) * g_scale.load();
  g_scale_base_real = real;
  g_scale.store(scale);
}

double time_scale() { return g_scale.load(); }
bool is_virtual() { return g_v.on.load(); }

void sleep(Duration d) {
  threads::check_cancelled();
  const double seconds = d.count();
  if (!(seconds > 0)) return;
  if (g_v.on.load()) {
    std::unique_lock lk(g_v.m);
    Waiter w{g_v.now.load() + seconds, nullptr, threads::current_stop_token(), t_participant};
    virtual_block(lk, w);
  } else {
    real_sleep(seconds);
  }
  threads::check_cancelled();
}

VirtualSession::VirtualSession(Duration start) {
  std::lock_guard lk(g_v.m);
  if (g_v.on.load()) throw std::logic_error("a virtual clock session is already active");
  g_v.now.store(start.count());
  g_v.participants = 1;
  g_v.blocked_participants = 0;
  g_v.waiters.clear();
  g_v.finished.clear();
  t_participant = true;
  g_v.on.store(true, std::memory_order_release);
}

VirtualSession::~VirtualSession() {
  std::lock_guard lk(g_v.m);
  g_v.on.store(false);
  t_participant = false;
  g_v.participants = 0;
  // Anyone still waiting (threads the test left running) is released into real time.
  for (Waiter* w : g_v.waiters) make_runnable(w);
  g_v.cv.notify_all();
}

void Condition::notify_all() {
  generation_.fetch_add(1);
  cv_.notify_all();
  if (!g_v.on.load()) return;
  std::lock_guard lk(g_v.m);
  for (Waiter* w : g_v.waiters)
    if (w->key == this) make_runnable(w);
  g_v.cv.notify_all();
}

void Condition::block(std::unique_lock<std::mutex>& lock, TimePoint deadline) {
  threads::check_cancelled();
  const bool forever = deadline == TimePoint::max();
  if (g_v.on.load()) {
    // Register under the clock's lock while still holding the caller's lock, so that a notify
    // made after the caller's predicate was checked cannot be missed.
    std::unique_lock vlk(g_v.m);
    Waiter w{forever ? kInf : seconds_of(deadline), this, threads::current_stop_token(), t_participant};
    lock.unlock();
    virtual_block(vlk, w);
    vlk.unlock();
    lock.lock();
  } else {
    // Real mode: a notify, the deadline or a stop request ends the wait.
    const std::uint64_t seen = generation_.load();
    const auto notified = [&] { return generation_.load() != seen; };
    const std::stop_token stop = threads::current_stop_token();
    if (forever) {
      cv_.wait(lock, stop, notified);
    } else {
      const double left = (seconds_of(deadline) - now_seconds()) / g_scale.load();
      if (left > 0) {
        const auto until = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(Seconds(left));
        cv_.wait_until(lock, stop, until, notified);
      }
    }
  }
  threads::check_cancelled();
}

namespace detail {

void participant_enter() {
  if (!g_v.on.load()) return;
  std::lock_guard lk(g_v.m);
  ++g_v.participants;
}

void participant_started() {
  if (g_v.on.load()) t_participant = true;
}

void participant_leave(const void* join_key) {
  if (!t_participant) return;
  t_participant = false;
  std::lock_guard lk(g_v.m);
  if (!g_v.on.load()) return;
  --g_v.participants;
  g_v.finished.insert(join_key);
  for (Waiter* w : g_v.waiters)
    if (w->key == join_key) make_runnable(w);
  maybe_advance();
  g_v.cv.notify_all();
}

void join_wait(const void* join_key) {
  if (!g_v.on.load()) return;
  std::unique_lock lk(g_v.m);
  if (!g_v.finished.count(join_key)) {
    Waiter w{kInf, join_key, {}, t_participant};
    g_v.waiters.push_back(&w);
    if (w.participant) ++g_v.blocked_participants;
    maybe_advance();
    g_v.cv.wait(lk, [&] { return w.runnable || !g_v.on.load(); });
    make_runnable(&w);
    g_v.waiters.remove(&w);
  }
  g_v.finished.erase(join_key);
}

void forget(const void* join_key) {
  std::lock_guard lk(g_v.m);
  g_v.finished.erase(join_key);
}

void wake_thread(const std::stop_token& stop) {
  if (!g_v.on.load() || !stop.stop_possible()) return;
  std::lock_guard lk(g_v.m);
  for (Waiter* w : g_v.waiters)
    if (w->stop.stop_possible() && w->stop == stop) make_runnable(w);
  g_v.cv.notify_all();
}

}  // namespace detail
}  // namespace grindle::clock
