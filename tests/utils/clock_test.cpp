#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "utils/clock.h"
#include "utils/random.h"
#include "utils/threads.h"
#include "utils/wait.h"

using namespace grindle;

TEST(VirtualClock, SleepAdvancesExactlyAndInstantly) {
  clock::VirtualSession session(100s);
  EXPECT_DOUBLE_EQ(clock::to_seconds(clock::now()), 100.0);
  clock::sleep(3600.0s);  // an hour of virtual time costs nothing
  EXPECT_DOUBLE_EQ(clock::to_seconds(clock::now()), 3700.0);
  wait(2.0s);
  EXPECT_DOUBLE_EQ(clock::to_seconds(clock::now()), 3702.0);
}

TEST(VirtualClock, WaitStaysWithinItsBounds) {
  clock::VirtualSession session;
  random::set_seed(7);
  for (int i = 0; i < 200; ++i) {
    const auto before = clock::now();
    wait(0.5s, 1.0s);
    const double slept = (clock::now() - before).count();
    ASSERT_GE(slept, 0.5);
    ASSERT_LE(slept, 1.0);
  }
}

TEST(VirtualClock, ThreadsWakeInDeadlineOrder) {
  clock::VirtualSession session;
  std::mutex m;
  std::vector<int> order;
  std::vector<threads::CancellableThread> ts;
  for (int i : {3, 1, 2}) {
    ts.emplace_back([&, i] {
      clock::sleep(i * 10s);
      std::lock_guard lk(m);
      order.push_back(i);
    });
  }
  for (auto& t : ts) t.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_DOUBLE_EQ(clock::to_seconds(clock::now()), 30.0);
}

TEST(VirtualClock, TimeDoesNotPassWhileAParticipantWorks) {
  clock::VirtualSession session;
  std::atomic<bool> release{false};
  std::atomic<double> woke_at{-1};
  threads::CancellableThread busy([&] {
    while (!release.load()) {
    }  // busy, never blocked in the clock
  });
  threads::CancellableThread sleeper([&] {
    clock::sleep(5.0s);
    woke_at = clock::to_seconds(clock::now());
  });
  // The main thread blocks; the busy thread still runs, so no time may pass yet.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LT(woke_at.load(), 0.0);
    release = true;
  });
  sleeper.join();
  busy.join();
  releaser.join();
  EXPECT_DOUBLE_EQ(woke_at.load(), 5.0);
}

TEST(VirtualClock, ConditionWaitTimesOutAndSeesNotify) {
  clock::VirtualSession session;
  std::mutex m;
  clock::Condition cond;
  bool flag = false;
  {
    std::unique_lock lk(m);
    EXPECT_FALSE(cond.wait_for(lk, 2.0s, [&] { return flag; }));
    EXPECT_DOUBLE_EQ(clock::to_seconds(clock::now()), 2.0);
  }
  threads::CancellableThread setter([&] {
    clock::sleep(1.0s);
    std::lock_guard lk(m);
    flag = true;
    cond.notify_all();
  });
  std::unique_lock lk(m);
  EXPECT_TRUE(cond.wait_for(lk, 100.0s, [&] { return flag; }));
  EXPECT_DOUBLE_EQ(clock::to_seconds(clock::now()), 3.0);
  lk.unlock();
  setter.join();
}

// Ten hours of clock time at a scale of ten million take 3.6 ms of real time; without the scale
// the sleep would outlast the test's time limit (no bound on real time is asserted).
TEST(RealClock, ScaledSleepTakesScaledTime) {
  clock::set_time_scale(1e7);
  const auto before = clock::now();
  clock::sleep(36000.0s);
  const double slept = (clock::now() - before).count();
  clock::set_time_scale(1.0);
  EXPECT_GE(slept, 36000.0);
}

TEST(RealClock, RejectsABadScale) {
  EXPECT_THROW(clock::set_time_scale(0.0), std::invalid_argument);
  EXPECT_THROW(clock::set_time_scale(-1.0), std::invalid_argument);
  EXPECT_DOUBLE_EQ(clock::time_scale(), 1.0);
}

TEST(Random, RandintIncludesBothBounds) {
  random::set_seed(1);
  bool lo = false, hi = false;
  for (int i = 0; i < 1000; ++i) {
    const auto v = random::randint(3, 5);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 5);
    lo |= v == 3;
    hi |= v == 5;
  }
  EXPECT_TRUE(lo && hi);
}
