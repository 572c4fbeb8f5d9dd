// A SCSI scanner driven by two driver instances of one process: while one
// holds the device lock on it, the other's lock waits, is granted as soon as
// the holder unlocks, and is refused once the lock time-out has passed, so
// their commands never interleave; a scanner at another address stays free;
// the hold ends with the lock and with the instance.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "framework/sdkdrvr.h"
#include "include/sdknetdev.h"
#include "support/bus_support.h"
#include "support/raised_code.h"
#include "win32/clock.h"

namespace {

using zeftest::RaisedCode;

class ScsiDriver : public SDKDriverBaseC, public SDKNetworkDevC {
 public:
  explicit ScsiDriver(const char* device) {
    Open(0);
    Select(device);
  }
  bool AcceptsStiDevice(const SDKStiDeviceRecord*) override { return false; }
};

class ScsiScannerHoldTest : public zeftest::BusTest {
 protected:
  ScsiScannerHoldTest() {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, std::make_shared<zeftest::ScriptedDevice>()));
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 3, 0}, std::make_shared<zeftest::ScriptedDevice>()));
  }
};

TEST_F(ScsiScannerHoldTest, AScannerLockedByOneInstanceIsRefusedToAnotherAfterTheLockTimeout) {
  // A wait that nothing ends runs out at once.
  const zefwin::ScopedVirtualClock clock(0, true);
  struct Case {
    const char* other;
    long code;
    DWORD waited;
  } cases[] = {
      {"SCSI 2:0", SDK_ERR_DEVICE_LOCKED, SDK_STI_LOCK_TIMEOUT},
      {"SCSI 3:0", 0, 0},
      {SDK_DEVICE_NONE, 0, 0},
  };
  for (const Case& c : cases) {
    ScsiDriver holder("SCSI 2:0");
    ScsiDriver other(c.other);
    holder.LockedCall();
    // Locking again is harmless to the one that holds it.
    holder.LockedCall();
    const DWORD start = GetTickCount();
    EXPECT_EQ(RaisedCode([&] { other.LockedCall(); }), c.code) << c.other;
    EXPECT_GE(GetTickCount() - start, c.waited) << c.other;
    // A refused lock is not counted.
    EXPECT_EQ(other.GetLockCount(), c.code == 0 ? 1 : 0) << c.other;
    if (c.code == 0) other.Unlock();
    holder.Unlock();
    holder.Unlock();
  }
}

TEST_F(ScsiScannerHoldTest, AWaitingLockIsGrantedAsSoonAsTheHolderUnlocks) {
  // Virtual time stands still: only the release can end the wait.
  const zefwin::ScopedVirtualClock clock(0);
  ScsiDriver holder("SCSI 2:0");
  ScsiDriver other("SCSI 2:0");
  holder.LockedCall();
  long code = -1;
  std::thread waiting([&] { code = RaisedCode([&] { other.LockedCall(); }); });
  zefwin::AwaitVirtualWaiters(1);
  holder.Unlock();
  waiting.join();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(GetTickCount(), 0u);
  EXPECT_EQ(other.GetLockCount(), 1);
  // The holder waits for the other in turn.
  std::thread again([&] { code = RaisedCode([&] { holder.LockedCall(); }); });
  zefwin::AwaitVirtualWaiters(1);
  other.Unlock();
  again.join();
  EXPECT_EQ(code, 0);
  holder.Unlock();
}

TEST_F(ScsiScannerHoldTest, TheScannerIsFreeOnceItsHolderUnlocksOrEnds) {
  ScsiDriver other("SCSI 2:0");
  {
    ScsiDriver holder("SCSI 2:0");
    holder.LockedCall();
    holder.Unlock();
    EXPECT_EQ(RaisedCode([&] { other.LockedCall(); }), 0);
    other.Unlock();
    holder.LockedCall();
  }
  EXPECT_EQ(RaisedCode([&] { other.LockedCall(); }), 0);
  other.Unlock();
}

}  // namespace
