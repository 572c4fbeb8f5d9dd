// The driver's life cycle through ZefMain: the open shows the configuration
// settings alone, the start every numbered setting and needs the settings
// it looks up, the start's device lock is released by the host entry point,
// the configuration message selects the device anew, and the end tells the
// host callback and closes the transport.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "open_device.h"

namespace {

using zeftest::InquiryOf;
using zeftest::LongTag;
using zeftest::OpenTest;

// The position of a name matters. Index i decides the number and the default its setting gets
// below: ScannerID at 0 becomes 6000 and Config_1 at 3 is hidden with the default 3. A name put in
// the middle shifts all those after it.
constexpr const char* kConfigurationNames[] = {
    "ScannerID", "Configurations", "Rescan", "Config_1", "Config_2", "Config_3", "Config_4",
    "DefaultPageSize", "CopyrightInfo", "SelectedDeviceText", "NetworkConnectionInfo", "NetworkYieldProc",
    "NetworkYieldProcParam", "NetworkSocketHandle", "NetworkSocketTimeout", "NetworkNetworkConfig",
    "NetworkLocalConfig", "NetworkSharedConfig", "NetworkLocalSelected", "NetworkSharedSelected",
    "NetworkNetworkSelected", "NetworkAddServerType", "NetworkAddServerName", "NetworkAddServerIP",
    "NetworkAddServerPort", "NetworkAddShareName", "NetworkAddUserName", "NetworkAddTimeout",
    "NetworkPortNumberText", "NetworkIPText", "NetworkDisableNetworking", "NetworkDisableNetworkingDialog",
    "ProfileUseAdvancedConfig", "SupportsCitrix", "NotUsingCitrix", "WiaHandle",
};

// Every configuration setting, the even ones numbered 6000 + i, the odd
// ones hidden; and settings whose names only resemble them.
class ConfigurationDevice : public zeftest::TestDriver {
 public:
  // The body runs after the members below are constructed, so these settings enter the registry
  // behind them. The start test counts on that order. Number 0 is what hides an odd setting from
  // the host's enumeration, and the last argument gives setting i the default i.
  ConfigurationDevice() {
    for (size_t i = 0; i < std::size(kConfigurationNames); ++i)
      configuration.push_back(std::make_unique<LongTag>(
          *this, zeftest::TagTraits{static_cast<uint16_t>(i % 2 ? 0 : 6000 + i), kConfigurationNames[i], {}},
          std::vector<long>{}, std::vector<long>{static_cast<long>(i)}));
  }
  // The order of these members is the order in which they are enumerated after the start: the
  // window setting, 7000, 7001.
  zeftest::WindowTags windows{*this};
  // Differs from ScannerID in case alone, as the next one differs from the Config names in its
  // digit. Both must be absent after the open and present after the start, which shows that names
  // are matched exactly.
  LongTag lowerCase{*this, {7000, "scannerid", {}}};
  LongTag fifth{*this, {7001, "Config_5", {}}};
  std::vector<std::unique_ptr<LongTag>> configuration;
};

// Reads the list as a host does: tag 0 gives the length, then one number for each index. The
// failures are EXPECTs, so a failed read adds a 0 to the result instead of ending the test.
std::vector<long> Enumerated(zefhost::ModuleHost& host) {
  long count = 0;
  EXPECT_EQ(host.Send(ZEF_TAG_GET_LENGTH, 0, &count), 0);
  std::vector<long> numbers;
  for (long i = 0; i < count; ++i) {
    long number = 0;
    // The index travels in the high word and the tag number, here 0, in the low word: index 2 is
    // sent as 0x00020000. The unsigned cast keeps the shift out of the sign bit.
    EXPECT_EQ(host.Send(ZEF_TAG_GET_LONG, static_cast<long>(static_cast<uint32_t>(i) << 16), &number), 0);
    numbers.push_back(number);
  }
  return numbers;
}

TEST(LifeCycleTest, TheOpenShowsTheConfigurationSettingsAloneAndTheStartEveryOther) {
  ConfigurationDevice* device = nullptr;
  // The factory hands over ownership, so the test keeps a bare pointer to look into the driver. It
  // is null until the open has run the factory.
  zeftest::DeviceFactoryScope factory{[&device] {
    auto made = std::make_unique<ConfigurationDevice>();
    device = made.get();
    return made;
  }};
  zeftest::TempRoot root;
  zefhost::ModuleHost host(&ZefMain);
  ASSERT_EQ(host.Open(), 0);
  std::vector<long> configuration;
  // Steps over the odd, hidden settings: 6000, 6002 and so on up to 6034 for the 36 names.
  for (long i = 0; i < static_cast<long>(std::size(kConfigurationNames)); i += 2) configuration.push_back(6000 + i);
  EXPECT_EQ(Enumerated(host), configuration);
  // The configuration settings hold their defaults already.
  EXPECT_EQ(device->configuration[3]->GetLong(0), 3);

  ASSERT_EQ(host.Send(ZEF_DRV_SDRIVER), 0);
  // In registry order: the members first, then the configuration settings
  // the constructor made, then what the start needed.
  std::vector<long> everything{SDK_TAG_WINDOW, 7000, 7001};
  everything.insert(everything.end(), configuration.begin(), configuration.end());
  // The fixture itself reports which settings it had to add for the start, so the expectation
  // follows when that set changes.
  for (uint16_t added : device->AddedStartTagNumbers()) everything.push_back(added);
  EXPECT_EQ(Enumerated(host), everything);
}

// Leaves out one needed setting at a time. The open still succeeds, and only the start fails, with
// the error code in the high word and 0 in the low word.
TEST(LifeCycleTest, TheStartNeedsEverySettingItLooksUp) {
  for (const zeftest::StartTagNeed& need : zeftest::kStartTagNeeds) {
    zeftest::DeviceFactoryScope factory{[&need] {
      auto device = std::make_unique<zeftest::TestDriver>();
      device->leftOut = need.name;
      return device;
    }};
    zeftest::TempRoot root;
    zefhost::ModuleHost host(&ZefMain);
    ASSERT_EQ(host.Open(), 0);
    EXPECT_EQ(host.Send(ZEF_DRV_SDRIVER), static_cast<long>(static_cast<uint32_t>(SDK_ERR_NO_SUCH_TAG) << 16))
        << need.name;
    // The driver is still there after the failed start and can be asked about its state: not
    // started, and holding no lock.
    auto* driver = static_cast<zeftest::TestDriver*>(host.Block()->driver);
    EXPECT_FALSE(driver->IsStarted()) << need.name;
    EXPECT_EQ(driver->GetLockCount(), 0) << need.name;
  }
}

class StartTest : public OpenTest {
 protected:
  // Selects a scanner before the start and then forgets the calls made so far, so that each test
  // sees only what its own messages cause.
  void SetUp() override {
    ASSERT_EQ(host_.Open(), 0);
    device().ScriptInquiry(InquiryOf(150));
    ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "TOVAK KR-2400 on SCSI 0:1:0"), 0);
    device().ClearCalls();
  }
  // The calls of one word with the lock count each came in at.
  std::vector<long> LockCountsAt(const std::string& word) {
    // Compares the whole text of a call, so a word with an argument behind it does not match. The
    // result has one element for each call, and its size therefore checks how often the call was
    // made.
    std::vector<long> counts;
    for (const zeftest::TransportCall& call : device().Calls())
      if (call.text == word) counts.push_back(call.lockCount);
    return counts;
  }
};

TEST_F(StartTest, TheStartsDeviceLockIsReleasedBeforeTheHostHasTheAnswer) {
  ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  // The count is raised before the transport is asked to lock, and lowered before it is asked to
  // unlock: 1 on the way in, 0 on the way out.
  EXPECT_EQ(LockCountsAt("LockDevice"), (std::vector<long>{1}));
  EXPECT_EQ(LockCountsAt("UnlockDevice"), (std::vector<long>{0}));
  EXPECT_EQ(device().GetLockCount(), 0);
  EXPECT_FALSE(device().IsLockReleasePending());
  EXPECT_EQ(device().CallTexts().back(), "UnlockDevice");
}

TEST_F(StartTest, AFailedLockFailsTheStartAndIsNotReleased) {
  device().ScriptFailure("LockDevice", -4705);
  // The count raised for the attempt must be taken back. Were a release left pending, the entry
  // point would unlock a device that was never locked.
  EXPECT_EQ(host_.Send(ZEF_DRV_SDRIVER), Status(-4705));
  EXPECT_EQ(device().GetLockCount(), 0);
  EXPECT_FALSE(device().IsLockReleasePending());
  EXPECT_TRUE(LockCountsAt("UnlockDevice").empty());
}

TEST_F(StartTest, AFailingReleaseOfTheStartsLockLeavesTheStartsAnswer) {
  device().ScriptFailure("UnlockDevice", -4705);
  // The start has already succeeded when the release runs, so the error of the release is dropped.
  // The count and the pending mark are cleared all the same, or the next message would try again.
  EXPECT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  EXPECT_EQ(device().GetLockCount(), 0);
  EXPECT_FALSE(device().IsLockReleasePending());
  // The next message has nothing left to release.
  device().ClearCalls();
  EXPECT_EQ(host_.Send(ZEF_DRV_SSTACK), 0);
  EXPECT_TRUE(device().CallTexts().empty());
}

TEST_F(StartTest, ALockedCallOfTheStartedDriverStaysBalanced) {
  ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  EXPECT_EQ(device().WithDeviceLock([] { return 7; }), 7);
  EXPECT_EQ(device().GetLockCount(), 0);
  // The lock is released on the way out of an exception too, and the code thrown inside reaches
  // the caller unchanged.
  EXPECT_EQ(zeftest::RaisedCode([&] { device().WithDeviceLock([] { SDKThrow(-4561); }); }), -4561);
  EXPECT_EQ(device().GetLockCount(), 0);
  // Three releases: the start's own, that of the call which returned 7 and that of the call which
  // threw.
  EXPECT_EQ(LockCountsAt("UnlockDevice"), (std::vector<long>{0, 0, 0}));
}

TEST_F(StartTest, AScannerSelectedBeforeTheStartStaysSelected) {
  ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  EXPECT_STREQ(device().config1.GetAsciiValue(), "TOVAK KR-2400 on SCSI 0:1:0");
  EXPECT_STREQ(device().scannerId.GetAscii(), "TOVAK KR-2400");
  // A second start repeats the whole start.
  ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  EXPECT_EQ(device().capabilitySetUps, 2);
  EXPECT_EQ(device().GetLockCount(), 0);
}

// A setting whose default asks the device, which leaves no device selected.
class ProbingTag : public LongTag {
 public:
  using LongTag::LongTag;
  // Sets the flag to 1 before the inherited defaults are applied. The start has to undo this, for
  // nothing here sets it back.
  void ApplyEntryDefaults() override {
    GetDriver().SetStateFlag(1);
    LongTag::ApplyEntryDefaults();
  }
};

TEST_F(StartTest, TheDefaultsLeaveTheDeviceSelectedAsItWas) {
  // Registered after the open and before the start, so the start applies its defaults. It leaves
  // scope while the fixture's host is still open.
  ProbingTag probing{device(), {4000, "Probing", {}}};
  ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  EXPECT_EQ(device().GetStateFlag(), 0);
}

// The dialog changes the setting in each case, but a new selection follows only if the driver is
// started and the dialog was not cancelled. A device that is not supported still gives status 0,
// while another selection error becomes the message's status.
TEST_F(StartTest, TheConfigurationMessageSelectsTheSettingsFilesDeviceOfAStartedDriver) {
  struct Case {
    const char* what;
    bool started;
    long dialogAnswer;
    long selectError;
    long status;
    std::vector<std::string> calls;
  } cases[] = {
      {"before the start", false, 0, 0, 0, {}},
      {"started", true, 0, 0, 0, {"Deselect", "Select SCSI 0:2:0"}},
      {"an unknown device", true, 0, SDK_ERR_NOT_SUPPORTED, 0, {"Deselect", "Select SCSI 0:2:0"}},
      {"a failing selection", true, 0, -4561, Status(-4561), {"Deselect", "Select SCSI 0:2:0"}},
      {"a cancelled dialog", true, SDK_ERR_CANCELLED, 0, Status(SDK_ERR_CANCELLED), {}},
  };
  for (const Case& c : cases) {
    zefhost::ModuleHost host(&ZefMain);
    ASSERT_EQ(host.Open(), 0);
    device().ScriptInquiry(InquiryOf(150));
    ASSERT_EQ(host.Send(ZEF_TAG_SET_ASCII, SDK_TAG_CONFIG_1, const_cast<char*>("TOVAK KR-2400 on SCSI 0:1:0")), 0);
    if (c.started) {
      ASSERT_EQ(host.Send(ZEF_DRV_SDRIVER), 0) << c.what;
    }
    // The dialog moves the setting from 0:1:0 to 0:2:0. A selection of 0:2:0 therefore proves that
    // the setting is read after the dialog has closed.
    device().dialog = [&] {
      device().config1.SetAscii("TOVAK KR-2400 on SCSI 0:2:0");
      return c.dialogAnswer;
    };
    // Set up after the open and the start, so that the failure meets only the selection that the
    // message makes.
    device().ScriptFailure("Select", c.selectError);
    device().ClearCalls();
    EXPECT_EQ(host.Send(ZEF_DRV_CONFIGURE), c.status) << c.what;
    std::vector<std::string> selection;
    for (const std::string& call : device().CallTexts())
      if (call.rfind("Select", 0) == 0 || call == "Deselect") selection.push_back(call);
    EXPECT_EQ(selection, c.calls) << c.what;
    EXPECT_EQ(device().dialogs, (std::vector<std::string>{"CONFIGUREDIALOG"})) << c.what;
  }
}

TEST_F(StartTest, TheEndTellsTheHostCallbackAndClosesTheTransport) {
  ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  ASSERT_EQ(host_.InstallCallback(), 0);
  std::vector<std::string> calls;
  // The calls of the end go to a vector of the test, which can be read after the close without
  // touching the device.
  device().callsAtEnd = &calls;
  device().ClearCalls();
  EXPECT_EQ(host_.Close(), 0);
  EXPECT_EQ(host_.CallbackEvents(), (std::vector<long>{SDK_CALLBACK_INSTALLED, SDK_CALLBACK_DROPPED}));
  // The transport is closed first and the device deselected after it.
  EXPECT_EQ(calls, (std::vector<std::string>{"Close", "Deselect"}));
}

TEST_F(OpenTest, TheHostNamesTheScannerWithAText) {
  ASSERT_EQ(host_.Open(), 0);
  struct Case {
    const char* text;
    // The cases share one host and run in order: the empty and the null text must leave the name
    // that the first case set.
    const char* scannerId;
  } cases[] = {{"TOVAK KR-4400", "TOVAK KR-4400"}, {"", "TOVAK KR-4400"}, {nullptr, "TOVAK KR-4400"}};
  for (const Case& c : cases) {
    EXPECT_EQ(host_.Send(ZEF_DRV_PERMS, reinterpret_cast<long>(c.text)), 0);
    EXPECT_EQ(GetText(SDK_TAG_SCANNER_ID), c.scannerId) << (c.text ? c.text : "null");
  }
}

TEST_F(OpenTest, AnEndBeforeTheTransportOpenedClosesNothing) {
  ASSERT_EQ(host_.Open(), 0);
  std::vector<std::string> calls;
  device().callsAtEnd = &calls;
  EXPECT_EQ(host_.Close(), 0);
  // Without a start there is no "Close", unlike at the end of a started driver, but the
  // deselection still takes place.
  EXPECT_EQ(calls, (std::vector<std::string>{"Deselect"}));
}

}  // namespace
