// SC_EXEC_SCSI_CMD against a device of the test: what the device is sent,
// what comes back into the caller's block and buffer, the statuses, and
// the blocks that are refused before anything moves.
#include <gtest/gtest.h>

#include "srb_builder.h"

namespace zeftest {
namespace {

constexpr zefwin::ScsiAddress kAt{0, 2, 0};
// Eighteen bytes, the 8 of the fixed part plus the 10 that byte 7 announces. That is longer than
// the SENSE_LEN of 14 that ExecBlock asks for, so a cut is visible.
const Bytes kSense = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0, 0, 0, 0, 0};

class ExecCommandTest : public BusTest {
 protected:
  // Returns the device so that a test can read afterwards what it was sent. The loops empty the
  // bus before they call this again, because each pass attaches a new device at the same address.
  std::shared_ptr<ScriptedDevice> Attach(ScriptedDevice::Script script = {}) {
    auto device = std::make_shared<ScriptedDevice>(std::move(script));
    EXPECT_TRUE(zefwin::AttachScsiDevice(kAt, device));
    return device;
  }
  static DWORD Send(SRB_ExecSCSICmd& srb) { return SendASPI32Command(reinterpret_cast<LPSRB>(&srb)); }
};

TEST_F(ExecCommandTest, DataMoveBothWaysAndTheEventIsSet) {
  const Bytes reply = {1, 2, 3, 4, 5, 6, 7, 8};
  auto device = Attach([&](const zefwin::ScsiRequest& request) {
    zefwin::ScsiAnswer answer;
    // Only the read gets data. The other two commands leave no room for any, and an answer longer
    // than its room is a link failure.
    if (request.direction == scsibus::Direction::kIn) answer.dataIn = reply;
    return answer;
  });
  Event event;
  // The filler differs from every byte of the reply, so a byte that was not written shows.
  Bytes in(8, 0xEE);
  SRB_ExecSCSICmd read = ExecBlock(kAt, {0x08, 0, 0, 0, 8, 0}, SRB_DIR_IN, in.data(), 8, event.Handle());
  EXPECT_EQ(Send(read), DWORD{SS_COMP});
  // The status is both returned and stored in the block. ExecBlock put 0x55 there, so this fails
  // if the field is never written.
  EXPECT_EQ(read.SRB_Status, SS_COMP);
  EXPECT_EQ(read.SRB_HaStat, HASTAT_OK);
  EXPECT_EQ(read.SRB_TargStat, 0);
  EXPECT_EQ(in, reply);
  EXPECT_TRUE(event.IsSet());

  Bytes out = Text("INFOx0000000");
  SRB_ExecSCSICmd send = ExecBlock(kAt, {0x0A, 0, 0, 0, 12, 0}, SRB_DIR_OUT, out.data(), 12);
  EXPECT_EQ(Send(send), DWORD{SS_COMP});
  // With neither direction flag and no buffer, the device must see kNone rather than an empty
  // transfer in some direction.
  SRB_ExecSCSICmd none = ExecBlock(kAt, {0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
  EXPECT_EQ(Send(none), DWORD{SS_COMP});

  const std::vector<zefwin::ScsiRequest> sent = device->Requests();
  // An assertion that stops the test, because the lines below index the three requests.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].direction, scsibus::Direction::kIn);
  EXPECT_EQ(sent[0].dataInRoom, 8u);
  EXPECT_EQ(sent[0].cdb, (Bytes{0x08, 0, 0, 0, 8, 0}));
  EXPECT_EQ(sent[1].direction, scsibus::Direction::kOut);
  EXPECT_EQ(sent[1].dataOut, out);
  EXPECT_EQ(sent[1].dataInRoom, 0u);
  EXPECT_EQ(sent[2].direction, scsibus::Direction::kNone);
  EXPECT_TRUE(sent[2].dataOut.empty());
  for (const zefwin::ScsiRequest& request : sent) {
    EXPECT_EQ(request.target, 2);
    EXPECT_EQ(request.lun, 0);
  }
}

TEST_F(ExecCommandTest, TheWholeCdbAreaReachesTheDevice) {
  auto device = Attach();
  // Sixteen different bytes, so that a CDB that is cut, shifted or padded would not compare equal.
  const Bytes cdb = {0xA8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  SRB_ExecSCSICmd srb = ExecBlock(kAt, cdb, 0, nullptr, 0);
  EXPECT_EQ(Send(srb), DWORD{SS_COMP});
  ASSERT_EQ(device->Requests().size(), 1u);
  EXPECT_EQ(device->Requests()[0].cdb, cdb);
}

// A target status other than good still ends in SS_COMP with HASTAT_OK. The caller learns of it
// only from SRB_TargStat, and for a check condition from the sense bytes.
TEST_F(ExecCommandTest, TargetStatusesCompleteTheRequest) {
  struct Case {
    const char* what;
    zefwin::ScsiAnswer answer;
    BYTE targetStatus;
  } cases[] = {
      {"check condition", CheckCondition(kSense), 0x02},
      {"busy", {scsibus::BusStatus::kDone, scsibus::kStatusBusy, {}, {}}, 0x08},
      {"reservation conflict", {scsibus::BusStatus::kDone, 0x18, {}, {}}, 0x18},
  };
  for (const Case& c : cases) {
    // The device of the previous case is still at kAt; it has to go before the next one is
    // attached.
    zefwin::ResetScsiBus();
    Attach([&](const zefwin::ScsiRequest&) { return c.answer; });
    // The caller's block is larger than the structure, as callers make it.
    struct {
      SRB_ExecSCSICmd srb;
      BYTE beyond[16];
    } block{};
    Bytes in(4, 0xEE);
    block.srb = ExecBlock(kAt, {0x08, 0, 0, 0, 4, 0}, SRB_DIR_IN, in.data(), 4);
    std::memset(block.srb.SenseArea, 0xEE, sizeof block.srb.SenseArea);
    std::memset(block.beyond, 0xEE, sizeof block.beyond);
    EXPECT_EQ(Send(block.srb), DWORD{SS_COMP}) << c.what;
    EXPECT_EQ(block.srb.SRB_HaStat, HASTAT_OK) << c.what;
    EXPECT_EQ(block.srb.SRB_TargStat, c.targetStatus) << c.what;
    EXPECT_EQ(in, Bytes(4, 0xEE)) << c.what;
    // Sense data only for a check condition, cut to SRB_SenseLen.
    Bytes sense(block.srb.SenseArea, block.srb.SenseArea + SENSE_LEN);
    // Of the 18 bytes in kSense the first 14 are expected and the last 4 are dropped. For busy and
    // reservation conflict the 0xEE filler must be untouched.
    const Bytes expected = c.targetStatus == 2 ? Bytes(kSense.begin(), kSense.begin() + SENSE_LEN) : Bytes(14, 0xEE);
    EXPECT_EQ(sense, expected) << c.what;
    // The byte right after the 14 requested ones keeps its filler, which shows that the copy
    // stopped at SRB_SenseLen.
    EXPECT_EQ(block.srb.SenseArea[SENSE_LEN], 0xEE) << c.what;
  }
}

TEST_F(ExecCommandTest, ShortSenseClearsTheRestOfTheSenseRoom) {
  Attach([](const zefwin::ScsiRequest&) { return CheckCondition({0x70, 0, 0x02}); });
  SRB_ExecSCSICmd srb = ExecBlock(kAt, {0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
  std::memset(srb.SenseArea, 0xEE, sizeof srb.SenseArea);
  EXPECT_EQ(Send(srb), DWORD{SS_COMP});
  // Three sense bytes came for a room of 14. The other 11 must read as zero and not as the 0xEE
  // filler, so that a caller does not take stale bytes for sense data.
  Bytes expected(SENSE_LEN, 0);
  expected[0] = 0x70;
  expected[2] = 0x02;
  EXPECT_EQ(Bytes(srb.SenseArea, srb.SenseArea + SENSE_LEN), expected);
}

TEST_F(ExecCommandTest, AShortAnswerIsAnUnderrunNeverAFullSuccess) {
  Attach([](const zefwin::ScsiRequest&) { return zefwin::ScsiAnswer{scsibus::BusStatus::kDone, 0, {}, {9, 9, 9}}; });
  // The same short answer is read without and with the residual flag; the flag changes only what
  // SRB_BufLen holds afterwards.
  for (const bool residual : {false, true}) {
    Bytes in(8, 0xEE);
    SRB_ExecSCSICmd srb = ExecBlock(kAt, {0x08, 0, 0, 0, 8, 0},
                                    SRB_DIR_IN | (residual ? SRB_ENABLE_RESIDUAL_COUNT : 0), in.data(), 8);
    EXPECT_EQ(Send(srb), DWORD{SS_ERR});
    EXPECT_EQ(srb.SRB_HaStat, HASTAT_DO_DU);
    EXPECT_EQ(srb.SRB_TargStat, 0);
    EXPECT_EQ(in, (Bytes{9, 9, 9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE})) << "only what came is written";
    // Three of eight bytes came. With the flag the field becomes the missing 8 - 3 = 5, without it
    // the length the caller asked for stays.
    EXPECT_EQ(srb.SRB_BufLen, residual ? 5u : 8u);
  }
}

// These requests were accepted and then failed, so the event is set each time. A missing unit is
// told apart by SS_NO_DEVICE with a clean adapter status, the others are SS_ERR with the reason in
// SRB_HaStat.
TEST_F(ExecCommandTest, FailuresOfTheLinkAreAdapterErrors) {
  struct Case {
    const char* what;
    ScriptedDevice::Script script;
    BYTE status;
    BYTE adapterStatus;
  } cases[] = {
      {"more data than room",
       [](const zefwin::ScsiRequest&) { return zefwin::ScsiAnswer{scsibus::BusStatus::kDone, 0, {}, Bytes(9, 1)}; },
       SS_ERR, HASTAT_BUS_FREE},
      {"too much sense", [](const zefwin::ScsiRequest&) { return CheckCondition(Bytes(33, 1)); }, SS_ERR,
       HASTAT_BUS_FREE},
      {"a device that throws",
       [](const zefwin::ScsiRequest&) -> zefwin::ScsiAnswer { throw std::runtime_error("gone"); }, SS_ERR,
       HASTAT_BUS_FREE},
      {"refused by the target",
       [](const zefwin::ScsiRequest&) { return zefwin::ScsiAnswer{scsibus::BusStatus::kRefused, 0, {}, {}}; },
       SS_ERR, HASTAT_BUS_FREE},
      {"no unit at the address",
       [](const zefwin::ScsiRequest&) { return zefwin::ScsiAnswer{scsibus::BusStatus::kNoDevice, 0, {}, {}}; },
       SS_NO_DEVICE, HASTAT_OK},
  };
  for (const Case& c : cases) {
    zefwin::ResetScsiBus();
    Attach(c.script);
    Event event;
    Bytes in(8, 0xEE);
    SRB_ExecSCSICmd srb = ExecBlock(kAt, {0x08, 0, 0, 0, 8, 0}, SRB_DIR_IN, in.data(), 8, event.Handle());
    EXPECT_EQ(Send(srb), DWORD{c.status}) << c.what;
    EXPECT_EQ(srb.SRB_HaStat, c.adapterStatus) << c.what;
    // This holds for the answer of nine bytes too: it is dropped whole, and its first eight are
    // not copied into the buffer.
    EXPECT_EQ(in, Bytes(8, 0xEE)) << c.what;
    EXPECT_TRUE(event.IsSet()) << c.what;
  }
  zefwin::ResetScsiBus();
  // The name is new, so nothing listens on it. The failed connection is reported as a selection
  // timeout, unlike a device that was reached and then failed.
  ASSERT_TRUE(zefwin::AttachScsiSocket(kAt, UniqueSocketName()));
  SRB_ExecSCSICmd unreachable = ExecBlock(kAt, {0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
  EXPECT_EQ(Send(unreachable), DWORD{SS_ERR});
  EXPECT_EQ(unreachable.SRB_HaStat, HASTAT_SEL_TO);
}

TEST_F(ExecCommandTest, MalformedBlocksAreRefusedBeforeAnythingMoves) {
  auto device = Attach();
  zefwin::ScsiAdapterSetup small;
  small.maxTransfer = 4096;
  ASSERT_TRUE(zefwin::SetScsiAdapter(0, small));
  // Twice the limit set above, so the block with 4097 bytes names memory that really exists and is
  // refused for its length alone.
  Bytes buffer(8192, 0xEE);
  struct Case {
    const char* what;
    SRB_ExecSCSICmd srb;
    BYTE status;
  } cases[] = {
      {"no CDB", ExecBlock(kAt, {}, 0, nullptr, 0), SS_INVALID_SRB},
      {"CDB past its area", ExecBlock(kAt, Bytes(16, 0), 0, nullptr, 0), SS_INVALID_SRB},
      {"both directions", ExecBlock(kAt, {0x08, 0, 0, 0, 8, 0}, SRB_DIR_IN | SRB_DIR_OUT, buffer.data(), 8),
       SS_INVALID_SRB},
      {"a post routine", ExecBlock(kAt, {0x00, 0, 0, 0, 0, 0}, SRB_POSTING, nullptr, 0), SS_INVALID_SRB},
      {"an event flag without event", ExecBlock(kAt, {0x00, 0, 0, 0, 0, 0}, SRB_EVENT_NOTIFY, nullptr, 0),
       SS_INVALID_SRB},
      {"data without a buffer", ExecBlock(kAt, {0x08, 0, 0, 0, 8, 0}, SRB_DIR_IN, nullptr, 8), SS_INVALID_SRB},
      {"past the adapter's longest transfer", ExecBlock(kAt, {0x08, 0, 0, 0x10, 1, 0}, SRB_DIR_IN, buffer.data(), 4097),
       SS_BUFFER_TO_BIG},
      {"adapter 1", ExecBlock({1, 2, 0}, {0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0), SS_INVALID_HA},
      {"target 16", ExecBlock({0, 16, 0}, {0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0), SS_NO_DEVICE},
      {"LUN 8", ExecBlock({0, 2, 8}, {0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0), SS_NO_DEVICE},
  };
  // ExecBlock set a length of 16, which is still accepted; 17 is the first that does not fit. The
  // index ties this line to the second row of the table, so a row added before that one must move
  // it.
  cases[1].srb.SRB_CDBLen = 17;
  // The cases are not const because sending writes the status into each block.
  for (Case& c : cases) {
    EXPECT_EQ(Send(c.srb), DWORD{c.status}) << c.what;
    EXPECT_EQ(c.srb.SRB_Status, c.status) << c.what;
  }
  // The device has seen none of the blocks above, which also makes the count of one after the last
  // transfer exact.
  EXPECT_TRUE(device->Requests().empty());
  EXPECT_EQ(buffer, Bytes(8192, 0xEE));
  // A transfer at the limit runs.
  SRB_ExecSCSICmd atLimit = ExecBlock(kAt, {0x0A, 0, 0, 0x10, 0, 0}, SRB_DIR_OUT, buffer.data(), 4096);
  EXPECT_EQ(Send(atLimit), DWORD{SS_COMP});
  ASSERT_EQ(device->Requests().size(), 1u);
  // The limit is inclusive: 4096 bytes (0x10, 0 in the CDB) pass and 4097 (0x10, 1) did not.
  EXPECT_EQ(device->Requests()[0].dataOut.size(), 4096u);
}

// The block carries a valid event and its notify flag, and is refused only for its empty CDB. A
// caller must therefore look at the returned status before it waits, or the wait would have
// nothing to end it.
TEST_F(ExecCommandTest, ARefusedBlockSetsNoEvent) {
  Attach();
  Event event;
  SRB_ExecSCSICmd srb = ExecBlock(kAt, {}, 0, nullptr, 0, event.Handle());
  EXPECT_EQ(Send(srb), DWORD{SS_INVALID_SRB});
  EXPECT_FALSE(event.IsSet());
}

}  // namespace
}  // namespace zeftest
