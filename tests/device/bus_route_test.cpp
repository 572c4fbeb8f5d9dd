// The driver against the simulated scanner on the virtual SCSI bus: over
// SCSI READ and SEND, and as a Still Image device whose bytes travel as
// read and write requests carried out with the raw Still Image transfers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/scripted_driver.h"
#include "maker_libraries.h"
#include "support/bus_support.h"
#include "support/temp_root.h"
#include "win32/process.h"

namespace {

using zeftest::ExpectRational;
using zeftest::RaisedCode;

constexpr zefwin::ScsiAddress kScanner{1, 2, 0};

class BusRouteTest : public zeftest::BusTest {
 protected:
  BusRouteTest() {
    EXPECT_TRUE(zefwin::AttachScsiSocket(kScanner, scanner_.socket));
    EXPECT_TRUE(zefwin::ShowAsStillImage(kScanner, {u"ZEFSTI\\0000", u"TOVAK KR-2400/3400/4400 Scanner", u"TOVAK", 0}));
    zefwin::SetWow64ForTests(false);
  }
  ~BusRouteTest() override {
    driver_.Close();
    zefwin::SetWow64ForTests(std::nullopt);
  }

  // Opens the transport and selects the device by its name in the device
  // list, ending any session an earlier test of this process left open.
  void Select(const char* name) {
    driver_.Open(0);
    driver_.Select(name);
    driver_.SendFinish();
  }

  zeftest::TempRoot root_;
  zeftest::CapabilityTableKeeper table_;
  zefwin::ScopedVirtualClock clock_{0};
  zeftest::SimOnBus scanner_;
  KRV400DriverC driver_;
};

TEST_F(BusRouteTest, OverScsiTheModelAndItsCapabilitiesAreRead) {
  Select("SCSI 1-2");
  ASSERT_TRUE(driver_.IsScsiMode());
  EXPECT_TRUE(zeftest::Identify(driver_, KRV_MODEL_4400));
  EXPECT_EQ(driver_.GetScannerModelName(), "KR-4400         ");
  zeftest::SetUpCapabilities(driver_, KRV_MODEL_4400);
  const KRV400CapabilitiesC& caps = driver_.GetDeviceCapabilities();
  EXPECT_EQ(caps.firmware, "2.10");
  EXPECT_EQ(caps.duplex, 1);
  ExpectRational(caps.feederAreaLength, 14, 1, "feeder length");
  // The scan area the settings keep to is the feeder's.
  ExpectRational(driver_.GetCapabilities().maxLength, 14, 1, "maximum length");
  ExpectRational(driver_.GetCapabilities().minWidth, 197, 100, "minimum width");
}

TEST_F(BusRouteTest, OverScsiADifferentModelFailsTheCheck) {
  Select("SCSI 1-2");
  EXPECT_FALSE(zeftest::Identify(driver_, KRV_MODEL_2400));
  EXPECT_FALSE(zeftest::Identify(driver_, KRV_MODEL_3400));
  EXPECT_TRUE(zeftest::Identify(driver_, KRV_MODEL_4400));
}

TEST_F(BusRouteTest, ARequestForASharedScsiScannerIsServedWithReadAndSend) {
  Select("SCSI 1-2");
  const std::vector<uint8_t> write = {0, 0, 0, 2};
  const std::vector<uint8_t> read = {0, 0, 0, 1};
  const std::vector<uint8_t> report = {0, 0, 0, 0};
  std::vector<uint8_t> opening = {KRV_SESSION_FS, 'X'};
  driver_.ServeGenericCDB(write, opening, SDK_DIR_OUT);
  std::vector<uint8_t> answer(1, 0);
  driver_.ServeGenericCDB(read, answer, SDK_DIR_IN);
  EXPECT_EQ(answer, std::vector<uint8_t>{KRV_ACK_ACCEPT});
  std::vector<uint8_t> result(8, 0xEE);
  driver_.ServeGenericCDB(report, result, SDK_DIR_IN);
  EXPECT_EQ(result, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(driver_.GetLockCount(), 0);
}

TEST_F(BusRouteTest, AsStillImageTheBytesTravelAsRequests) {
  for (const bool wow64 : {false, true}) {
    zefwin::SetWow64ForTests(wow64);
    zeftest::InstallMakerLibrary(maker::kKotrunFile);
    KRV400DriverC driver;
    driver.Open(0);
    driver.Select("STI - 0000");
    ASSERT_FALSE(driver.IsScsiMode());
    // The raw transfers go through the maker's library, which the model
    // check would load.
    driver.SetImageHelperLib(CreateImageHelperLib(driver));
    driver.SendFinish();
    EXPECT_TRUE(zeftest::Identify(driver, KRV_MODEL_4400)) << wow64;
    EXPECT_EQ(driver.GetLockCount(), 0);
    driver.Close();
  }
}

TEST_F(BusRouteTest, AsStillImageWithoutTheMakersLibraryNothingTravels) {
  driver_.Open(0);
  driver_.Select("STI - 0000");
  EXPECT_EQ(RaisedCode([&] { zeftest::Identify(driver_, KRV_MODEL_4400); }), KRV_ERR_SESSION_REFUSED);
  EXPECT_EQ(driver_.GetLockCount(), 0);
}

TEST_F(BusRouteTest, OnlyTheFamilysStillImageDevicesAreTaken) {
  EXPECT_TRUE(zefwin::AttachScsiDevice({1, 3, 0}, std::make_shared<zeftest::ScriptedDevice>()));
  EXPECT_TRUE(zefwin::ShowAsStillImage({1, 3, 0}, {u"ZEFSTI\\0001", u"Other Maker Camera", u"Other", 0}));
  driver_.Open(0);
  EXPECT_EQ(RaisedCode([&] { driver_.Select("STI - 0001"); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(RaisedCode([&] { driver_.Select("STI - 0000"); }), 0);
}

}  // namespace
