// Selecting through the Still Image pass-through: "STI - " names open the
// accepted device whose name ends in the four characters, every other name
// is a SCSI device's, and closing the transport closes the device.
#include <gtest/gtest.h>

#include "scsi_test_bus.h"
#include "transport/scsiiosti.h"
#include "win32/clock.h"

namespace zeftest {
namespace {

// Sets up four scripted devices on the virtual bus, shows three of them as Still Image devices
// (two with the family identity, one with a foreign one), and opens a transport. The tests pick a
// device by name with Select, send commands through the transport, and then read the request logs
// of the devices to see which one was reached. The fourth device is on the SCSI bus only and has
// its own INQUIRY data, so an answer tells it from the others. The device members are initialised
// before the constructor body runs, which is why the body can attach them.
class StiSelectTest : public TransportBusTest {
 protected:
  StiSelectTest() {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, first_));
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 5, 0}, second_));
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 6, 0}, InquiryDevice()));
    EXPECT_TRUE(zefwin::AttachScsiDevice({1, 3, 0}, scsiOnly_));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 2, 0}, FamilyIdentity(u"ZEFSTI\\0000")));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 5, 0}, FamilyIdentity(u"ZEFSTI\\0001")));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 6, 0}, ForeignIdentity(u"ZEFSTI\\0002")));
    sti_.Open(0);
  }

  // A standard INQUIRY through the selected device's command path.
  Bytes Inquire() {
    InquiryCDB command(SDKCdbNaming::StillImage);
    // The 0xEE fill makes a byte that the command did not write show up in the comparison with the
    // expected data.
    Bytes data(36, 0xEE);
    sti_.CommandIn(command, data);
    return data;
  }

  std::shared_ptr<ScriptedDevice> first_ = InquiryDevice();
  std::shared_ptr<ScriptedDevice> second_ = InquiryDevice();
  std::shared_ptr<ScriptedDevice> scsiOnly_ = InquiryDevice(kProbeInquiry);
  TestStiTransport sti_;
};

TEST_F(StiSelectTest, AStillImageNameOpensTheDeviceWhoseNameEndsInItsFourCharacters) {
  sti_.Select("STI - 0001");
  EXPECT_FALSE(sti_.IsScsiMode());
  EXPECT_EQ(sti_.GetStateFlag(), 0);
  ASSERT_NE(sti_.GetStiWorker(), nullptr);
  EXPECT_TRUE(sti_.GetStiWorker()->IsOpen());
  EXPECT_FALSE(sti_.GetTransferBuffer(4096)) << "no transfer buffer for a Still Image device";
  EXPECT_EQ(Inquire(), kScannerInquiry);
  // Both family devices give the same INQUIRY data, so only the request logs tell them apart. They
  // also show that selecting sends no command: the first device saw nothing, the second just the
  // one INQUIRY (0x12) from Inquire.
  EXPECT_TRUE(first_->Requests().empty());
  EXPECT_EQ(OperationsOf(*second_), Bytes{0x12});
}

TEST_F(StiSelectTest, ANameWithoutAnAcceptedDeviceIsRefused) {
  // The first name belongs to a device that is shown, but with a foreign identity; the second to
  // no device. "00001" has five characters after the prefix, though its last four are those of an
  // accepted device, and "STI -0000" lacks the blank that completes the prefix.
  for (const char* name : {"STI - 0002", "STI - 9999", "STI - 00001", "STI -0000"}) {
    EXPECT_EQ(RaisedCode([&] { sti_.Select(name); }), SDK_ERR_NOT_SUPPORTED) << name;
  }
}

TEST_F(StiSelectTest, ADeviceThatCannotBeOpenedIsBusy) {
  sti_.EnumReset();
  // Listed, then gone from the bus before it is opened.
  ASSERT_TRUE(zefwin::DetachScsiDevice({0, 5, 0}));
  // The code differs from the one for an unknown name: the device is still in the list but opening
  // it fails.
  EXPECT_EQ(RaisedCode([&] { sti_.Select("STI - 0001"); }), SDK_ERR_DEVICE_BUSY);
}

TEST_F(StiSelectTest, OtherNamesAreTheScsiPartsAndTheirInquiryIsMatched) {
  // The name gives adapter 1 and target 3, where scsiOnly_ is attached.
  sti_.Select("SCSI 1-3");
  EXPECT_TRUE(sti_.IsScsiMode());
  EXPECT_TRUE(sti_.GetTransferBuffer(4096));
  EXPECT_EQ(Inquire(), kProbeInquiry);
  // Just the first byte is compared here: the probe data starts with 03, as the next check shows,
  // and the scanner data does not.
  EXPECT_FALSE(sti_.MatchInquiry(HexOf(kScannerInquiry).c_str(), "1", 1));
  EXPECT_TRUE(sti_.MatchInquiry("03", "1", 1));
  // After an accepted Still Image device, a SCSI device is still matched for itself.
  sti_.Select("STI - 0000");
  EXPECT_TRUE(sti_.MatchInquiry(HexOf(kScannerInquiry).c_str(), "1", 36));
  sti_.Select("SCSI 1-3");
  EXPECT_FALSE(sti_.MatchInquiry(HexOf(kScannerInquiry).c_str(), "1", 36));
}

// Each command operation once, with the requests they made.
std::vector<zefwin::ScsiRequest> RunEveryCommandOperation(SDKSTIPassthroughC& dev, ScriptedDevice& device,
                                                          const Bytes& inquiryData) {
  // The device keeps its log for the whole test, so the count taken here lets the return statement
  // cut off requests made earlier.
  const size_t before = device.Requests().size();
  InquiryCDB inquiry(SDKCdbNaming::StillImage);
  InquiryData answer(SDKCdbNaming::StillImage);
  dev.Command(inquiry, answer, 36);
  EXPECT_EQ(Bytes(answer.GetBuffer(), answer.GetBuffer() + 36), inquiryData);
  // The refused 112-byte transfer must not reach the device; the caller proves this by counting
  // three requests, not four.
  EXPECT_EQ(RaisedCode([&] { dev.Command(inquiry, answer, 112); }), SDK_ERR_NOT_SUPPORTED);
  SendCDB send;
  send.SetTransferLength(3);
  dev.CommandOut(send, Bytes{1, 2, 3});
  Bytes none;
  dev.ExecCdb(Bytes{0x00, 0, 0, 0, 0, 0}, none, SDK_DIR_NONE);
  const std::vector<zefwin::ScsiRequest> requests = device.Requests();
  return {requests.begin() + static_cast<long>(before), requests.end()};
}

TEST_F(StiSelectTest, TheCommandOperationsGoToTheSelectedDevice) {
  for (const char* name : {"STI - 0000", "SCSI 1-3"}) {
    sti_.Select(name);
    // The mode is read after Select, so it names the device that this pass of the loop must reach.
    ScriptedDevice& device = sti_.IsScsiMode() ? *scsiOnly_ : *first_;
    const Bytes& inquiry = sti_.IsScsiMode() ? kProbeInquiry : kScannerInquiry;
    const std::vector<zefwin::ScsiRequest> requests = RunEveryCommandOperation(sti_, device, inquiry);
    // An ASSERT, because the checks below index the first three requests.
    ASSERT_EQ(requests.size(), 3u) << name;
    EXPECT_EQ(requests[0].cdb, (Bytes{0x12, 0, 0, 0, 36, 0}));
    EXPECT_EQ(requests[1].dataOut, (Bytes{1, 2, 3}));
    EXPECT_EQ(requests[2].cdb, (Bytes{0x00, 0, 0, 0, 0, 0}));
  }
}

TEST_F(StiSelectTest, TheDeviceStaysOpenAcrossDeselectAndIsClosedWithTheTransport) {
  zefwin::ScopedVirtualClock clock(0, true);
  sti_.Select("STI - 0000");
  sti_.LockedCall();
  sti_.Deselect();
  // Deselect neither closes the device nor gives up the lock taken before it: the other transport
  // is still refused below.
  EXPECT_TRUE(sti_.GetStiWorker()->IsOpen());
  EXPECT_EQ(Inquire(), kScannerInquiry);
  // Another transport cannot have the device while this one holds it.
  TestStiTransport other;
  other.Open(0);
  // Selecting a device that another transport holds succeeds; only the attempt to lock it raises
  // an error.
  other.Select("STI - 0000");
  EXPECT_EQ(RaisedCode([&] { other.LockedCall(); }), SDK_ERR_DEVICE_LOCKED);
  EXPECT_EQ(other.GetLockCount(), 0) << "a refused lock is no hold";
  // The lock is still held here, with no Unlock before. Close has to give it up, or the other
  // transport's next LockedCall would raise again and fail the test.
  sti_.Close();
  EXPECT_EQ(sti_.GetStiWorker(), nullptr);
  other.LockedCall();
  other.Unlock();
}

TEST_F(StiSelectTest, OpeningAgainEndsTheWorkerOfTheLastOpen) {
  sti_.Select("STI - 0000");
  ASSERT_NE(sti_.GetStiWorker(), nullptr);
  // There is no Close in between. Opening drops the worker, so a pointer taken from GetStiWorker
  // must not be used after it.
  sti_.Open(0);
  EXPECT_EQ(sti_.GetStiWorker(), nullptr);
  EXPECT_EQ(sti_.GetAspiVersion(), 0x4003Cu) << "the SCSI part was opened again";
}

}  // namespace
}  // namespace zeftest
