// What the manager says of its adapters: their count in the support word,
// the host-adapter inquiry with its identifiers and unique parameters, bus
// rescans, time-out settings and commands it does not serve.
#include <gtest/gtest.h>

#include <array>

#include "srb_builder.h"

namespace zeftest {
namespace {

using zefwin::ScsiAdapterSetup;

// An empty bus has no adapter to address, so the tests that send commands attach a target first;
// otherwise a refusal could come from the missing adapter instead of the command under test.
class AdapterCommandsTest : public BusTest {};

// The low byte is the highest adapter number in use plus one, so gaps count as adapters: a lone
// target on adapter 2 gives 3. The high byte is 0x01 for success; without adapters the word is
// 0xE800, an error status with a count of 0.
TEST_F(AdapterCommandsTest, SupportInfoCountsAdaptersUpToTheHighestInUse) {
  struct Case {
    const char* what;
    std::vector<zefwin::ScsiAddress> targets;
    int setUpAdapter;  // -1: none
    DWORD expected;
  } cases[] = {
      {"an empty bus", {}, -1, 0xE800},
      {"one target", {{0, 2, 0}}, -1, 0x0101},
      {"targets on two adapters", {{0, 1, 0}, {1, 3, 0}}, -1, 0x0102},
      {"a target on adapter 2 only", {{2, 0, 0}}, -1, 0x0103},
      {"an adapter set up without targets", {{0, 2, 0}}, 3, 0x0104},
  };
  for (const Case& c : cases) {
    // Attached targets stay on the bus, so without the reset a case would also count the adapters
    // of the cases before it.
    zefwin::ResetScsiBus();
    for (const zefwin::ScsiAddress& address : c.targets) {
      ASSERT_TRUE(zefwin::AttachScsiDevice(address, DeviceOfType(6))) << c.what;
    }
    // The -1 must not reach the cast, which would turn it into adapter 255.
    if (c.setUpAdapter >= 0) {
      ASSERT_TRUE(zefwin::SetScsiAdapter(static_cast<uint8_t>(c.setUpAdapter), {}));
    }
    EXPECT_EQ(GetASPI32SupportInfo(), c.expected) << c.what;
  }
}

// Adapter 0 shows the defaults and adapter 1 a setup of its own. The unique parameters are
// little-endian: bytes 0 and 1 hold the alignment mask, 4 to 7 the largest transfer, 8 and 9 the
// page count. For adapter 1, 0x10000 becomes 0, 0, 1, 0 and the count is 17; adapter 0's 0x01,
// 0x01 reads as 257.
TEST_F(AdapterCommandsTest, HostAdapterInquiryReportsEachAdaptersSetup) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));
  ScsiAdapterSetup fast;
  // Eighteen characters for a field of 16: the last two are cut off and no terminator is stored.
  fast.identifier = "ADPU160M-something";
  fast.initiatorId = 0xFF;
  fast.alignmentMask = 0x000F;
  fast.maxTransfer = 0x10000;
  fast.pageCount = 17;
  ASSERT_TRUE(zefwin::SetScsiAdapter(1, fast));

  struct Case {
    BYTE adapter;
    BYTE scsiId;
    std::string identifier;  // 16 bytes
    std::array<BYTE, 16> unique;
  } cases[] = {
      {0, 7, std::string("ZEF VIRTUAL BUS\0", 16), {0x03, 0, 0x02, 16, 0, 0, 0x10, 0, 0x01, 0x01, 0, 0, 0, 0, 0, 0}},
      {1, 0xFF, "ADPU160M-somethi", {0x0F, 0, 0x02, 16, 0, 0, 0x01, 0, 17, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SRB_HAInquiry srb = HaInquiryBlock(c.adapter);
    srb.SRB_Status = SS_ERR;  // preset as a caller does; the manager overwrites it
    srb.SRB_Flags = SRB_DIR_IN;
    // A filler other than 0 shows that the manager also writes the zero bytes at the end of the
    // field.
    std::memset(srb.HA_Unique, 0xEE, sizeof srb.HA_Unique);
    EXPECT_EQ(SendASPI32Command(reinterpret_cast<LPSRB>(&srb)), DWORD{SS_COMP});
    EXPECT_EQ(srb.SRB_Status, SS_COMP);
    // The total is the same whichever adapter is asked.
    EXPECT_EQ(srb.HA_Count, 2);
    EXPECT_EQ(srb.HA_SCSI_ID, c.scsiId);
    // The explicit length keeps the trailing zeros in the comparison; a string made from the
    // literal alone would stop at the first one.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(srb.HA_ManagerId), 16), std::string("ZEFWIN ASPI\0\0\0\0\0", 16));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(srb.HA_Identifier), 16), c.identifier);
    EXPECT_TRUE(std::equal(c.unique.begin(), c.unique.end(), srb.HA_Unique)) << int{c.adapter};
  }
  // With two adapters the valid numbers are 0 and 1, so 2 is the first one refused.
  SRB_HAInquiry beyond = HaInquiryBlock(2);
  EXPECT_EQ(SendASPI32Command(reinterpret_cast<LPSRB>(&beyond)), DWORD{SS_INVALID_HA});
  EXPECT_EQ(beyond.SRB_Status, SS_INVALID_HA);
}

// Only adapter 1 has a target, but adapter 0 exists too, since adapters are counted up to the
// highest in use.
TEST_F(AdapterCommandsTest, RescanAnswersForAdaptersThatExist) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({1, 2, 0}, DeviceOfType(6)));
  for (BYTE adapter : {0, 1}) {
    SRB_RescanPort srb{SC_RESCAN_SCSI_BUS, 0, adapter, 0, 0};
    EXPECT_EQ(SendASPI32Command(reinterpret_cast<LPSRB>(&srb)), DWORD{SS_COMP});
  }
  SRB_RescanPort beyond{SC_RESCAN_SCSI_BUS, 0, 2, 0, 0};
  EXPECT_EQ(SendASPI32Command(reinterpret_cast<LPSRB>(&beyond)), DWORD{SS_INVALID_HA});
}

// 0xFF stands for every target or unit, while 16 is refused as the first number past the valid
// targets 0 to 15.
TEST_F(AdapterCommandsTest, TimeOutSettingsAreRecordedAndOnlySettingIsServed) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));
  struct Case {
    const char* what;
    BYTE adapter, flags, target, lun;
    DWORD seconds;
    BYTE status;
  } cases[] = {
      {"set one device", 0, SRB_DIR_OUT, 2, 0, 3, SS_COMP},
      {"set every device", 0, SRB_DIR_OUT, 0xFF, 0xFF, 7, SS_COMP},
      {"get", 0, SRB_DIR_IN, 2, 0, 0, SS_INVALID_SRB},
      {"no direction", 0, 0, 2, 0, 5, SS_INVALID_SRB},
      {"target 16", 0, SRB_DIR_OUT, 16, 0, 5, SS_NO_DEVICE},
      {"adapter 1", 1, SRB_DIR_OUT, 2, 0, 5, SS_INVALID_HA},
  };
  for (const Case& c : cases) {
    SRB_GetSetTimeouts srb{SC_GETSET_TIMEOUTS, 0, c.adapter, c.flags, 0, c.target, c.lun, c.seconds};
    EXPECT_EQ(SendASPI32Command(reinterpret_cast<LPSRB>(&srb)), DWORD{c.status}) << c.what;
    EXPECT_EQ(srb.SRB_Status, c.status) << c.what;
  }
  // The four refused requests leave no record, and the two accepted ones keep their order. A
  // setting for every device is one entry with 0xFF in it, not one entry per target.
  const std::vector<zefwin::ScsiTimeoutSetting> set = zefwin::ScsiTimeoutsSet();
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0].address, (zefwin::ScsiAddress{0, 2, 0}));
  EXPECT_EQ(set[0].seconds, 3u);
  EXPECT_EQ(set[1].address, (zefwin::ScsiAddress{0, 0xFF, 0xFF}));
  EXPECT_EQ(set[1].seconds, 7u);
}

// Adapter 0 exists, so the refusal is due to the command byte. A null block has no status field to
// fill, so its error comes back only as the return value.
TEST_F(AdapterCommandsTest, CommandsNotServedAreInvalid) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));
  for (BYTE command : {0x05, 0x06, 0x09, 0xFF}) {
    SRB_Header srb{command, 0, 0, 0, 0};
    EXPECT_EQ(SendASPI32Command(&srb), DWORD{SS_INVALID_CMD}) << int{command};
    EXPECT_EQ(srb.SRB_Status, SS_INVALID_CMD);
  }
  EXPECT_EQ(SendASPI32Command(nullptr), DWORD{SS_INVALID_SRB});
}

}  // namespace
}  // namespace zeftest
