// The device lock: holds counted, the scanner locked on every hold and
// unlocked by the last release, the count never below zero, locked calls
// balanced whatever fails, and the hold a host message leaves pending.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "support/raised_code.h"
#include "include/sdkdev.h"
#include "transport/test_transport.h"

namespace {

using zeftest::RaisedCode;
using zeftest::TestTransport;
using Texts = std::vector<std::string>;

// Each step has its own code, so a test can tell from the code raised which failure reached the
// caller.
constexpr long kLockRefused = -4630;
constexpr long kUnlockFailed = -4561;
constexpr long kCallFailed = -4437;

// LockedCall takes a hold that lasts until a matching Unlock. With two holds the first Unlock only
// brings the count from 2 to 1, and the scanner hears nothing of it.
TEST(DeviceLockTest, EveryHoldLocksTheScannerAndOnlyTheLastReleaseUnlocksIt) {
  TestTransport dev;
  dev.LockedCall();
  dev.LockedCall();
  EXPECT_EQ(dev.GetLockCount(), 2);
  dev.Unlock();
  EXPECT_EQ(dev.GetLockCount(), 1);
  EXPECT_EQ(dev.CallTexts(), (Texts{"LockDevice", "LockDevice"}));
  dev.Unlock();
  EXPECT_EQ(dev.GetLockCount(), 0);
  EXPECT_EQ(dev.CallTexts(), (Texts{"LockDevice", "LockDevice", "UnlockDevice"}));
  // The transport is asked while the hold is already counted, and unlocks
  // when none is left.
  const std::vector<zeftest::TransportCall> calls = dev.Calls();
  EXPECT_EQ(calls[0].lockCount, 1);
  EXPECT_EQ(calls[1].lockCount, 2);
  EXPECT_EQ(calls[2].lockCount, 0);
}

// If the count fell to -1 here, the next hold would only bring it back to 0, and the release after
// it would not be seen as the last one. The scanner would then stay locked.
TEST(DeviceLockTest, AReleaseWithoutAHoldFailsAndLeavesTheCountAtZero) {
  TestTransport dev;
  EXPECT_EQ(RaisedCode([&] { dev.Unlock(); }), SDK_ERR_LOCK_COUNT);
  EXPECT_EQ(dev.GetLockCount(), 0);
  // The next hold is a real one: its release unlocks the scanner.
  dev.LockedCall();
  dev.Unlock();
  EXPECT_EQ(dev.GetLockCount(), 0);
  EXPECT_EQ(dev.CallTexts(), (Texts{"LockDevice", "UnlockDevice"}));
}

// The hold is counted before LockDevice runs, so a refusal has to take it back from 1 to 0. The
// later Unlock finds no hold and never reaches the transport, which is why the list has no
// UnlockDevice.
TEST(DeviceLockTest, AFailedLockIsNotCountedAndNotReleased) {
  TestTransport dev;
  dev.ScriptFailure("LockDevice", kLockRefused);
  EXPECT_EQ(RaisedCode([&] { dev.LockedCall(); }), kLockRefused);
  EXPECT_EQ(dev.GetLockCount(), 0);
  EXPECT_EQ(RaisedCode([&] { dev.Unlock(); }), SDK_ERR_LOCK_COUNT);
  EXPECT_EQ(dev.CallTexts(), (Texts{"LockDevice"}));
}

// The refused second hold goes from 1 to 2 and back to 1. Only the failed step is undone, so a
// single Unlock still ends the outer hold and unlocks the scanner.
TEST(DeviceLockTest, AFailedNestedLockLeavesTheOuterHoldInPlace) {
  TestTransport dev;
  dev.LockedCall();
  dev.ScriptFailure("LockDevice", kLockRefused);
  EXPECT_EQ(RaisedCode([&] { dev.LockedCall(); }), kLockRefused);
  EXPECT_EQ(dev.GetLockCount(), 1);
  dev.Unlock();
  EXPECT_EQ(dev.GetLockCount(), 0);
  EXPECT_EQ(dev.CallTexts(), (Texts{"LockDevice", "LockDevice", "UnlockDevice"}));
}

// The count is already 0 when UnlockDevice raises, and the failure does not put the hold back. A
// second Unlock therefore reports a missing hold and does not try the scanner again.
TEST(DeviceLockTest, AFailingUnlockOfTheScannerStillEndsTheHold) {
  TestTransport dev;
  dev.LockedCall();
  dev.ScriptFailure("UnlockDevice", kUnlockFailed);
  EXPECT_EQ(RaisedCode([&] { dev.Unlock(); }), kUnlockFailed);
  EXPECT_EQ(dev.GetLockCount(), 0);
  EXPECT_EQ(RaisedCode([&] { dev.Unlock(); }), SDK_ERR_LOCK_COUNT);
}

// ---- Locked calls ----

struct LockedCallCase {
  const char* what;
  // A code of 0 means that this step succeeds.
  long lockFailure, callFailure, unlockFailure;
  long raised;
  // The transport calls expected in order; a step that is never reached is absent.
  Texts calls;
};

// When both the call and the release fail, the call's code is the one raised, because it came
// first and tells the caller what went wrong. The release is still attempted after a failed call,
// but not after a failed lock, as there is no hold to end.
TEST(DeviceLockTest, ALockedCallLeavesTheCountBalancedWhateverFails) {
  const LockedCallCase cases[] = {
      {"nothing fails", 0, 0, 0, 0, {"LockDevice", "Read 4", "UnlockDevice"}},
      {"the call fails", 0, kCallFailed, 0, kCallFailed, {"LockDevice", "Read 4", "UnlockDevice"}},
      {"the lock fails", kLockRefused, 0, 0, kLockRefused, {"LockDevice"}},
      {"the release fails", 0, 0, kUnlockFailed, kUnlockFailed, {"LockDevice", "Read 4", "UnlockDevice"}},
      {"call and release fail", 0, kCallFailed, kUnlockFailed, kCallFailed, {"LockDevice", "Read 4", "UnlockDevice"}},
  };
  for (const LockedCallCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestTransport dev;
    dev.ScriptFailure("LockDevice", c.lockFailure);
    dev.ScriptFailure("Read", c.callFailure);
    dev.ScriptFailure("UnlockDevice", c.unlockFailure);
    dev.ScriptRead({1, 2, 3, 4});
    uint8_t buffer[4] = {};
    EXPECT_EQ(RaisedCode([&] { dev.WithDeviceLock([&] { return dev.Read(buffer); }); }), c.raised);
    EXPECT_EQ(dev.GetLockCount(), 0);
    EXPECT_EQ(dev.CallTexts(), c.calls);
    for (const zeftest::TransportCall& call : dev.Calls()) {
      // In the row where the lock fails no Read is recorded, so this check does not run; the list
      // of calls above covers that row.
      if (call.text == "Read 4") {
        EXPECT_EQ(call.lockCount, 1) << "the call runs under the lock";
      }
    }
  }
}

TEST(DeviceLockTest, ALockedCallAnswersWhatItsCallAnswers) {
  TestTransport dev;
  dev.ScriptRead({7, 8, 9});
  uint8_t buffer[8] = {};
  // The buffer has room for 8 bytes but only 3 are scripted, so the 3 can only come from Read's
  // own answer passed through the lock.
  EXPECT_EQ(dev.WithDeviceLock([&] { return dev.Read(buffer); }), 3u);
  EXPECT_EQ(buffer[2], 9);
}

TEST(DeviceLockTest, NestedLockedCallsUnlockOnceAtTheOuterEnd) {
  TestTransport dev;
  dev.WithDeviceLock([&] {
    dev.WithDeviceLock([&] { dev.Write(std::vector<uint8_t>{1}); });
    // The inner call has ended here and took the count from 2 to 1 without unlocking, so the rest
    // of the outer call still runs under the lock.
    EXPECT_EQ(dev.GetLockCount(), 1);
  });
  EXPECT_EQ(dev.GetLockCount(), 0);
  EXPECT_EQ(dev.CallTexts(), (Texts{"LockDevice", "LockDevice", "Write 1", "UnlockDevice"}));
}

// ---- The hold a host message leaves pending ----

TEST(DeviceLockTest, APendingHoldIsReleasedOnce) {
  TestTransport dev;
  dev.LockForPendingRelease();
  EXPECT_TRUE(dev.IsLockReleasePending());
  EXPECT_EQ(dev.GetLockCount(), 1);
  dev.ReleasePendingLock();
  EXPECT_FALSE(dev.IsLockReleasePending());
  EXPECT_EQ(dev.GetLockCount(), 0);
  // With nothing pending the release returns quietly, unlike Unlock, which raises
  // SDK_ERR_LOCK_COUNT when there is no hold.
  EXPECT_EQ(RaisedCode([&] { dev.ReleasePendingLock(); }), 0);
  EXPECT_EQ(dev.CallTexts(), (Texts{"LockDevice", "UnlockDevice"}));
}

// The pending mark must not survive a refused lock. Otherwise the next ReleasePendingLock would
// try to end a hold that was never taken, or one that belongs to someone else.
TEST(DeviceLockTest, AFailedPendingLockLeavesNothingToRelease) {
  TestTransport dev;
  dev.ScriptFailure("LockDevice", kLockRefused);
  EXPECT_EQ(RaisedCode([&] { dev.LockForPendingRelease(); }), kLockRefused);
  EXPECT_FALSE(dev.IsLockReleasePending());
  EXPECT_EQ(RaisedCode([&] { dev.ReleasePendingLock(); }), 0);
  EXPECT_EQ(dev.GetLockCount(), 0);
  EXPECT_EQ(dev.CallTexts(), (Texts{"LockDevice"}));
  // Later holds are unaffected.
  dev.ScriptFailure("LockDevice", 0);
  dev.LockedCall();
  dev.Unlock();
  EXPECT_EQ(dev.GetLockCount(), 0);
}

// The mark is cleared even though the unlock raises, because the hold itself is gone. A mark left
// standing would make a later release fail on the count.
TEST(DeviceLockTest, AFailingPendingReleaseRaisesAndIsNotRepeated) {
  TestTransport dev;
  dev.LockForPendingRelease();
  dev.ScriptFailure("UnlockDevice", kUnlockFailed);
  EXPECT_EQ(RaisedCode([&] { dev.ReleasePendingLock(); }), kUnlockFailed);
  EXPECT_FALSE(dev.IsLockReleasePending());
  EXPECT_EQ(dev.GetLockCount(), 0);
}

// ---- Several threads ----

// Counts how many threads are inside the transport's lock or unlock at once.
class OverlapTransport : public virtual SDKDevC {
 public:
  void LockDevice() override { Enter(); }
  void UnlockDevice() override {
    // The scanner may be unlocked only when no hold is left. A count other than 0 here means that
    // another thread took a hold between the last release and this call.
    if (GetLockCount() != 0) unlockedWhileHeld = true;
    Enter();
  }
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> unlockedWhileHeld{false};
  std::atomic<long> locks{0};

 private:
  // fetch_add answers the value before the addition, so anything but 0 means another thread is
  // still inside. The yield gives the other threads a chance to run in that window, which makes
  // missing serialisation more likely to show.
  void Enter() {
    if (inside.fetch_add(1) != 0) overlapped = true;
    // Despite its name this counts unlocks as well as locks, since both go through Enter.
    locks.fetch_add(1);
    std::this_thread::yield();
    inside.fetch_sub(1);
  }
};

TEST(DeviceLockTest, HoldsFromSeveralThreadsAreSerialisedAndBalanced) {
  OverlapTransport dev;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  // The latch holds every thread back until all four have arrived, so that their rounds overlap.
  std::latch start(kThreads);
  std::atomic<long> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kRounds; ++i)
        if (RaisedCode([&] { dev.WithDeviceLock([] {}); }) != 0) failures.fetch_add(1);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(dev.GetLockCount(), 0);
  EXPECT_FALSE(dev.overlapped) << "the transport's lock and unlock ran at the same time";
  EXPECT_FALSE(dev.unlockedWhileHeld);
  // Each of the 4 * 20000 = 80000 holds calls LockDevice, nested or not. The number of unlocks
  // depends on how the holds overlap, but the count ends at 0, so at least one took place: 80001
  // or more in all.
  EXPECT_GE(dev.locks.load(), kThreads * kRounds + 1);
}

}  // namespace
