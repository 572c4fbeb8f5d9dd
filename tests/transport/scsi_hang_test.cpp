// A SCSI command that does not finish: past its time-out the user is asked
// whether to wait on; giving up aborts the request, and a hung command ends
// in -4410 even when it finishes while the dialog is up. While the
// transport probes on its own account, the request's own status counts.
#include <gtest/gtest.h>

#include "scsi_test_bus.h"
#include "win32/clock.h"
#include "winui/msgbox.h"

namespace zeftest {
namespace {

constexpr zefwin::ScsiAddress kAt{0, 3, 0};

class ScsiHangTest : public SelectedScsiDeviceTest {
 protected:
  ScsiHangTest() : SelectedScsiDeviceTest(kAt, "SCSI 3", InquiryDevice()) {
    zefwin::TakeMessageBoxCalls();
    zefwin::HoldScsiRequests(true);
  }
  ~ScsiHangTest() override {
    zefwin::SetMessageBoxPresenter(nullptr);
    zefwin::ScriptMessageBoxAnswers({});
    zefwin::HoldScsiRequests(false);
  }

  // Answers the dialog by letting the held requests finish, then Retry.
  static void FinishWhileAsked() {
    zefwin::SetMessageBoxPresenter([](const zefwin::MessageBoxCall&) {
      zefwin::ReleaseHeldScsiRequests();
      return IDRETRY;
    });
  }

  // Every time-out runs out at once.
  zefwin::ScopedVirtualClock clock_{0, true};
};

TEST_F(ScsiHangTest, CancelGivesTheRequestUpAndAnswers4410) {
  zefwin::ScriptMessageBoxAnswers({IDCANCEL});
  Bytes buffer(36, 0xEE);
  EXPECT_EQ(RaisedCode([&] { scsi_.Read(buffer); }), SDK_ERR_QUEUE_TIMEOUT);
  const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].caption, "SCSI Command Hung");
  EXPECT_EQ(boxes[0].text,
            "Retry means wait for command to abort, Cancel means exit loop.  Note that cancelling may cause "
            "unexpected results including crashing your computer");
  EXPECT_EQ(boxes[0].type, 0x35u);
  // Given up means aborted: nothing is written into the buffer afterwards.
  EXPECT_EQ(zefwin::HeldScsiRequestCount(), 0u);
  zefwin::ReleaseHeldScsiRequests();
  EXPECT_EQ(buffer, Bytes(36, 0xEE));
  EXPECT_TRUE(device_->Requests().empty());
}

TEST_F(ScsiHangTest, RetryWaitsAgainUntilTheRequestEndsOrIsGivenUp) {
  zefwin::ScriptMessageBoxAnswers({IDRETRY, IDRETRY, IDCANCEL});
  Bytes buffer(36);
  const DWORD before = GetTickCount();
  EXPECT_EQ(RaisedCode([&] { scsi_.Read(buffer); }), SDK_ERR_QUEUE_TIMEOUT);
  EXPECT_EQ(zefwin::TakeMessageBoxCalls().size(), 3u);
  // The command's time-out and 10 s, then 5 s after each Retry.
  EXPECT_EQ(GetTickCount() - before, SDK_SCSI_DEFAULT_TIMEOUT + 10000 + 2 * 5000);
}

TEST_F(ScsiHangTest, ACommandThatFinishesWhileTheDialogIsUpStillAnswers4410) {
  FinishWhileAsked();
  Bytes buffer(36, 0xEE);
  EXPECT_EQ(RaisedCode([&] { scsi_.Read(buffer); }), SDK_ERR_QUEUE_TIMEOUT);
  EXPECT_EQ(zefwin::TakeMessageBoxCalls().size(), 1u) << "asked once: the request ended";
  EXPECT_EQ(device_->Requests().size(), 1u);
}

TEST_F(ScsiHangTest, WhileProbingTheRequestsOwnStatusCounts) {
  const std::string hex = HexOf(kScannerInquiry);
  zefwin::ScriptMessageBoxAnswers({IDCANCEL});
  EXPECT_FALSE(scsi_.MatchInquiry(hex.c_str(), "1111", 36));
  FinishWhileAsked();
  EXPECT_TRUE(scsi_.MatchInquiry(hex.c_str(), "1111", 36)) << "the inquiry finished after a Retry";
  EXPECT_EQ(zefwin::TakeMessageBoxCalls().size(), 2u);
}

}  // namespace
}  // namespace zeftest
