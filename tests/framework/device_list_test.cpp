// The device list "Config_1": free text until the host reads it, every
// device under every model whose inquiry data it matches, network, Citrix
// and "None" devices under every model, the selected model first, room for
// 25 entries, "No Devices Found", the rescan, and the transport's state put
// back after the enumeration.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "open_device.h"

namespace {

using zeftest::InquiryOf;
using zeftest::OpenTest;

class DeviceListTest : public OpenTest {
 protected:
  void SetUp() override { ASSERT_EQ(host_.Open(), 0); }

  // The list as the host reads it: item texts and model ids.
  std::vector<std::pair<std::string, long>> List() {
    uint16_t count = 0;
    EXPECT_EQ(host_.Send(ZEF_CHOICE_GET_COUNT, SDK_TAG_CONFIG_1, &count), 0);
    std::vector<std::pair<std::string, long>> items;
    const std::span<const SDKAsciiChoiceItemC> entries = device().config1.GetEntries();
    for (uint16_t k = 0; k < count; ++k) {
      char text[256] = "";
      EXPECT_EQ(host_.Send(ZEF_CHOICE_GET_ASCII, static_cast<long>((uint32_t{k} << 16) | SDK_TAG_CONFIG_1), text), 0);
      items.emplace_back(text, k < entries.size() ? entries[k].first : -1);
    }
    return items;
  }
};

TEST_F(DeviceListTest, AfterTheOpenTheListIsFreeTextUntilTheHostReadsIt) {
  device().ScriptDevices({{"SCSI 0:3:0", ""}});
  device().ScriptInquiry(InquiryOf(151));
  const std::unique_ptr<SDKChoiceBaseC> before = device().config1.CreateChoice();
  EXPECT_EQ(before->GetKind(), SDK_CHOICE_ANY);
  EXPECT_EQ(CountCalls("EnumReset"), 0);
  // The stored text (the settings file's empty model and connection) is not
  // a device: the read shows the list's first.
  EXPECT_EQ(GetText(SDK_TAG_CONFIG_1), "TOVAK KR-3400 on SCSI 0:3:0");
  EXPECT_EQ(device().config1.CreateChoice()->GetKind(), SDK_CHOICE_LIST);
}

TEST_F(DeviceListTest, EachDeviceIsListedUnderTheModelsItAnswersAs) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> devices;
    long inquiryOf;
    const char* scannerId;
    std::vector<std::pair<std::string, long>> want;
  } cases[] = {
      {"a SCSI scanner of one model",
       {{"SCSI 0:3:0", "KR-3400"}},
       151,
       "",
       {{"TOVAK KR-3400 on SCSI 0:3:0", 151}}},
      {"network, Citrix and None devices, asked nothing",
       {{"Network - desk", ""}, {"Citrix", ""}, {"None", "n/a"}},
       0,
       "",
       {{"TOVAK KR-2400 on Network - desk", 150},
        {"TOVAK KR-3400 on Network - desk", 151},
        {"TOVAK KR-4400 on Network - desk", 152},
        {"TOVAK KR-2400 on Citrix", 150},
        {"TOVAK KR-3400 on Citrix", 151},
        {"TOVAK KR-4400 on Citrix", 152},
        {"TOVAK KR-2400 on None", 150},
        {"TOVAK KR-3400 on None", 151},
        {"TOVAK KR-4400 on None", 152}}},
      {"the selected model alone",
       {{"Network - desk", ""}},
       0,
       "tovak kr-3400",
       {{"TOVAK KR-3400 on Network - desk", 151}}},
      {"every model when the selected one has no device",
       {{"SCSI 0:3:0", "KR-2400"}},
       150,
       "TOVAK KR-4400",
       {{"TOVAK KR-2400 on SCSI 0:3:0", 150}}},
  };
  for (const Case& c : cases) {
    zefhost::ModuleHost host(&ZefMain);
    ASSERT_EQ(host.Open(), 0);
    device().ScriptDevices(c.devices);
    device().ScriptInquiry(c.inquiryOf ? InquiryOf(c.inquiryOf) : std::vector<uint8_t>{});
    ASSERT_EQ(host.Send(ZEF_TAG_SET_ASCII, SDK_TAG_SCANNER_ID, const_cast<char*>(c.scannerId)), 0);
    device().config1.ShowDeviceList();
    const std::unique_ptr<SDKChoiceBaseC> list = device().config1.CreateChoice();
    std::vector<std::pair<std::string, long>> got;
    for (const SDKAsciiChoiceItemC& item : device().config1.GetEntries()) got.emplace_back(item.Text(), item.first);
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_STREQ(list->GetDefaultText(), c.want.front().first.c_str()) << c.what;
  }
}

TEST_F(DeviceListTest, WithoutDevicesTheListSaysSoAndChoosingThatClearsTheConnection) {
  root_.WriteFile("Windows/" + device().GetModuleName() + ".loc", "No Devices Found\tKeine Geraete\n");
  ASSERT_EQ(host_.Close(), 0);
  ASSERT_EQ(host_.Open(), 0);
  Configure("TOVAK KR-2400", "SCSI 0:1:0");
  EXPECT_EQ(List(), (std::vector<std::pair<std::string, long>>{{"Keine Geraete", 0}}));
  ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "Keine Geraete"), 0);
  EXPECT_EQ(Setting(SDK_KEY_CONNECTION), "");
  EXPECT_EQ(Setting(SDK_KEY_MODEL), "TOVAK KR-2400");
}

TEST_F(DeviceListTest, TheListHoldsAtMost25Entries) {
  std::vector<std::pair<std::string, std::string>> devices;
  for (int n = 0; n < 10; ++n) devices.emplace_back(std::string("Network - pc").append(std::to_string(n)), "");
  device().ScriptDevices(devices);
  const std::vector<std::pair<std::string, long>> list = List();
  ASSERT_EQ(list.size(), SDK_DEVICE_LIST_SIZE);
  EXPECT_EQ(list.back(), (std::pair<std::string, long>{"TOVAK KR-2400 on Network - pc8", 150}));
}

TEST_F(DeviceListTest, TheListIsBuiltOnceUntilARescan) {
  device().ScriptDevices({{"Network - desk", ""}});
  List();
  List();
  EXPECT_EQ(CountCalls("EnumReset"), 1);
  // Rescan 0 changes nothing; 1 rescans the buses and lists anew.
  device().rescan.SetLong(0, 0);
  List();
  EXPECT_EQ(CountCalls("EnumReset"), 1);
  EXPECT_EQ(CountCalls("RescanBus"), 0);
  device().ScriptDevices({{"Citrix", ""}});
  device().rescan.SetLong(0, 1);
  EXPECT_EQ(CountCalls("RescanBus"), 1);
  EXPECT_EQ(List().front().first, "TOVAK KR-2400 on Citrix");
  EXPECT_EQ(CountCalls("EnumReset"), 2);
}

TEST_F(DeviceListTest, TheEnumerationLeavesTheTransportAndTheModelAsTheyWere) {
  device().SetModelId(151);
  device().Select("None");
  device().ScriptDevices({{"SCSI 0:3:0", ""}, {"SCSI 0:4:0", ""}});
  device().ScriptInquiry(InquiryOf(151));
  // Every device is probed as each model in turn, while the driver says it
  // is listing devices.
  const std::vector<std::pair<std::string, long>> list = List();
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(CountCalls("MatchInquiry"), 6);
  EXPECT_EQ(device().listingSeen, std::vector<bool>(3, true));
  EXPECT_EQ(device().GetModelId(), 151);
  EXPECT_EQ(device().GetStateFlag(), 1);
  EXPECT_FALSE(device().IsEnumeratingDevices());

  // A failing enumeration raises its error and still puts everything back.
  device().config1.ResetDeviceList();
  device().ScriptFailure("EnumNext", -4561);
  uint16_t count = 0;
  EXPECT_EQ(host_.Send(ZEF_CHOICE_GET_COUNT, SDK_TAG_CONFIG_1, &count), Status(-4561));
  EXPECT_EQ(device().GetModelId(), 151);
  EXPECT_EQ(device().GetStateFlag(), 1);
  EXPECT_FALSE(device().IsEnumeratingDevices());
}

}  // namespace
