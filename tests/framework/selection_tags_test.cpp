// The kit's selection and network configuration settings: the enablers of
// the network manager's buttons, the networking switch by policy, the
// Citrix enabler, the rescan's enabled rule, the configuration caption, and
// the host reads that turn the device list from free text to the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sdknettags.h"
#include "framework/sdkseltags.h"
#include "open_device.h"
#include "win32/version.h"

namespace {

using zeftest::LongTag;
using zeftest::TextTag;

// The settings under test work out their state from something else: another tag of the same
// device, a policy, the Windows version or the host's last message. NetworkDevice carries the
// kit's enablers next to plain text tags that play their lists, and RescanDevice does the same for
// the rescan. A test changes the source first and then asks for IsEnabled or a fresh choice, since
// the answer has to follow the present state. The last test goes through ZefMain instead and looks
// at the kind of choice that the device list has after a message.
class NetworkDevice : public zeftest::TestDriver {
 public:
  TextTag networkConfig{*this, {5826, "NetworkNetworkConfig", {}}};
  TextTag localConfig{*this, {5827, "NetworkLocalConfig", {}}};
  TextTag sharedConfig{*this, {5828, "NetworkSharedConfig", {}}};
  SDKTagNetworkSelectedC networkSelected{*this, SDKTagNetworkSelectedC::List::Network};
  SDKTagNetworkSelectedC localSelected{*this, SDKTagNetworkSelectedC::List::Local};
  SDKTagNetworkSelectedC sharedSelected{*this, SDKTagNetworkSelectedC::List::Shared};
  SDKTagNetworkDisableNetworkingC disableNetworking{*this};
  SDKTagNetworkDisableNetworkingDialogC disableNetworkingDialog{*this};
  LongTag supportsCitrix{*this, {5923, "SupportsCitrix", {}}, {1}, {1}};
  SDKTagNotUsingCitrixC notUsingCitrix{*this};
  SDKTagConfigurationsC configurations{*this};

  long policy = 0;
  // Answers from a plain member, so that one device can go through several policies; 0 is the
  // policy a test starts with.
  long GetNetworkingPolicy() override { return policy; }
};

class SelectionTagsTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    // The translation table is in place before the driver is started. The cases for the local list
    // depend on these two pairs.
    root_.WriteFile("Windows/" + device_.GetModuleName() + ".loc", "None\tNichts\nNo Devices Found\tKeine Geraete\n");
    device_.OnNewDriver();
  }
  NetworkDevice device_;
};

TEST_F(SelectionTagsTest, AnEnablerIsOnWhileItsListNamesAnEntry) {
  struct Case {
    SDKTagNetworkSelectedC NetworkDevice::*enabler;
    // Pointers to members let one table pair an enabler with the list it watches, so a new case
    // needs no code of its own.
    TextTag NetworkDevice::*list;
    const char* text;
    bool enabled;
  } cases[] = {
      {&NetworkDevice::networkSelected, &NetworkDevice::networkConfig, "", false},
      {&NetworkDevice::networkSelected, &NetworkDevice::networkConfig, "None", false},
      {&NetworkDevice::networkSelected, &NetworkDevice::networkConfig, "\\\\desk\\scans", true},
      {&NetworkDevice::sharedSelected, &NetworkDevice::sharedConfig, "None", false},
      {&NetworkDevice::sharedSelected, &NetworkDevice::sharedConfig, "TOVAK KR-2400 on SCSI 0:1:0", true},
      // The local list shows its placeholders translated.
      {&NetworkDevice::localSelected, &NetworkDevice::localConfig, "Nichts", false},
      {&NetworkDevice::localSelected, &NetworkDevice::localConfig, "Keine Geraete", false},
      {&NetworkDevice::localSelected, &NetworkDevice::localConfig, "None", true},
      {&NetworkDevice::localSelected, &NetworkDevice::localConfig, "TOVAK KR-2400 on SCSI 0:1:0", true},
  };
  // An empty text and the list's placeholder both mean no entry. The local list knows its
  // placeholder as "Nichts", so a plain "None" there counts as a real entry and turns the enabler
  // on, while the same text turns the other two off.
  for (const Case& c : cases) {
    (device_.*c.list).SetAscii(c.text);
    EXPECT_EQ((device_.*c.enabler).IsEnabled(), c.enabled) << (device_.*c.enabler).GetName() << " " << c.text;
  }
  EXPECT_STREQ(device_.networkSelected.GetName(), "NetworkNetworkSelected");
  EXPECT_STREQ(device_.localSelected.GetName(), "NetworkLocalSelected");
  EXPECT_STREQ(device_.sharedSelected.GetName(), "NetworkSharedSelected");
}

TEST_F(SelectionTagsTest, TheNetworkingSwitchOffersWhatThePolicyAllows) {
  struct Case {
    // Policy 0 leaves both values open with 0 as the default. Policy 1 leaves only 0, policy 2
    // only 1, and -1 acts like 2. The default has to be one of the values offered.
    long policy;
    std::vector<long> items;
    long defaultValue;
  } cases[] = {{0, {0, 1}, 0}, {1, {0}, 0}, {2, {1}, 1}, {-1, {1}, 1}};
  for (const Case& c : cases) {
    device_.policy = c.policy;
    // Made after the policy is set and anew for each case, because the items are those the policy
    // allows at that moment.
    const std::unique_ptr<SDKChoiceBaseC> choice = device_.disableNetworking.CreateChoice();
    std::vector<long> items;
    for (long k = 0; k < choice->GetCount(); ++k) items.push_back(choice->GetLong(k));
    EXPECT_EQ(items, c.items) << c.policy;
    EXPECT_EQ(choice->GetDefaultLong(0), c.defaultValue) << c.policy;
  }
  EXPECT_EQ(device_.disableNetworking.GetNumber(), 5834);
}

TEST_F(SelectionTagsTest, TheNetworkingControlsAreEnabledUnlessNetworkingIsRefused) {
  EXPECT_TRUE(device_.disableNetworkingDialog.IsEnabled());
  // The policy is still 0 here, so 1 is among the values offered and is not forced back to 0.
  device_.disableNetworking.SetLong(0, 1);
  EXPECT_FALSE(device_.disableNetworkingDialog.IsEnabled());
  // Without a switch nothing refuses networking.
  zeftest::TestDriver plain;
  SDKTagNetworkDisableNetworkingDialogC alone{plain};
  EXPECT_TRUE(alone.IsEnabled());
}

TEST_F(SelectionTagsTest, OutsideACitrixSessionTheNetworkButtonIsOn) {
  EXPECT_TRUE(device_.notUsingCitrix.IsEnabled());
  EXPECT_EQ(device_.notUsingCitrix.GetLong(0), 1);
}

// A device whose network button's enabler the test sets.
class RescanDevice : public zeftest::TestDriver {
 public:
  LongTag notUsingCitrix{*this, {0, "NotUsingCitrix", {}}, {0, 1}, {1}};
  SDKTagRescanC rescan{*this};
  // A test sets this for each case; GetAspiVersion hands it to the rescan.
  uint32_t aspiVersion = 0;
  uint32_t GetAspiVersion() override { return aspiVersion; }
};

TEST_F(SelectionTagsTest, TheRescanIsOffForTheOneManagerThatCannotRescanAndWithoutTheNetworkButton) {
  // Only Windows 5.1 together with manager version 0x40007 switches the rescan off. The cases
  // change one of the two at a time, to 6.1, 5.0 or 0x40006, and it is on again. The last case
  // shows that a network button of 0 is enough by itself.
  struct Case {
    DWORD major, minor;
    uint32_t aspi;
    long networkButton;
    bool enabled;
  } cases[] = {
      {6, 1, 0x40007, 1, true}, {5, 1, 0x40007, 1, false}, {5, 1, 0x40006, 1, true},
      {5, 0, 0x40007, 1, true}, {6, 1, 0, 0, false},
  };
  RescanDevice device;
  device.OnNewDriver();
  for (const Case& c : cases) {
    zefwin::WindowsVersion version;
    version.major = c.major;
    version.minor = c.minor;
    // The version is set through a free function and not in the device, so it has to be in place
    // before IsEnabled is asked.
    zefwin::SetWindowsVersion(version);
    device.aspiVersion = c.aspi;
    device.notUsingCitrix.SetLong(0, c.networkButton);
    EXPECT_EQ(device.rescan.IsEnabled(), c.enabled) << c.major << "." << c.minor << " " << std::hex << c.aspi;
  }
  // Puts the default version back, so that the last case's does not stay on for later tests. The
  // network button is still 0 from that case, and this is what keeps the rescan disabled for the
  // read below; a case added after it with a button of 1 would change that.
  zefwin::SetWindowsVersion(zefwin::WindowsVersion{});
  // Disabled, it reads its disabled value.
  EXPECT_EQ(device.rescan.GetLong(0), 0);
}

TEST_F(SelectionTagsTest, TheConfigurationCaptionIsItsOneItem) {
  const std::unique_ptr<SDKChoiceBaseC> choice = device_.configurations.CreateChoice();
  // Asserted and not just expected, as the next line reads item 0.
  ASSERT_EQ(choice->GetCount(), 1);
  EXPECT_STREQ(choice->GetText(0), "Select Device");
  EXPECT_STREQ(device_.configurations.GetAscii(), "Select Device");
  EXPECT_EQ(device_.configurations.GetNumber(), 1536);
}

class DeviceListReadTest : public zeftest::OpenTest {};

TEST_F(DeviceListReadTest, EveryHostReadOfTheDeviceListShowsTheList) {
  char text[64] = "";
  long length = 0;
  uint16_t count = 0;
  struct Case {
    uint16_t code;
    // For the text reads the high word is the size of the buffer, 64 as in text above; the low
    // word is the tag.
    long p1;
    void* p2;
    // Whether the message turns the list on. Setting the text or the default counts as well as
    // reading. Asking for the type or the choice's flags does not, nor does reading another tag.
    bool shows;
  } cases[] = {
      {ZEF_TAG_GET_ASCII, (64L << 16) | SDK_TAG_CONFIG_1, text, true},
      {ZEF_TAG_GET_LENGTH, SDK_TAG_CONFIG_1, &length, true},
      {ZEF_TAG_GET_ASCII_DEF, (64L << 16) | SDK_TAG_CONFIG_1, text, true},
      {ZEF_TAG_GET_LENGTH_DEF, SDK_TAG_CONFIG_1, &length, true},
      {ZEF_TAG_SET_ASCII, SDK_TAG_CONFIG_1, text, true},
      {ZEF_CHOICE_GET_COUNT, SDK_TAG_CONFIG_1, &count, true},
      {ZEF_CHOICE_GET_ASCII, SDK_TAG_CONFIG_1, text, true},
      {ZEF_CHOICE_GET_ASCII_LEN, SDK_TAG_CONFIG_1, &count, true},
      {ZEF_TAG_SET_DEFAULT, SDK_TAG_CONFIG_1, nullptr, true},
      {ZEF_TAG_GET_TYPE, SDK_TAG_CONFIG_1, &count, false},
      {ZEF_CHOICE_GET_FLAGS, SDK_TAG_CONFIG_1, &length, false},
      {ZEF_TAG_GET_ASCII, (64L << 16) | SDK_TAG_SCANNER_ID, text, false},
  };
  for (const Case& c : cases) {
    // A host of its own for each case: once a message has turned the free text into the list, a
    // later case on the same device could no longer tell whether its own message did so.
    zefhost::ModuleHost host(&ZefMain);
    ASSERT_EQ(host.Open(), 0);
    EXPECT_EQ(host.Send(c.code, c.p1, c.p2), 0) << std::hex << c.code;
    // Free text has the kind SDK_CHOICE_ANY, so the kind alone tells which of the two the device
    // list is now.
    EXPECT_EQ(device().config1.CreateChoice()->GetKind(), c.shows ? SDK_CHOICE_LIST : SDK_CHOICE_ANY)
        << std::hex << c.code;
  }
}

}  // namespace
