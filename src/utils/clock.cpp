#include "utils/clock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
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
const double g_start_wall =
    std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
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
  const void* stop_key;    // the waiting thread's stop state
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
  auto stop = threads::current_stop_state();
  g_v.cv.wait(lk, [&] { return w.runnable || (stop && stop->requested.load()); });
  make_runnable(&w);
  g_v.waiters.remove(&w);
}

void real_sleep(double seconds) {
  const double real = seconds / g_scale.load();
  auto stop = threads::current_stop_state();
  if (!stop) {
    std::this_thread::sleep_for(Seconds(real));
    return;
  }
  std::unique_lock lk(stop->mutex);
  stop->cv.wait_for(lk, Seconds(real), [&] { return stop->requested.load(); });
}

}  // namespace

double now() {
  if (g_v.on.load(std::memory_order_acquire)) return g_v.now.load();
  std::lock_guard lk(g_scale_mutex);
  return g_scale_base_now + (real_elapsed() - g_scale_base_real) * g_scale.load();
}

double wall_now() {
  if (g_v.on.load() || g_scale.load() != 1.0) return g_start_wall + now();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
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

void sleep(double seconds) {
  threads::check_cancelled();
  if (!(seconds > 0)) return;
  if (g_v.on.load()) {
    std::unique_lock lk(g_v.m);
    Waiter w{g_v.now.load() + seconds, nullptr, threads::current_stop_state().get(), t_participant};
    virtual_block(lk, w);
  } else {
    real_sleep(seconds);
  }
  threads::check_cancelled();
}

VirtualSession::VirtualSession(double start_seconds) {
  std::lock_guard lk(g_v.m);
  if (g_v.on.load()) throw std::logic_error("a virtual clock session is already active");
  g_v.now.store(start_seconds);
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
  cv_.notify_all();
  if (!g_v.on.load()) return;
  std::lock_guard lk(g_v.m);
  for (Waiter* w : g_v.waiters)
    if (w->key == this) make_runnable(w);
  g_v.cv.notify_all();
}

void Condition::block(std::unique_lock<std::mutex>& lock, double deadline) {
  threads::check_cancelled();
  if (g_v.on.load()) {
    // Register under the clock's lock while still holding the caller's lock, so that a notify
    // made after the caller's predicate was checked cannot be missed.
    std::unique_lock vlk(g_v.m);
    Waiter w{deadline, this, threads::current_stop_state().get(), t_participant};
    lock.unlock();
    virtual_block(vlk, w);
    vlk.unlock();
    lock.lock();
  } else {
    // Real mode: wait in short slices so a stop request is seen promptly.
    const double left = (deadline - now()) / g_scale.load();
    const double slice = std::min(left, 0.02);
    if (slice > 0) cv_.wait_for(lock, Seconds(slice));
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
    Waiter w{kInf, join_key, nullptr, t_participant};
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

void wake_thread(const void* stop_state) {
  if (!g_v.on.load()) return;
  std::lock_guard lk(g_v.m);
  for (Waiter* w : g_v.waiters)
    if (w->stop_key == stop_state) make_runnable(w);
  g_v.cv.notify_all();
}

}  // namespace detail
}  // namespace grindle::clock
