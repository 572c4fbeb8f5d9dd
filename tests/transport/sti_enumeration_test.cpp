// Enumeration through the Still Image pass-through: the accepted Still
// Image devices under "STI - " and four characters, each probed unless the
// driver builds its list; the SCSI devices only when no Still Image device
// was accepted; the launching device alone; and a system without the
// service.
#include <gtest/gtest.h>

#include "scsi_test_bus.h"

namespace zeftest {
namespace {

// Lists devices through the Still Image pass-through on a simulated system that each test fills
// first. The helpers put a scanner, a device of another family or a plain SCSI device on the bus,
// and the first two are also shown as Still Image devices. Open follows once the system is set up,
// and Enumerate then returns the names and descriptions of the walk. The scripted devices keep
// their requests, so a test can tell a probed device from one listed without a probe. Launch,
// Windows version and installed library are settings of the system and are made before Open.
class StiEnumerationTest : public TransportBusTest {
 protected:
  // A device of the family at 0:<target>:0, with that internal name.
  std::shared_ptr<ScriptedDevice> AddScanner(uint8_t target, std::u16string name,
                                             std::shared_ptr<ScriptedDevice> device = InquiryDevice(),
                                             uint32_t feature = 0) {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, target, 0}, device));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, target, 0}, FamilyIdentity(std::move(name), feature)));
    return device;
  }
  void AddForeign(uint8_t target) {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, target, 0}, InquiryDevice(kProbeInquiry)));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, target, 0}, ForeignIdentity(u"ZEFSTI\\0099")));
  }
  void AddScsiOnly() { EXPECT_TRUE(zefwin::AttachScsiDevice({1, 3, 0}, InquiryDevice(kProbeInquiry))); }
};

TEST_F(StiEnumerationTest, AcceptedStillImageDevicesAreListedAndScsiDevicesAreNot) {
  const auto first = AddScanner(2, u"ZEFSTI\\0000");
  const auto second = AddScanner(5, u"ZEFSTI\\0001");
  AddForeign(6);
  // This device would appear if the walk went on to SCSI after the Still Image devices, so the
  // exact listing below rules that out.
  AddScsiOnly();
  TestStiTransport sti;
  sti.Open(0);
  EXPECT_EQ(Enumerate(sti), (Listing{{"STI - 0000", ""}, {"STI - 0001", ""}}));
  // Each was probed with an INQUIRY through its own Still Image device.
  EXPECT_EQ(OperationsOf(*first), Bytes{0x12});
  EXPECT_EQ(OperationsOf(*second), Bytes{0x12});
  // The answer to a probe stays readable in the transport after the walk has ended.
  EXPECT_EQ(Bytes(sti.GetInquiryData().begin(), sti.GetInquiryData().end()), kScannerInquiry);
  EXPECT_EQ(sti.GetLockCount(), 0);
}

TEST_F(StiEnumerationTest, WithoutAnAcceptedStillImageDeviceTheScsiDevicesAreListed) {
  AddForeign(6);
  AddScsiOnly();
  TestStiTransport sti;
  sti.Open(0);
  // The foreign device is refused as Still Image but still sits on the bus at 0:6:0, so it comes
  // back as "SCSI 6". Adapter 0 is left out of a name, while adapter 1 gives "SCSI 1-3".
  const Listing scsi{{"SCSI 6", kProbeDescription}, {"SCSI 1-3", kProbeDescription}};
  EXPECT_EQ(Enumerate(sti), scsi);
  // A second walk gives the same list, so the change to the SCSI devices is decided anew after
  // each reset and does not stick.
  EXPECT_EQ(Enumerate(sti), scsi);
}

TEST_F(StiEnumerationTest, AnAcceptedDeviceThatFailsItsProbeIsPassedOverAndStillKeepsTheScsiDevicesOut) {
  // Answers every request with a check condition, so the driver accepts the device by its identity
  // but its INQUIRY fails.
  AddScanner(2, u"ZEFSTI\\0000", std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest&) {
               return CheckCondition(Bytes(18, 0));
             }));
  AddScsiOnly();
  TestStiTransport sti;
  sti.Open(0);
  // Being accepted, not passing the probe, is what shuts out the SCSI devices; the list may
  // therefore be empty although a SCSI device is present.
  EXPECT_TRUE(Enumerate(sti).empty());
  EXPECT_EQ(sti.GetLockCount(), 0) << "the lock of the failed probe was released";
}

TEST_F(StiEnumerationTest, AFeatureAnswerOfOneVouchesForTheDeviceWithoutAnInquiry) {
  const auto vouched = AddScanner(2, u"ZEFSTI\\0000", InquiryDevice(), 1);
  // The second device answers 2, to show that only 1 spares the INQUIRY and not just any value
  // other than 0.
  const auto asked = AddScanner(5, u"ZEFSTI\\0001", InquiryDevice(), 2);
  TestStiTransport sti;
  sti.Open(0);
  EXPECT_EQ(Enumerate(sti), (Listing{{"STI - 0000", ""}, {"STI - 0001", ""}}));
  EXPECT_TRUE(vouched->Requests().empty());
  EXPECT_EQ(OperationsOf(*asked), Bytes{0x12});
}

TEST_F(StiEnumerationTest, WhileTheDriverBuildsItsListNoDeviceIsProbed) {
  const auto device = AddScanner(2, u"ZEFSTI\\0000");
  TestStiTransport sti;
  sti.Open(0);
  sti.Select("SCSI 4");
  // While this is set the walk skips the probe, so a device can be listed that could not be
  // opened.
  sti.buildingList = true;
  EXPECT_EQ(Enumerate(sti), (Listing{{"STI - 0000", ""}}));
  EXPECT_TRUE(device->Requests().empty());
  EXPECT_EQ(sti.GetStateFlag(), 0) << "the list's own null-device state is the driver's";
  sti.buildingList = false;
  // Outside list building the reset itself sets the state flag to 1; during it the flag stayed 0,
  // as checked above.
  sti.EnumReset();
  EXPECT_EQ(sti.GetStateFlag(), 1);
}

TEST_F(StiEnumerationTest, TheNameShowsTheLastFourCharactersOfTheInternalName) {
  AddScanner(2, u"ZEFSTI\\SCANNER7");
  // Two characters are fewer than the four the name takes, so the part after "STI - " stays empty.
  AddScanner(5, u"AB");
  TestStiTransport sti;
  sti.Open(0);
  // A name too short for four characters cannot be selected, so its probe fails.
  EXPECT_EQ(Enumerate(sti), (Listing{{"STI - NER7", ""}}));
  sti.buildingList = true;
  // Without the probe nothing tries to select the short-named device, so it is listed under the
  // bare prefix. Selecting that name is still refused.
  EXPECT_EQ(Enumerate(sti), (Listing{{"STI - NER7", ""}, {"STI - ", ""}}));
  EXPECT_EQ(RaisedCode([&] { sti.Select("STI - "); }), SDK_ERR_NOT_SUPPORTED);
  sti.Select("STI - NER7");
  EXPECT_FALSE(sti.IsScsiMode());
}

struct LaunchCase {
  std::u16string launch;
  Listing listing;
};

class StiLaunchTest : public StiEnumerationTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(StiLaunchTest, AProgramStartedByADevicesEventListsOnlyThatDevice) {
  AddScanner(2, u"ZEFSTI\\0000");
  AddScanner(5, u"ZEFSTI\\0001");
  // Names the device whose event started the program; both scanners are present, so a shorter list
  // can come only from this.
  zefwin::SetStillImageLaunch(GetParam().launch);
  TestStiTransport sti;
  sti.Open(0);
  EXPECT_EQ(Enumerate(sti), GetParam().listing);
}

// The second launch name belongs to no device present. It is then ignored, and both scanners are
// listed instead of none.
INSTANTIATE_TEST_SUITE_P(Launches, StiLaunchTest,
                         ::testing::Values(LaunchCase{u"ZEFSTI\\0001", {{"STI - 0001", ""}}},
                                           LaunchCase{u"ZEFSTI\\0009", {{"STI - 0000", ""}, {"STI - 0001", ""}}}));

struct SystemCase {
  zefwin::WindowsVersion version;
  bool stillImage;
};

class StiSystemTest : public StiEnumerationTest, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(StiSystemTest, StillImageNeedsWindows98OrWindows2000) {
  AddScanner(2, u"ZEFSTI\\0000");
  // The scanner is set up in the same way for every system, so the version alone decides which of
  // its two names is listed.
  zefwin::SetWindowsVersion(GetParam().version);
  TestStiTransport sti;
  sti.Open(0);
  // Without Still Image the same scanner is found on the bus at 0:2:0. It is then listed as "SCSI
  // 2" and has a description, which Still Image entries lack.
  const Listing expected = GetParam().stillImage ? Listing{{"STI - 0000", ""}} : Listing{{"SCSI 2", kScannerDescription}};
  EXPECT_EQ(Enumerate(sti), expected);
}

zefwin::WindowsVersion System(DWORD platform, DWORD major, DWORD minor) {
  zefwin::WindowsVersion version;
  version.platform = platform;
  version.major = major;
  version.minor = minor;
  return version;
}

// Platform and version count together: 4.10 is enough on the Windows 98 line, where 4.0 is not,
// while NT needs at least 5.0.
INSTANTIATE_TEST_SUITE_P(Versions, StiSystemTest,
                         ::testing::Values(SystemCase{System(VER_PLATFORM_WIN32s, 3, 10), false},
                                           SystemCase{System(VER_PLATFORM_WIN32_WINDOWS, 4, 0), false},
                                           SystemCase{System(VER_PLATFORM_WIN32_WINDOWS, 4, 10), true},
                                           SystemCase{System(VER_PLATFORM_WIN32_NT, 4, 0), false},
                                           SystemCase{System(VER_PLATFORM_WIN32_NT, 5, 0), true},
                                           SystemCase{System(VER_PLATFORM_WIN32_NT, 6, 1), true}));

TEST_F(StiEnumerationTest, WithoutTheServiceTheScsiDevicesStillWork) {
  AddScanner(2, u"ZEFSTI\\0000");
  // The Windows version still allows Still Image; only the library is gone, so this is a different
  // way to lose the service than an old system.
  zefwin::SetBuiltinLibraryInstalled("STI.DLL", false);
  TestStiTransport sti;
  sti.Open(0);
  EXPECT_EQ(Enumerate(sti), (Listing{{"SCSI 2", kScannerDescription}}));
  // The Still Image name is refused and not turned into the SCSI device behind it; the caller has
  // to select "SCSI 2" itself.
  EXPECT_EQ(RaisedCode([&] { sti.Select("STI - 0000"); }), SDK_ERR_NOT_SUPPORTED);
  sti.Select("SCSI 2");
  // The mask has one character for each of the 36 INQUIRY bytes. A match shows that the scanner
  // can be used over SCSI and not merely listed.
  EXPECT_TRUE(sti.MatchInquiry(HexOf(kScannerInquiry).c_str(), std::string(36, '1').c_str(), 36));
}

}  // namespace
}  // namespace zeftest
