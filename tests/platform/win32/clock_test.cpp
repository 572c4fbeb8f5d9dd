// The virtual clock: tick counts that wrap, sleeps that move the clock at
// once, waits whose time-outs end on virtual time, and auto-advance.
#include "win32/clock.h"

#include <gtest/gtest.h>

#include "support/run_thread.h"
#include "win32/sync.h"

namespace {

// Runs thread sleeps and waits against a clock that moves only when told to. Each test installs a
// ScopedVirtualClock at a chosen tick; Sleep and AdvanceVirtualClock then add to that tick, and
// timed waits measure their deadlines against it. Where a second thread waits on a deadline,
// AwaitVirtualWaiters must come before the clock moves, or the wait would start from a later tick.
// Threads are joined before the variables they write are read.
TEST(VirtualClock, TickCountFollowsSleepsAndWraps) {
  struct Case {
    DWORD start;
    DWORD sleep;
    DWORD expected;
  } cases[] = {
      {0, 0, 0},
      {1000, 250, 1250},
      {0xFFFFFFF0u, 0x10, 0},
      {0xFFFFFF00u, 0x300, 0x200},
  };
  // The last row starts 0x100 ticks before the wrap and sleeps 0x300, so the count ends at 0x200.
  // Unsigned subtraction still gives 0x200 - 0xFFFFFF00 = 0x300.
  for (const Case& c : cases) {
    zefwin::ScopedVirtualClock clock(c.start);
    EXPECT_EQ(GetTickCount(), c.start);
    Sleep(c.sleep);
    EXPECT_EQ(GetTickCount(), c.expected) << c.start << " + " << c.sleep;
    // The elapsed time across the wrap, as callers compute it.
    EXPECT_EQ(GetTickCount() - c.start, c.sleep);
  }
}

TEST(VirtualClock, SleepsOfEveryThreadAddUp) {
  zefwin::ScopedVirtualClock clock(5000);
  auto body = []() -> DWORD {
    for (int i = 0; i < 10; ++i) Sleep(30);
    return 0;
  };
  zeftest::JoinThreads({zeftest::RunThread(body), zeftest::RunThread(body)});
  zefwin::AdvanceVirtualClock(400);
  // Two threads of ten 30 ms sleeps add 600, whatever their interleaving, so the clock reads 5000
  // + 600 + 400 = 6000.
  EXPECT_EQ(GetTickCount(), 5000u + 2 * 300 + 400);
}

TEST(VirtualClock, SleepOfAnotherThreadEndsATimedWaitAtItsDeadline) {
  zefwin::ScopedVirtualClock clock(0);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD result = 0;
  DWORD ended = 0;
  auto body = [&]() -> DWORD {
    result = WaitForSingleObject(event, 1000);
    ended = GetTickCount();
    return 0;
  };
  HANDLE waiter = zeftest::RunThread(body);
  // The waiter must have taken its deadline at tick 0 before the clock moves. If the sleep came
  // first, the deadline would lie at 1999 and not at 1000.
  zefwin::AwaitVirtualWaiters(1);
  Sleep(999);
  zefwin::AwaitVirtualWaiters(1);  // it saw 999 ms and sleeps on
  // A zero time-out only polls: the thread is still running one tick before its deadline.
  EXPECT_EQ(WaitForSingleObject(waiter, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  Sleep(1);
  zeftest::JoinThreads({waiter});
  EXPECT_EQ(result, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ended, 1000u);
  CloseHandle(event);
}

TEST(VirtualClock, SignalEndsATimedWaitBeforeItsDeadline) {
  zefwin::ScopedVirtualClock clock(0);
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  DWORD result = 0;
  auto body = [&]() -> DWORD {
    result = WaitForSingleObject(event, 30000);
    return 0;
  };
  HANDLE waiter = zeftest::RunThread(body);
  // No need to await the waiter here: an auto-reset event stays signalled until a wait takes it,
  // so the result is the same if the event is set first.
  SetEvent(event);
  zeftest::JoinThreads({waiter});
  EXPECT_EQ(result, WAIT_OBJECT_0);
  EXPECT_EQ(GetTickCount(), 0u) << "nothing moved the clock";
  CloseHandle(event);
}

TEST(VirtualClock, AutoAdvanceMovesTheClockToEachDeadline) {
  zefwin::ScopedVirtualClock clock(100, true);
  HANDLE events[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  // Nothing signals the events, so the clock jumps from 100 by the whole time-out to 30100.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 30000), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(GetTickCount(), 30100u);
  EXPECT_EQ(WaitForSingleObject(events[0], 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(GetTickCount(), 30100u) << "a zero time-out does not move the clock";
  SetEvent(events[1]);
  // The result carries the index of the signalled event, here 1.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 5000), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(GetTickCount(), 30100u) << "a satisfied wait does not move the clock";
  zefwin::SetVirtualClockAutoAdvance(false);
  for (HANDLE event : events) CloseHandle(event);
}

TEST(VirtualClock, InfiniteWaitsIgnoreAutoAdvance) {
  zefwin::ScopedVirtualClock clock(0, true);
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  DWORD result = 0;
  auto body = [&]() -> DWORD {
    // An infinite wait has no deadline for auto-advance to jump to, so only the event can end it.
    result = WaitForSingleObject(event, INFINITE);
    return 0;
  };
  HANDLE waiter = zeftest::RunThread(body);
  Sleep(60000);  // moves the clock and wakes the waiter, which must sleep on
  SetEvent(event);
  zeftest::JoinThreads({waiter});
  EXPECT_EQ(result, WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST(VirtualClock, EachInstallationStartsAtItsOwnTick) {
  {
    // The inner scope removes this clock before the next is installed, so its 500 ms must not show
    // in the second count.
    zefwin::ScopedVirtualClock clock(0);
    Sleep(500);
  }
  zefwin::ScopedVirtualClock clock(7);
  EXPECT_EQ(GetTickCount(), 7u);
  Sleep(3);
  EXPECT_EQ(GetTickCount(), 10u);
}

}  // namespace
