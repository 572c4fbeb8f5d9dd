// Commands through the Still Image pass-through, with and without WOW64:
// data both ways, REQUEST SENSE after a status that is not good, the CDBs
// refused before anything is sent, a status that never came back read as
// an error, the status area as error codes, and "None".
#include <gtest/gtest.h>

#include "scsi_test_bus.h"
#include "transport/scsiiosti.h"

namespace zeftest {
namespace {

// Sends SCSI commands through the Still Image pass-through to scripted devices and checks what
// reached the device, what came back into the buffer and which code was raised. A device is
// attached at this address, shown as Still Image and selected by its "STI - " name; ExecSti then
// carries the CDB and the data. RecordingStiTransport notes each status on its way to evaluation,
// so the order of a command and its sense request can be seen. The StiCommandTest cases run with
// and without WOW64. Status codes are also checked directly, without a device.
constexpr zefwin::ScsiAddress kAt{0, 2, 0};

// What a driver class sees of the statuses it is given to evaluate.
class RecordingStiTransport : public TestStiTransport {
 public:
  // Records before handing on, because the base raises on a bad status and a line after the call
  // would then be skipped. Calls without a status area and those in SCSI mode are not recorded.
  void CheckStatus(long code, const void* status) override {
    if (status && !IsScsiMode()) statuses.push_back(static_cast<const StatusArea*>(status)->status);
    TestStiTransport::CheckStatus(code, status);
  }
  std::vector<uint32_t> statuses;
};

// Reads get as many bytes as they have room for, and an INQUIRY with
// allocation length 0x99 ends in a check condition.
zefwin::ScsiAnswer Answer(const zefwin::ScsiRequest& request) {
  if (request.cdb[0] == 0x12 && request.cdb[4] == 0x99) return CheckCondition(Bytes(18, 0x70));
  if (request.cdb[0] == 0x03) return {scsibus::BusStatus::kDone, 0, {}, Bytes(request.dataInRoom, 0x70)};
  return {scsibus::BusStatus::kDone, 0, {}, Bytes(request.dataInRoom, 0x5A)};
}

class StiCommandTest : public TransportBusTest, public ::testing::WithParamInterface<bool> {
 protected:
  // WOW64 is set before Open and Select, so that everything the transport does for the device runs
  // under the case's setting.
  StiCommandTest() {
    zefwin::SetWow64ForTests(GetParam());
    EXPECT_TRUE(zefwin::AttachScsiDevice(kAt, device_));
    EXPECT_TRUE(zefwin::ShowAsStillImage(kAt, FamilyIdentity(u"ZEFSTI\\0000")));
    sti_.Open(0);
    sti_.Select("STI - 0000");
  }

  // A cdbLength of 0 leaves the length to the operation code's group; another value states it
  // outright.
  void Run(const Bytes& cdb, uint32_t cdbLength, Bytes& data, uint32_t direction) {
    sti_.ExecSti(cdb, cdbLength, data, direction);
  }

  std::shared_ptr<ScriptedDevice> device_ = std::make_shared<ScriptedDevice>(Answer);
  RecordingStiTransport sti_;
};

TEST_P(StiCommandTest, DataTravelBothWaysUnderTheDeviceLock) {
  ASSERT_EQ(sti_.GetStiWorker()->IsWow64(), GetParam());
  Bytes out = Text("INFOx0000000");
  // Byte 4 announces 12, the exact length of the text to be sent.
  Run({0x0A, 0, 0, 0, 12, 0}, 0, out, SDK_DIR_OUT);
  Bytes in(300, 0xEE);
  // 0x012C in the CDB is 300, the same as the buffer's size. The 0xEE filling shows whether the
  // answer really replaced the contents.
  Run({0x08, 0, 0, 0x01, 0x2C, 0}, 0, in, SDK_DIR_IN);
  EXPECT_EQ(in, Bytes(300, 0x5A));
  Bytes none;
  Run({0x00, 0, 0, 0, 0, 0}, 0, none, SDK_DIR_NONE);
  const std::vector<zefwin::ScsiRequest> requests = device_->Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].dataOut, out);
  EXPECT_EQ(requests[1].dataInRoom, 300u);
  EXPECT_EQ(requests[2].direction, scsibus::Direction::kNone);
  // One good status for each of the three commands and no more, so a good command brings no sense
  // request.
  EXPECT_EQ(sti_.statuses, (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(sti_.GetLockCount(), 0);
}

TEST_P(StiCommandTest, AStatusThatIsNotGoodIsFollowedByRequestSense) {
  // 0x99 is the allocation length for which Answer gives a check condition; the buffer has the
  // same size.
  Bytes in(0x99, 0xEE);
  EXPECT_EQ(RaisedCode([&] { Run({0x12, 0, 0, 0, 0x99, 0}, 0, in, SDK_DIR_IN); }), SDK_ERR_COMMAND_FAILED);
  const std::vector<zefwin::ScsiRequest> requests = device_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].cdb, (Bytes{0x03, 0, 0, 0, 14, 0}));
  // The sense request's own good status, then the failed command's: 4 after the fetch.
  EXPECT_EQ(sti_.statuses, (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(sti_.GetLockCount(), 0);

  // Asks for more sense bytes than the status area holds, so the request that goes out is cut to
  // 64.
  sti_.SetSenseLength(100);
  RaisedCode([&] { Run({0x12, 0, 0, 0, 0x99, 0}, 0, in, SDK_DIR_IN); });
  EXPECT_EQ(device_->Requests().back().cdb, (Bytes{0x03, 0, 0, 0, 64, 0})) << "at most the status area's room";
}

TEST_P(StiCommandTest, ASenseRequestThatFailsIsNotFollowedByAnother) {
  auto failing = std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest&) { return CheckCondition({}); });
  // Takes the place of the fixture's device at the same address, so the selected name now leads to
  // a device that fails every command.
  ASSERT_TRUE(zefwin::AttachScsiDevice(kAt, failing));
  Bytes in(4);
  // Without WOW64 the failed sense request brings its status back; under
  // WOW64 its answer is short of the data asked for, so it brings none.
  EXPECT_EQ(RaisedCode([&] { Run({0x08, 0, 0, 0, 4, 0}, 0, in, SDK_DIR_IN); }),
            GetParam() ? SDK_ERR_REQUEST_PENDING : SDK_ERR_COMMAND_FAILED);
  // The read and exactly one sense request. If a failed sense request were followed by another,
  // this device would keep them going without end.
  EXPECT_EQ(OperationsOf(*failing), (Bytes{0x08, 0x03}));
  EXPECT_EQ(sti_.GetLockCount(), 0);
}

struct RefusedCdb {
  Bytes cdb;
  uint32_t cdbLength;
};

TEST_P(StiCommandTest, ACdbWithoutRoomInTheRequestIsRefusedBeforeAnythingIsSent) {
  // The group is the top three bits of the operation code: 0xA8 >> 5 is 5, 0x60 >> 5 is 3 and 0x28
  // >> 5 is 1. The third case states its length itself, and 11 is refused although 0x08 belongs to
  // group 0.
  const RefusedCdb refused[] = {
      {Bytes(12, 0xA8), 0},  // group 5: 12 bytes
      {Bytes(6, 0x60), 0},   // group 3: no standard length
      {Bytes(11, 0x08), 11},
      {Bytes(6, 0x28), 0},  // 10 bytes by its group, 6 given
  };
  for (const RefusedCdb& c : refused) {
    Bytes in(4, 0xEE);
    EXPECT_EQ(RaisedCode([&] { Run(c.cdb, c.cdbLength, in, SDK_DIR_IN); }), SDK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(in, Bytes(4, 0xEE));
  }
  EXPECT_TRUE(device_->Requests().empty());
  EXPECT_EQ(sti_.GetLockCount(), 0);
}

TEST_P(StiCommandTest, NoneMovesNothing) {
  sti_.Select(SDK_DEVICE_NONE);
  Bytes in(4, 0xEE);
  Run({0x08, 0, 0, 0, 4, 0}, 0, in, SDK_DIR_IN);
  // With "None" selected a read succeeds and clears the buffer, so the caller finds zeros and not
  // its old contents.
  EXPECT_EQ(in, Bytes(4, 0));
  EXPECT_TRUE(device_->Requests().empty());
}

TEST_P(StiCommandTest, AStatusThatNeverCameBackIsNotTakenFromTheCommandBefore) {
  Bytes in(8, 0xEE);
  // This good read comes first so that a good status exists which the next command could wrongly
  // pick up.
  Run({0x08, 0, 0, 0, 8, 0}, 0, in, SDK_DIR_IN);
  // Closes the device beneath the transport, which still has it selected; the next command then
  // cannot reach it.
  sti_.GetStiWorker()->CloseDevice();
  // The status area has to be reset for each command: a status left at 0 reads as
  // SDK_ERR_REQUEST_PENDING, while the old 1 would pass as success.
  EXPECT_EQ(RaisedCode([&] { Run({0x08, 0, 0, 0, 8, 0}, 0, in, SDK_DIR_IN); }), SDK_ERR_REQUEST_PENDING);
  EXPECT_EQ(device_->Requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Wow64, StiCommandTest, ::testing::Values(false, true));

TEST_F(TransportBusTest, UnderWow64AShortAnswerLeavesTheBufferAndIsAnError) {
  zefwin::SetWow64ForTests(true);
  auto device = std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest& request) {
    // Only the read of 100 bytes comes back short, with 10. The 20-byte read and the sense request
    // get all they ask for.
    const uint32_t count = request.dataInRoom == 100 ? 10 : request.dataInRoom;
    return zefwin::ScsiAnswer{scsibus::BusStatus::kDone, 0, {}, Bytes(count, 0x5A)};
  });
  ASSERT_TRUE(zefwin::AttachScsiDevice(kAt, device));
  ASSERT_TRUE(zefwin::ShowAsStillImage(kAt, FamilyIdentity(u"ZEFSTI\\0000")));
  auto transport = std::make_unique<RecordingStiTransport>();  // on the heap (see StiWorkerThreadTest)
  RecordingStiTransport& sti = *transport;
  sti.Open(0);
  sti.Select("STI - 0000");
  Bytes good(20, 0xEE);
  sti.ExecSti(Bytes{0x08, 0, 0, 0, 20, 0}, 0, good, SDK_DIR_IN);
  EXPECT_EQ(good, Bytes(20, 0x5A));
  Bytes shortened(100, 0xEE);
  // The sense request is answered in full here, so the code is SDK_ERR_COMMAND_FAILED. When that
  // answer is short as well, WOW64 gives SDK_ERR_REQUEST_PENDING.
  EXPECT_EQ(RaisedCode([&] { sti.ExecSti(Bytes{0x08, 0, 0, 0, 100, 0}, 0, shortened, SDK_DIR_IN); }),
            SDK_ERR_COMMAND_FAILED);
  EXPECT_EQ(shortened, Bytes(100, 0xEE)) << "an answer of the wrong size is not taken";
  // The good read, the short read and the sense request that the short one set off.
  EXPECT_EQ(OperationsOf(*device), (Bytes{0x08, 0x08, 0x03}));
}

struct StatusCase {
  uint32_t status;
  long code;
};

class StiStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StiStatusTest, TheStatusAreaGivesTheCode) {
  TestStiTransport sti;
  SDKSTIPassthroughC::StatusArea area{GetParam().status, {}};
  EXPECT_EQ(RaisedCode([&] { sti.CheckStatus(0, &area); }), GetParam().code);
  // A code that is already an error wins over the status area, even over a good status.
  EXPECT_EQ(RaisedCode([&] { sti.CheckStatus(SDK_ERR_DEVICE_BUSY, &area); }), SDK_ERR_DEVICE_BUSY);
  // Without a status area only the code counts, and 0 raises nothing.
  EXPECT_EQ(RaisedCode([&] { sti.CheckStatus(0, nullptr); }), 0);
}

// The accepted values are not one range: 0xE0, 0xE4 and 0xE6 pass, while 0xE1 between them is a
// failure.
INSTANTIATE_TEST_SUITE_P(Statuses, StiStatusTest,
                         ::testing::Values(StatusCase{1, 0}, StatusCase{3, 0}, StatusCase{0xE0, 0},
                                           StatusCase{0xE4, 0}, StatusCase{0xE6, 0},
                                           StatusCase{0, SDK_ERR_REQUEST_PENDING},
                                           StatusCase{2, SDK_ERR_REQUEST_ABORTED},
                                           StatusCase{0x80, SDK_ERR_INVALID_COMMAND},
                                           StatusCase{0x81, SDK_ERR_INVALID_ADAPTER},
                                           StatusCase{0x82, SDK_ERR_NO_DEVICE},
                                           StatusCase{4, SDK_ERR_COMMAND_FAILED},
                                           StatusCase{0xE1, SDK_ERR_COMMAND_FAILED}));

}  // namespace
}  // namespace zeftest
