// The device type of each address of the bus, from the INQUIRY data of the
// unit there; addresses without a unit have no device.
#include <gtest/gtest.h>

#include "srb_builder.h"

namespace zeftest {
namespace {

class DeviceTypesTest : public BusTest {};

BYTE DeviceType(zefwin::ScsiAddress address, BYTE& type) {
  SRB_GDEVBlock srb{SC_GET_DEV_TYPE, 0, address.adapter, 0, 0, address.target, address.lun, 0xEE, 0};
  const DWORD status = SendASPI32Command(reinterpret_cast<LPSRB>(&srb));
  EXPECT_EQ(status, srb.SRB_Status);
  type = srb.SRB_DeviceType;
  return static_cast<BYTE>(status);
}

TEST_F(DeviceTypesTest, EachTargetAndLunAnswersItsOwnType) {
  SimOnBus scanner;
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 1, 0}, DeviceOfType(0x06)));
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 3, 0}, DeviceOfType(0x03)));
  ASSERT_TRUE(zefwin::AttachScsiSocket({0, 2, 0}, scanner.socket));
  ASSERT_TRUE(zefwin::AttachScsiDevice({1, 2, 0}, DeviceOfType(0x06)));
  ASSERT_TRUE(zefwin::AttachScsiDevice({1, 2, 1}, DeviceOfType(0x7F)));
  ASSERT_TRUE(zefwin::AttachScsiDevice({1, 4, 0}, std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest&) {
                                          return CheckCondition({0x70, 0, 0x05});
                                        })));
  ASSERT_TRUE(zefwin::AttachScsiSocket({1, 5, 0}, UniqueSocketName()));  // nobody listens there
  struct Case {
    zefwin::ScsiAddress address;
    BYTE status;
    BYTE type;  // when found
  } cases[] = {
      {{0, 1, 0}, SS_COMP, 0x06},
      {{0, 3, 0}, SS_COMP, 0x03},
      {{0, 2, 0}, SS_COMP, 0x00},  // the scanner's INQUIRY byte 0 is 0x20
      {{1, 2, 0}, SS_COMP, 0x06},
      {{0, 4, 0}, SS_NO_DEVICE, 0},  // nothing attached
      {{1, 2, 1}, SS_NO_DEVICE, 0},  // a unit that says it is not there
      {{1, 4, 0}, SS_NO_DEVICE, 0},  // INQUIRY fails
      {{1, 5, 0}, SS_NO_DEVICE, 0},  // its socket cannot be reached
      {{0, 16, 0}, SS_NO_DEVICE, 0},
      {{0, 1, 8}, SS_NO_DEVICE, 0},
      {{2, 0, 0}, SS_INVALID_HA, 0},
  };
  for (const Case& c : cases) {
    BYTE type = 0;
    EXPECT_EQ(DeviceType(c.address, type), c.status)
        << int{c.address.adapter} << ":" << int{c.address.target} << ":" << int{c.address.lun};
    if (c.status == SS_COMP) {
      EXPECT_EQ(type, c.type);
    }
  }
}

TEST_F(DeviceTypesTest, DetachingEmptiesTheAddress) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 1, 0}, DeviceOfType(0x06)));
  BYTE type = 0;
  EXPECT_EQ(DeviceType({0, 1, 0}, type), SS_COMP);
  EXPECT_TRUE(zefwin::DetachScsiDevice({0, 1, 0}));
  EXPECT_EQ(DeviceType({0, 1, 0}, type), SS_INVALID_HA) << "no adapter is left";
  EXPECT_FALSE(zefwin::DetachScsiDevice({0, 1, 0}));
  EXPECT_FALSE(zefwin::AttachScsiDevice({0, 16, 0}, DeviceOfType(0x06)));
  EXPECT_FALSE(zefwin::AttachScsiDevice({16, 0, 0}, DeviceOfType(0x06)));
  EXPECT_FALSE(zefwin::AttachScsiDevice({0, 0, 0}, nullptr));
  EXPECT_FALSE(zefwin::AttachScsiSocket({0, 0, 0}, "@"));
}

}  // namespace
}  // namespace zeftest
