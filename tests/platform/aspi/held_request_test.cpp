// Requests a test holds pending: the caller sees SS_PENDING and no event,
// so that its wait runs out on the virtual clock; a release completes them,
// an abort or a device reset ends them, and a block sent again gives up
// the earlier request.
#include <gtest/gtest.h>

#include "support/run_thread.h"
#include "srb_builder.h"
#include "win32/clock.h"

namespace zeftest {
namespace {

constexpr zefwin::ScsiAddress kAt{0, 2, 0};

class HeldRequestTest : public BusTest {
 protected:
  // Each command that reaches this device answers with 0x42. A buffer that goes from 0xEE to 0x42
  // shows that its request ran, and one still at 0xEE that it did not.
  HeldRequestTest() : device_(std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest&) {
                        return zefwin::ScsiAnswer{scsibus::BusStatus::kDone, 0, {}, {0x42}};
                      })) {
    EXPECT_TRUE(zefwin::AttachScsiDevice(kAt, device_));
    // A second unit, so that the reset test can show a request for another target staying pending.
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 3, 0}, std::make_shared<ScriptedDevice>()));
    zefwin::HoldScsiRequests(true);
  }
  // Takes void* because these tests send execute, abort, reset, inquiry and device type blocks,
  // each a structure of its own.
  static DWORD Send(void* srb) { return SendASPI32Command(static_cast<LPSRB>(srb)); }

  std::shared_ptr<ScriptedDevice> device_;
  Bytes in_ = Bytes(1, 0xEE);
};

TEST_F(HeldRequestTest, AHeldRequestWaitsUntilReleased) {
  // The wait of 15000 ms below runs out on this clock, so the test does not spend that time for
  // real.
  zefwin::ScopedVirtualClock clock(0, true);
  Event event;
  SRB_ExecSCSICmd srb = ExecBlock(kAt, {0x08, 0, 0, 0, 1, 0}, SRB_DIR_IN, in_.data(), 1, event.Handle());
  EXPECT_EQ(Send(&srb), DWORD{SS_PENDING});
  EXPECT_EQ(srb.SRB_Status, SS_PENDING);
  EXPECT_EQ(zefwin::HeldScsiRequestCount(), 1u);
  // Holding keeps the command from the device altogether; it is executed at the release, not run
  // early with its answer kept back.
  EXPECT_TRUE(device_->Requests().empty());
  // The caller's wait for the event runs out, as on a hung bus.
  EXPECT_EQ(WaitForSingleObject(event.Handle(), 15000), DWORD{WAIT_TIMEOUT});
  EXPECT_EQ(srb.SRB_Status, SS_PENDING);
  EXPECT_EQ(in_, Bytes{0xEE});

  zefwin::ReleaseHeldScsiRequests();
  EXPECT_EQ(WaitForSingleObject(event.Handle(), 15000), DWORD{WAIT_OBJECT_0});
  EXPECT_EQ(srb.SRB_Status, SS_COMP);
  EXPECT_EQ(in_, Bytes{0x42});
  EXPECT_EQ(device_->Requests().size(), 1u);
  EXPECT_EQ(zefwin::HeldScsiRequestCount(), 0u);
}

// There is no virtual clock here: the wait is without limit and ends only if the release on the
// other thread sets the event.
TEST_F(HeldRequestTest, AReleaseOnAnotherThreadWakesTheWaitingCaller) {
  Event event;
  SRB_ExecSCSICmd srb = ExecBlock(kAt, {0x08, 0, 0, 0, 1, 0}, SRB_DIR_IN, in_.data(), 1, event.Handle());
  ASSERT_EQ(Send(&srb), DWORD{SS_PENDING});
  auto release = [] {
    zefwin::ReleaseHeldScsiRequests();
    return DWORD{0};
  };
  HANDLE thread = RunThread(release);
  // The release may come before this wait starts. The event is manual-reset and stays set, so
  // either order works.
  EXPECT_EQ(WaitForSingleObject(event.Handle(), INFINITE), DWORD{WAIT_OBJECT_0});
  // Read right after the wait, so the status must be in the block before the event is set.
  EXPECT_EQ(srb.SRB_Status, SS_COMP);
  // Joined so that the release is not still running when the fixture is torn down.
  JoinThreads({thread});
}

TEST_F(HeldRequestTest, AnAbortEndsOnlyTheBlockItNames) {
  Event first;
  Event second;
  Bytes otherIn(1, 0xEE);
  SRB_ExecSCSICmd aborted = ExecBlock(kAt, {0x08, 0, 0, 0, 1, 0}, SRB_DIR_IN, in_.data(), 1, first.Handle());
  SRB_ExecSCSICmd kept = ExecBlock(kAt, {0x08, 0, 0, 0, 1, 0}, SRB_DIR_IN, otherIn.data(), 1, second.Handle());
  ASSERT_EQ(Send(&aborted), DWORD{SS_PENDING});
  ASSERT_EQ(Send(&kept), DWORD{SS_PENDING});

  // The abort names its victim by the address of the block. The two requests are otherwise alike
  // apart from buffer and event, so nothing else could tell them apart.
  SRB_Abort abort{SC_ABORT_SRB, 0, 0, 0, 0, &aborted};
  // The abort's own status is success; SS_ABORTED goes into the block it ended, and that block's
  // event is set so that a waiting caller wakes.
  EXPECT_EQ(Send(&abort), DWORD{SS_COMP});
  EXPECT_EQ(aborted.SRB_Status, SS_ABORTED);
  EXPECT_TRUE(first.IsSet());
  EXPECT_FALSE(second.IsSet());
  EXPECT_EQ(zefwin::HeldScsiRequestCount(), 1u);
  EXPECT_EQ(Send(&abort), DWORD{SS_ABORT_FAIL}) << "nothing pending is left to abort";
  // The block is pending, but the abort names adapter 1, which does not exist here. It is refused,
  // and the request stays held.
  SRB_Abort elsewhere{SC_ABORT_SRB, 0, 1, 0, 0, &kept};
  EXPECT_EQ(Send(&elsewhere), DWORD{SS_INVALID_HA});

  zefwin::ReleaseHeldScsiRequests();
  // Checked without a wait: the release has completed the request by the time it returns.
  EXPECT_EQ(kept.SRB_Status, SS_COMP);
  EXPECT_EQ(aborted.SRB_Status, SS_ABORTED);
  EXPECT_EQ(in_, Bytes{0xEE});
  EXPECT_EQ(otherIn, Bytes{0x42});
  // Only the kept request reached the device, so the release did not run the aborted one.
  EXPECT_EQ(device_->Requests().size(), 1u);
}

TEST_F(HeldRequestTest, ADeviceResetEndsWhatIsHeldForThatDevice) {
  Event resetDone;
  SRB_ExecSCSICmd here = ExecBlock(kAt, {0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
  SRB_ExecSCSICmd there = ExecBlock({0, 3, 0}, {0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
  ASSERT_EQ(Send(&here), DWORD{SS_PENDING});
  ASSERT_EQ(Send(&there), DWORD{SS_PENDING});
  SRB_BusDeviceReset reset{};
  reset.SRB_Cmd = SC_RESET_DEV;
  reset.SRB_Target = 2;
  reset.SRB_Flags = SRB_EVENT_NOTIFY;
  reset.SRB_PostProc = resetDone.Handle();
  // A reset is not held itself. It completes at once and signals its own event.
  EXPECT_EQ(Send(&reset), DWORD{SS_COMP});
  EXPECT_TRUE(resetDone.IsSet());
  EXPECT_EQ(here.SRB_Status, SS_ABORTED);
  EXPECT_EQ(there.SRB_Status, SS_PENDING);
  EXPECT_EQ(zefwin::HeldScsiRequestCount(), 1u);

  SRB_BusDeviceReset nobody{};
  nobody.SRB_Cmd = SC_RESET_DEV;
  nobody.SRB_Target = 9;
  EXPECT_EQ(Send(&nobody), DWORD{SS_NO_DEVICE});
  EXPECT_EQ(nobody.SRB_Status, SS_NO_DEVICE);
}

// A block stands for at most one pending request. Were the earlier one kept, a later release would
// write into a block its caller has already reused.
TEST_F(HeldRequestTest, ABlockSentAgainGivesUpTheEarlierRequest) {
  SRB_ExecSCSICmd srb = ExecBlock(kAt, {0x08, 0, 0, 0, 1, 0}, SRB_DIR_IN, in_.data(), 1);
  ASSERT_EQ(Send(&srb), DWORD{SS_PENDING});
  ASSERT_EQ(Send(&srb), DWORD{SS_PENDING});
  EXPECT_EQ(zefwin::HeldScsiRequestCount(), 1u);
  zefwin::HoldScsiRequests(false);
  // Sent again without holding, it runs now; nothing is left to write into it later.
  EXPECT_EQ(Send(&srb), DWORD{SS_COMP});
  EXPECT_EQ(zefwin::HeldScsiRequestCount(), 0u);
  zefwin::ReleaseHeldScsiRequests();
  // One request in total: the held one ran neither when holding was switched off, nor at the new
  // send, nor at the release.
  EXPECT_EQ(device_->Requests().size(), 1u);

  // Also when it comes back in a form that is refused.
  zefwin::HoldScsiRequests(true);
  ASSERT_EQ(Send(&srb), DWORD{SS_PENDING});
  // A zero CDB length makes the block invalid. The earlier request is given up all the same,
  // although the new one never starts.
  srb.SRB_CDBLen = 0;
  EXPECT_EQ(Send(&srb), DWORD{SS_INVALID_SRB});
  EXPECT_EQ(zefwin::HeldScsiRequestCount(), 0u);
}

TEST_F(HeldRequestTest, OnlyExecutionIsHeld) {
  SRB_HAInquiry inquiry = HaInquiryBlock(0);
  EXPECT_EQ(Send(&inquiry), DWORD{SS_COMP});
  SRB_GDEVBlock type{SC_GET_DEV_TYPE, 0, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(Send(&type), DWORD{SS_COMP});
  SRB_ExecSCSICmd refused = ExecBlock(kAt, {}, 0, nullptr, 0);
  EXPECT_EQ(Send(&refused), DWORD{SS_INVALID_SRB}) << "a refused block is not held";
  EXPECT_EQ(zefwin::HeldScsiRequestCount(), 0u);
}

}  // namespace
}  // namespace zeftest
