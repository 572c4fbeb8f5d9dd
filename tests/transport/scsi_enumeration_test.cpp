// Enumeration of the SCSI devices on a bus of two adapters: the names of
// the answering addresses in bus order, with and without LUNs, their
// descriptions, the addresses that are passed over, and where the walk
// leaves the selected address.
#include <gtest/gtest.h>

#include "scsi_test_bus.h"

namespace zeftest {
namespace {

// Fills two adapters with five devices, one of them at LUN 3 of an already used target, and
// compares what the transport enumerates with fixed listings. The constructor attaches the devices
// before a test body runs; the body then opens its own SDKScsiC, after any further change it makes
// to the devices, adapters or manager. Enumerate resets the walk and steps it to its end, so its
// result is a complete listing. Entries are expected by adapter, then target, then LUN, and a name
// leaves out adapter 0: {0, 1, 0} is "SCSI 1", {1, 0, 0} is "SCSI 1-0".
class ScsiEnumerationTest : public TransportBusTest {
 protected:
  ScsiEnumerationTest() {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 1, 0}, InquiryDevice()));
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 4, 0}, InquiryDevice(kProbeInquiry)));
    EXPECT_TRUE(zefwin::AttachScsiDevice({1, 0, 0}, InquiryDevice()));
    EXPECT_TRUE(zefwin::AttachScsiDevice({1, 2, 0}, InquiryDevice()));
    EXPECT_TRUE(zefwin::AttachScsiDevice({1, 2, 3}, InquiryDevice(kProbeInquiry)));
  }
};

struct WalkCase {
  uint32_t options;
  Listing listing;
};

class ScsiWalkTest : public ScsiEnumerationTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ScsiWalkTest, ListsTheAnsweringAddressesInBusOrder) {
  SDKScsiC scsi;
  scsi.Open(GetParam().options);
  EXPECT_EQ(Enumerate(scsi), GetParam().listing);
  EXPECT_EQ(Enumerate(scsi), GetParam().listing) << "a reset starts the walk again";
}

// Without the LUN option the device at {1, 2, 3} is not listed, which leaves four entries; with it
// the names end in the LUN and "SCSI 1-2:3" becomes the fifth.
INSTANTIATE_TEST_SUITE_P(
    Walks, ScsiWalkTest,
    ::testing::Values(
        WalkCase{0, {{"SCSI 1", kScannerDescription}, {"SCSI 4", kProbeDescription}, {"SCSI 1-0", kScannerDescription}, {"SCSI 1-2", kScannerDescription}}},
        WalkCase{SDK_OPEN_ENUM_LUNS,
                 {{"SCSI 1:0", kScannerDescription},
                  {"SCSI 4:0", kProbeDescription},
                  {"SCSI 1-0:0", kScannerDescription},
                  {"SCSI 1-2:0", kScannerDescription},
                  {"SCSI 1-2:3", kProbeDescription}}}));

TEST_F(ScsiEnumerationTest, AnAddressIsOfferedWhenAnyInquiryDataArrived) {
  // Five bytes are short of what was asked: the inquiry fails, but a device is there.
  Bytes shortInquiry(kScannerInquiry.begin(), kScannerInquiry.begin() + 5);
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 6, 0}, InquiryDevice(shortInquiry)));
  // A check condition brings no data: nothing is there to offer.
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 7, 0}, std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest&) {
                                         return CheckCondition(Bytes(18, 0));
                                       })));
  SDKScsiC scsi;
  scsi.Open(0);
  const Listing listing = Enumerate(scsi);
  // The fixture gives four entries without LUNs and target 6 makes five. Index 3 is already on
  // adapter 1, so target 7 was passed over.
  ASSERT_EQ(listing.size(), 5u);
  EXPECT_EQ(listing[2].first, "SCSI 6");
  // The type byte 6 did arrive and reads "006"; the 28 characters after it are vendor, product and
  // revision (8 + 16 + 4), from byte 8 on.
  EXPECT_EQ(listing[2].second, "006" + std::string(28, '\xFF')) << "what did not arrive reads 0xFF";
  EXPECT_EQ(listing[3].first, "SCSI 1-0");
}

TEST_F(ScsiEnumerationTest, AnAdapterWithoutAnInitiatorIdIsWalkedOnlyWhenItIsTheFirst) {
  zefwin::ScsiAdapterSetup noInitiator;
  noInitiator.initiatorId = 0xFF;
  ASSERT_TRUE(zefwin::SetScsiAdapter(0, noInitiator));
  ASSERT_TRUE(zefwin::SetScsiAdapter(1, noInitiator));
  SDKScsiC scsi;
  scsi.Open(0);
  EXPECT_FALSE(scsi.IsAdapterUsable(0));
  // The devices at {1, 0, 0} and {1, 2, 0} are still attached; only their adapter's setup keeps
  // them out.
  EXPECT_EQ(Enumerate(scsi), (Listing{{"SCSI 1", kScannerDescription}, {"SCSI 4", kProbeDescription}}));
}

TEST_F(ScsiEnumerationTest, TheWalkSetsTheNullDeviceFlagOnlyUntilItsFirstStepAndEndsOnTheSelectedAddress) {
  SDKScsiC scsi;
  scsi.Open(0);
  scsi.Select("SCSI 1-2");
  scsi.EnumReset();
  EXPECT_EQ(scsi.GetStateFlag(), 1);
  std::string name;
  ASSERT_TRUE(scsi.EnumNext(&name, nullptr));
  EXPECT_EQ(name, "SCSI 1");
  EXPECT_EQ(scsi.GetStateFlag(), 0);
  // The address is checked once EnumNext has returned false, not while the walk is under way.
  while (scsi.EnumNext(&name, nullptr)) {
  }
  EXPECT_EQ(scsi.GetSelectedAddress(), (SDKScsiAddress{1, 2, 0}));
}

TEST_F(ScsiEnumerationTest, WithoutTheManagerNothingIsListedButNamesAreTaken) {
  // Taken away before Open; the base fixture installs it again when the test ends.
  zefwin::SetBuiltinLibraryInstalled("wnaspi32.dll", false);
  SDKScsiC scsi;
  scsi.Open(0);
  EXPECT_EQ(scsi.GetAspiVersion(), 0u);
  EXPECT_TRUE(Enumerate(scsi).empty());
  scsi.Select("SCSI 1-2");
  EXPECT_EQ(scsi.GetSelectedAddress(), (SDKScsiAddress{1, 2, 0}));
  EXPECT_FALSE(scsi.MatchInquiry(HexOf(kScannerInquiry).c_str(), "1", 36));
  Bytes data(4, 0xEE);
  // MatchInquiry answers false without a manager, but a command raises.
  EXPECT_EQ(RaisedCode([&] { scsi.Read(data); }), SDK_ERR_NO_DEVICE);
}

TEST_F(ScsiEnumerationTest, ABusWithoutAdaptersListsNothing) {
  zefwin::ResetScsiBus();
  SDKScsiC scsi;
  scsi.Open(0);
  EXPECT_EQ(scsi.GetAdapterCount(), 0);
  EXPECT_TRUE(Enumerate(scsi).empty());
}

}  // namespace
}  // namespace zeftest
