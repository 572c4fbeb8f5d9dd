// The device lock: one holder per bus device among all device objects; a
// second one waits up to its time-out on the stand-in's clock; the lock is
// given up by UnLockDevice or by the holder's last Release.
#include <gtest/gtest.h>

#include "support/run_thread.h"
#include "sti_support.h"
#include "win32/clock.h"

namespace zeftest {
namespace {

// Two devices and two services, so that a lock can be contested through separate services and
// compared with the lock of another device.
class DeviceLockTest : public BusTest {
 protected:
  DeviceLockTest() {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, std::make_shared<ScriptedDevice>()));
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 3, 0}, std::make_shared<ScriptedDevice>()));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 2, 0}, Identity(u"ZEFSTI\\0000")));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 3, 0}, Identity(u"ZEFSTI\\0001")));
  }
  static HRESULT Lock(const Held<IStiDevice>& device, DWORD timeoutMs) {
    return device->lpVtbl->LockDevice(device.get(), timeoutMs);
  }
  static HRESULT Unlock(const Held<IStiDevice>& device) { return device->lpVtbl->UnLockDevice(device.get()); }

  // Members are initialised before the constructor body runs, so both services exist before the
  // devices are attached. Devices are therefore looked up when they are opened, not when the
  // service is made.
  Held<IStillImageW> service_ = OpenService();
  Held<IStillImageW> otherService_ = OpenService();
};

TEST_F(DeviceLockTest, OneHolderPerDevice) {
  zefwin::ScopedVirtualClock clock(0, true);
  Held<IStiDevice> first = OpenDevice(service_.get(), u"ZEFSTI\\0000");
  Held<IStiDevice> second = OpenDevice(otherService_.get(), u"ZEFSTI\\0000");
  Held<IStiDevice> elsewhere = OpenDevice(service_.get(), u"ZEFSTI\\0001");
  EXPECT_EQ(Lock(first, 1000), S_OK);
  EXPECT_EQ(Lock(first, 1000), S_OK) << "the holder may ask again";
  // Nothing else moves the clock in this single-threaded test, so the difference is the time the
  // refused call spent waiting.
  const DWORD before = GetTickCount();
  EXPECT_EQ(Lock(second, 1000), STIERR_DEVICE_LOCKED);
  EXPECT_EQ(GetTickCount() - before, 1000u) << "it waited its time-out";
  EXPECT_EQ(Lock(elsewhere, 0), S_OK) << "another device has a lock of its own";
  // The failed wait left this object without the lock, and it cannot give up the lock that the
  // first one holds.
  EXPECT_EQ(Unlock(second), STIERR_NEEDS_LOCK);
  EXPECT_EQ(Unlock(first), S_OK);
  EXPECT_EQ(Unlock(first), STIERR_NEEDS_LOCK);
  EXPECT_EQ(Lock(second, 0), S_OK);
}

TEST_F(DeviceLockTest, AWaiterGetsTheLockWhenItIsGivenUp) {
  zefwin::ScopedVirtualClock clock(0);
  Held<IStiDevice> first = OpenDevice(service_.get(), u"ZEFSTI\\0000");
  Held<IStiDevice> second = OpenDevice(service_.get(), u"ZEFSTI\\0000");
  ASSERT_EQ(Lock(first, 0), S_OK);
  HRESULT waited = E_FAIL;
  // The lambda writes to locals of the test by reference, so the thread has to be joined before
  // they are read or go out of scope.
  auto wait = [&] {
    waited = Lock(second, 5000);
    return DWORD{0};
  };
  HANDLE thread = RunThread(wait);
  // The waiter must be blocked before the clock moves. Otherwise the 4000 ms could pass before its
  // 5000 ms time-out had begun.
  zefwin::AwaitVirtualWaiters(1);
  zefwin::AdvanceVirtualClock(4000);
  zefwin::AwaitVirtualWaiters(1);  // still waiting after 4 of its 5 seconds
  EXPECT_EQ(Unlock(first), S_OK);
  // Joining first makes the result in waited final. The lock then belongs to the second object,
  // which is why the first one is refused below.
  JoinThreads({thread});
  EXPECT_EQ(waited, S_OK);
  EXPECT_EQ(Lock(first, 0), STIERR_DEVICE_LOCKED);
}

TEST_F(DeviceLockTest, TheLastReleaseGivesTheLockUp) {
  // Declared outside the inner block, so this object is still there to try the lock once the first
  // one is gone.
  Held<IStiDevice> second = OpenDevice(service_.get(), u"ZEFSTI\\0000");
  {
    Held<IStiDevice> first = OpenDevice(service_.get(), u"ZEFSTI\\0000");
    ASSERT_EQ(Lock(first, 0), S_OK);
    EXPECT_EQ(Lock(second, 0), STIERR_DEVICE_LOCKED);
    // The extra reference makes the next Release an inner one: the count goes from 2 back to 1 and
    // the lock stays. The last reference goes when the Held object leaves the block.
    first->lpVtbl->AddRef(first.get());
    EXPECT_EQ(first->lpVtbl->Release(first.get()), 1u);
    EXPECT_EQ(Lock(second, 0), STIERR_DEVICE_LOCKED) << "a Release that leaves references keeps the lock";
  }
  EXPECT_EQ(Lock(second, 0), S_OK);
}

}  // namespace
}  // namespace zeftest
