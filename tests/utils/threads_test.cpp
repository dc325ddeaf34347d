#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>

#include "utils/logger.h"
#include "utils/clock.h"
#include "utils/threads.h"
#include "utils/wait.h"

using namespace grindle;

TEST(KillThread, StopsAThreadBlockedInWait) {
  clock::VirtualSession session;
  std::atomic<bool> after_wait{false}, swallowed{false};
  threads::CancellableThread t([&] {
    try {
      wait(1e9s);
      after_wait = true;
    } catch (const std::exception&) {
      swallowed = true;  // a cancellation must not look like an ordinary error
    }
  });
  clock::sleep(1.0s);
  threads::kill_thread(t);
  t.join();
  EXPECT_FALSE(after_wait.load());
  EXPECT_FALSE(swallowed.load());
  EXPECT_FALSE(t.is_alive());
  EXPECT_LT(clock::to_seconds(clock::now()), 1e8);
}

TEST(KillThread, StopsARealTimeSleepAtOnce) {
  std::atomic<bool> after{false};
  threads::CancellableThread t([&] {
    clock::sleep(3600.0s);
    after = true;
  });
  threads::kill_thread(t);
  t.join();
  EXPECT_FALSE(after.load());
}

TEST(KillThread, EndedOrTwiceKilledThreadIsHarmless) {
  testing::internal::CaptureStdout();
  threads::CancellableThread t([] {});
  t.join();
  threads::kill_thread(t);  // ended: nothing happens, nothing is logged
  threads::CancellableThread u([] { clock::sleep(3600.0s); });
  threads::kill_thread(u);
  threads::kill_thread(u);
  u.join();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("Exception raise failure"), std::string::npos);
}

TEST(KillThread, NoThreadToDeliverToIsLogged) {
  testing::internal::CaptureStdout();
  threads::CancellableThread never;
  threads::kill_thread(never);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Exception raise failure"), std::string::npos);
  EXPECT_NE(out.find("ERROR"), std::string::npos);
}

TEST(CancellableThread, OrdinaryErrorsAreLoggedNotRethrown) {
  testing::internal::CaptureStdout();
  threads::CancellableThread t([] { throw std::runtime_error("boom"); }, "crasher");
  t.join();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("crasher"), std::string::npos);
  EXPECT_NE(out.find("boom"), std::string::npos);
}

// Destroying or replacing the thread object asks its thread to stop first, so that an owner
// never waits for a loop that only a stop request ends, in virtual time as in real time.
TEST(CancellableThread, DestroyingOrReplacingTheObjectStopsItsThread) {
  for (const bool virtual_time : {true, false}) {
    std::optional<clock::VirtualSession> session;
    if (virtual_time) session.emplace();
    std::atomic<int> ended{0}, finished_sleep{0};
    auto forever = [&] {
      struct Count {
        std::atomic<int>& n;
        ~Count() { ++n; }
      } count{ended};
      clock::sleep(3600s);
      ++finished_sleep;
    };
    {
      threads::CancellableThread t(forever, "destroyed");
    }
    EXPECT_EQ(ended.load(), 1) << virtual_time;
    threads::CancellableThread replaced(forever, "replaced");
    replaced = threads::CancellableThread([] {}, "replacement");
    EXPECT_EQ(ended.load(), 2) << virtual_time;
    EXPECT_EQ(finished_sleep.load(), 0) << virtual_time;
    if (virtual_time) {
      EXPECT_LT(clock::now(), clock::TimePoint(3600s));  // stopped, not slept out
    }
  }
}
