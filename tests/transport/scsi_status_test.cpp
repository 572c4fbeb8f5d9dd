// A SCSI command's outcome: the request and target statuses as error codes,
// the CDB length by group code and the CDBs refused before anything is
// sent, the time-out handed to the manager, and a device that is "None".
#include <gtest/gtest.h>

#include "scsi_test_bus.h"

namespace zeftest {
namespace {

// Checks which error code the end of a command gives, and which request the transport builds for
// it. CheckStatus is first called directly on request blocks filled in by hand, with no bus
// involved. After that whole commands run against a scripted device at this address, whose log of
// requests shows what was really sent. A command the transport refuses by itself leaves that log
// empty, which tells a refusal from a failure that the device answered.
constexpr zefwin::ScsiAddress kAt{0, 3, 0};

struct StatusCase {
  BYTE status;
  BYTE adapter;
  BYTE target;
  long code;
};

class ScsiRequestStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ScsiRequestStatusTest, TheRequestsStatusesGiveTheCode) {
  const StatusCase& c = GetParam();
  SRB_ExecSCSICmd srb{};
  srb.SRB_Status = c.status;
  srb.SRB_HaStat = c.adapter;
  srb.SRB_TargStat = c.target;
  SDKScsiC scsi;
  EXPECT_EQ(RaisedCode([&] { scsi.CheckStatus(0, &srb); }), c.code);
  // The caller's code wins over whatever the request says: even the SS_NO_DEVICE case must give
  // the queue time-out here.
  EXPECT_EQ(RaisedCode([&] { scsi.CheckStatus(SDK_ERR_QUEUE_TIMEOUT, &srb); }), SDK_ERR_QUEUE_TIMEOUT)
      << "a code of its own is raised as it is";
}

// SS_COMP alone is not success: the target status is looked at next, where 0x08 and 0x18 have
// codes of their own while 0x02 and 0x28 share the general one. An adapter status such as
// HASTAT_SEL_TO fails the command even with target status 0.
INSTANTIATE_TEST_SUITE_P(Statuses, ScsiRequestStatusTest,
                         ::testing::Values(StatusCase{SS_COMP, 0, 0x00, 0},
                                           StatusCase{SS_COMP, 0, 0x02, SDK_ERR_COMMAND_FAILED},
                                           StatusCase{SS_COMP, 0, 0x08, SDK_ERR_DEVICE_BUSY},
                                           StatusCase{SS_COMP, 0, 0x18, SDK_ERR_RESERVATION_CONFLICT},
                                           StatusCase{SS_COMP, 0, 0x28, SDK_ERR_COMMAND_FAILED},
                                           StatusCase{SS_COMP, HASTAT_SEL_TO, 0, SDK_ERR_COMMAND_FAILED},
                                           StatusCase{SS_PENDING, 0, 0, SDK_ERR_REQUEST_PENDING},
                                           StatusCase{SS_ABORTED, 0, 0, SDK_ERR_REQUEST_ABORTED},
                                           StatusCase{SS_INVALID_CMD, 0, 0, SDK_ERR_INVALID_COMMAND},
                                           StatusCase{SS_INVALID_HA, 0, 0, SDK_ERR_INVALID_ADAPTER},
                                           StatusCase{SS_NO_DEVICE, 0, 0, SDK_ERR_NO_DEVICE},
                                           StatusCase{SS_ERR, HASTAT_DO_DU, 0, SDK_ERR_COMMAND_FAILED},
                                           StatusCase{SS_INVALID_SRB, 0, 0, SDK_ERR_COMMAND_FAILED}));

TEST(ScsiNoRequestTest, WithoutARequestOnlyTheCodeCounts) {
  SDKScsiC scsi;
  EXPECT_EQ(RaisedCode([&] { scsi.CheckStatus(0, nullptr); }), 0);
  EXPECT_EQ(RaisedCode([&] { scsi.CheckStatus(SDK_ERR_NOT_SUPPORTED, nullptr); }), SDK_ERR_NOT_SUPPORTED);
}

// A device whose every command ends with the target status given.
std::shared_ptr<ScriptedDevice> DeviceAnswering(uint8_t status) {
  // The status is captured by value because the device keeps the script after this function has
  // returned.
  return std::make_shared<ScriptedDevice>([status](const zefwin::ScsiRequest&) {
    zefwin::ScsiAnswer answer;
    answer.status = status;
    if (status == scsibus::kStatusCheckCondition) answer.sense = Bytes(18, 0x70);
    return answer;
  });
}

struct CommandCase {
  const char* name;  // the device selected
  uint8_t status;    // what the device at kAt answers
  long code;
};

class ScsiCommandStatusTest : public TransportBusTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ScsiCommandStatusTest, ACommandRaisesWhatItsRequestEndedWith) {
  ASSERT_TRUE(zefwin::AttachScsiDevice(kAt, DeviceAnswering(GetParam().status)));
  SDKScsiC scsi;
  scsi.Open(0);
  scsi.Select(GetParam().name);
  EXPECT_EQ(RaisedCode([&] { scsi.Write(Text("INFOx0000000")); }), GetParam().code);
}

// In the last two rows the name points away from kAt, so the device's status plays no part: target
// 4 has nothing attached, and adapter 5 does not exist on this bus.
INSTANTIATE_TEST_SUITE_P(Outcomes, ScsiCommandStatusTest,
                         ::testing::Values(CommandCase{"SCSI 3", 0x00, 0},
                                           CommandCase{"SCSI 3", 0x08, SDK_ERR_DEVICE_BUSY},
                                           CommandCase{"SCSI 3", 0x18, SDK_ERR_RESERVATION_CONFLICT},
                                           CommandCase{"SCSI 3", 0x02, SDK_ERR_COMMAND_FAILED},
                                           CommandCase{"SCSI 4", 0x00, SDK_ERR_NO_DEVICE},
                                           CommandCase{"SCSI 5-3", 0x00, SDK_ERR_INVALID_ADAPTER}));

// Reads get as many bytes as they have room for.
class ScsiCommandTest : public SelectedScsiDeviceTest {
 protected:
  // Filling the whole room means a read does not end in an underrun, whatever length a test asks
  // for.
  ScsiCommandTest()
      : SelectedScsiDeviceTest(kAt, "SCSI 3", std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest& r) {
                                 return zefwin::ScsiAnswer{scsibus::BusStatus::kDone, 0, {}, Bytes(r.dataInRoom, 0x5A)};
                               })) {}
};

struct CdbCase {
  uint8_t operation;
  // 0 leaves the length to the operation code.
  uint32_t explicitLength;
  size_t sent;  // 0: refused
};

class ScsiCdbLengthTest : public ScsiCommandTest, public ::testing::WithParamInterface<CdbCase> {};

TEST_P(ScsiCdbLengthTest, TheGroupCodeGivesTheLengthAndALengthWithoutRoomIsRefused) {
  const CdbCase& c = GetParam();
  // One byte more than a request holds, so the explicit length 17 is refused for the limit of 16
  // and not because too few bytes were given.
  Bytes cdb(17, 0);
  cdb[0] = c.operation;
  const long code = RaisedCode([&] { scsi_.ExecuteSrb(cdb, c.explicitLength, {}, SDK_DIR_NONE); });
  EXPECT_EQ(code, c.sent == 0 ? SDK_ERR_NOT_SUPPORTED : 0);
  const std::vector<zefwin::ScsiRequest> requests = device_->Requests();
  std::vector<size_t> lengths;
  for (const zefwin::ScsiRequest& request : requests) lengths.push_back(request.cdb.size());
  EXPECT_EQ(lengths, c.sent == 0 ? std::vector<size_t>{} : std::vector<size_t>{c.sent});
}

// The group code is the top three bits of the operation code: 0x28 >> 5 is 1 and gives 10 bytes,
// 0xA8 >> 5 is 5 and gives 12, 0xC1 >> 5 is 6 and gives 6. Groups 3 (0x60) and 4 (0x80) have no
// length, so they are refused unless the caller gives one.
INSTANTIATE_TEST_SUITE_P(Groups, ScsiCdbLengthTest,
                         ::testing::Values(CdbCase{0x08, 0, 6}, CdbCase{0x28, 0, 10}, CdbCase{0x5A, 0, 10},
                                           CdbCase{0x60, 0, 0}, CdbCase{0x80, 0, 0}, CdbCase{0xA8, 0, 12},
                                           CdbCase{0xC1, 0, 6}, CdbCase{0xE0, 0, 10},
                                           // An explicit length wins; the request holds 16 bytes.
                                           CdbCase{0x60, 7, 7}, CdbCase{0x08, 16, 16}, CdbCase{0x08, 17, 0}));

TEST_F(ScsiCommandTest, ACdbLongerThanTheBytesGivenIsRefused) {
  // Operation 0x28 calls for 10 bytes and only 6 are here; sending it would mean reading past the
  // end of them.
  const Bytes cdb{0x28, 0, 0, 0, 0, 0};
  EXPECT_EQ(RaisedCode([&] { scsi_.ExecuteSrb(cdb, 0, {}, SDK_DIR_NONE); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_TRUE(device_->Requests().empty());
}

TEST_F(ScsiCommandTest, TheTimeOutGoesToTheManagerInWholeSecondsOnceBeforeTheNextCommand) {
  const Bytes unit{0x1C, 'X'};
  scsi_.Write(unit);
  // SetTimeout returns the previous value and sends nothing itself; the next Write hands the new
  // one over.
  EXPECT_EQ(scsi_.SetTimeout(2500), SDK_SCSI_DEFAULT_TIMEOUT);
  scsi_.Write(unit);
  scsi_.Write(unit);
  scsi_.SetTimeout(2500);
  scsi_.Write(unit);
  scsi_.SetTimeout(1000);
  scsi_.Write(unit);
  const std::vector<zefwin::ScsiTimeoutSetting> sent = zefwin::ScsiTimeoutsSet();
  // Five commands but three settings: the first Write sends the default, 5 s; 2500 ms is rounded
  // up to 3 s and sent once for the next two; setting 2500 again changes nothing, so nothing is
  // sent; 1000 ms goes out as 1 s.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].seconds, 5u);
  EXPECT_EQ(sent[1].seconds, 3u);
  EXPECT_EQ(sent[2].seconds, 1u);
  EXPECT_EQ(sent[1].address, kAt);
  EXPECT_EQ(device_->Requests().size(), 5u);
}

TEST_F(ScsiCommandTest, ADeviceThatIsNoneMovesNothing) {
  scsi_.Select(SDK_DEVICE_NONE);
  Bytes buffer(8, 0xEE);
  // The read counts as a success of full length, and the zeros replacing 0xEE show that the buffer
  // is cleared and not left as it was.
  EXPECT_EQ(scsi_.Read(buffer), 8u);
  EXPECT_EQ(buffer, Bytes(8, 0));
  scsi_.Write(Text("INFOx0000000"));
  EXPECT_TRUE(device_->Requests().empty());
}

TEST_F(ScsiCommandTest, ReadAndWriteCarryTheBytesInReadAndSend) {
  const Bytes unit = Text("INFOx0000000");
  scsi_.Write(unit);
  Bytes buffer(4, 0xEE);
  EXPECT_EQ(scsi_.Read(buffer), 4u);
  EXPECT_EQ(buffer, Bytes(4, 0x5A));
  const std::vector<zefwin::ScsiRequest> requests = device_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The length goes into byte 4 of the six-byte CDB: 12 for the text sent, and 4 for the read
  // buffer below.
  EXPECT_EQ(requests[0].cdb, (Bytes{0x0A, 0, 0, 0, 12, 0}));
  EXPECT_EQ(requests[0].dataOut, unit);
  EXPECT_EQ(requests[1].cdb, (Bytes{0x08, 0, 0, 0, 4, 0}));
  EXPECT_EQ(requests[1].dataInRoom, 4u);
}

}  // namespace
}  // namespace zeftest
