// SCSI device names: the forms that select an address, the names that are
// refused, and "None"; a name is taken without an ASPI manager too.
#include <gtest/gtest.h>

#include "support/raised_code.h"
#include "include/sdkscsi.h"

namespace zeftest {
namespace {

// Checks how Select turns a name into adapter, target and LUN, without attaching a device or
// calling Open. A table gives for each name the code raised, 0 for none, and the address that must
// be selected afterwards. A separate test covers "None", which sets the state flag but leaves the
// address alone until another name is selected.
struct NameCase {
  const char* name;
  long code;
  SDKScsiAddress address;
};

class ScsiNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ScsiNameTest, SelectsTheAddressTheNameGivesOrRefusesIt) {
  const NameCase& c = GetParam();
  SDKScsiC scsi;
  // An address that no case expects, so a Select that left the old one in place would fail the
  // comparison.
  scsi.Select("SCSI 9-9:9");
  EXPECT_EQ(RaisedCode([&] { scsi.Select(c.name); }), c.code);
  EXPECT_EQ(scsi.GetSelectedAddress(), c.address) << "a refused name leaves no address behind";
  EXPECT_EQ(scsi.GetStateFlag(), 0);
}

// A lone number is the target on adapter 0, so "SCSI 2:5" gives {0, 2, 5}. 259 kept in a byte is
// 259 - 256 = 3. The prefix is matched with its case and its space, and anything left over after
// the numbers refuses the whole name.
INSTANTIATE_TEST_SUITE_P(Names, ScsiNameTest,
                         ::testing::Values(NameCase{"SCSI 3", 0, {0, 3, 0}},  //
                                           NameCase{"SCSI 1-2:0", 0, {1, 2, 0}},
                                           NameCase{"SCSI 1-2", 0, {1, 2, 0}},  //
                                           NameCase{"SCSI 2:5", 0, {0, 2, 5}},
                                           NameCase{"SCSI 7-15:7", 0, {7, 15, 7}},
                                           // A missing number is 0; numbers are kept in a byte.
                                           NameCase{"SCSI ", 0, {0, 0, 0}},  //
                                           NameCase{"SCSI -:", 0, {0, 0, 0}},
                                           NameCase{"SCSI 259", 0, {0, 3, 0}},
                                           NameCase{"SCSI 1-2x", SDK_ERR_NOT_SUPPORTED, {}},
                                           NameCase{"SCSI 3 ", SDK_ERR_NOT_SUPPORTED, {}},
                                           NameCase{"SCSI 1:2:3", SDK_ERR_NOT_SUPPORTED, {}},
                                           NameCase{"scsi 3", SDK_ERR_NOT_SUPPORTED, {}},
                                           NameCase{"SCSI3", SDK_ERR_NOT_SUPPORTED, {}},
                                           NameCase{"STI - 0000", SDK_ERR_NOT_SUPPORTED, {}}));

TEST(ScsiNoneTest, NoneSelectsNoDeviceAndKeepsTheAddress) {
  SDKScsiC scsi;
  scsi.Select("SCSI 1-4");
  scsi.Select(SDK_DEVICE_NONE);
  EXPECT_EQ(scsi.GetStateFlag(), 1);
  EXPECT_EQ(scsi.GetSelectedAddress(), (SDKScsiAddress{1, 4, 0}));
  // The answer is true although Open was not called and no INQUIRY data were fetched.
  EXPECT_TRUE(scsi.MatchInquiry("FF", "1", 1)) << "no device matches every pattern";
  scsi.Select("SCSI 2");
  EXPECT_EQ(scsi.GetStateFlag(), 0);
}

}  // namespace
}  // namespace zeftest
