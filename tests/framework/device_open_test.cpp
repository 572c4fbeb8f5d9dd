// Opening the configured device at the driver start: the model and the
// connection from the device list or from the settings file, the model
// names of the string table, the inquiry and model checks, the one
// configuration dialog and the errors that end the open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "open_device.h"

namespace {

using zeftest::InquiryOf;
using zeftest::OpenTest;

class DeviceOpenTest : public OpenTest {
 protected:
  void SetUp() override { ASSERT_EQ(host_.Open(), 0); }
  long Start() { return host_.Send(ZEF_DRV_SDRIVER); }
};

TEST_F(DeviceOpenTest, TheDeviceListNamesModelAndConnection) {
  device().ScriptInquiry(InquiryOf(151));
  ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "TOVAK KR-3400 on SCSI 0:3:0"), 0);
  // Setting the device list listed the devices: the transport is open,
  // with the time-out of the device opening.
  EXPECT_EQ(device().CallTexts().at(0), "Open 0");
  EXPECT_EQ(device().CallTexts().at(1), "SetTimeout 1500");
  device().ClearCalls();
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(GetText(SDK_TAG_SCANNER_ID), "TOVAK KR-3400");
  EXPECT_EQ(device().GetModelId(), 151);
  EXPECT_TRUE(device().dialogs.empty());
  EXPECT_EQ(device().identified, (std::vector<std::string>{"4B523334"}));
  const std::vector<std::string> calls = device().CallTexts();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"Select SCSI 0:3:0", "MatchInquiry 4B523334 1111 4", "SetTimeout 30000"}));
  EXPECT_EQ(CountCalls("Open"), 0);
  EXPECT_TRUE(device().IsStarted());
}

TEST_F(DeviceOpenTest, WithoutADeviceTextTheSettingsFileNamesTheDevice) {
  struct Case {
    const char* scannerId;
    const char* model;
    const char* connection;
    long opened;
  } cases[] = {
      // No ScannerID: the model of the settings file.
      {"", "TOVAK KR-4400", "SCSI 1:2:0", 152},
      // A ScannerID names the model; the settings file the connection.
      {"TOVAK KR-2400", "TOVAK KR-4400", "SCSI 1:2:0", 150},
      // Model names compare without regard to case.
      {"", "tovak kr-3400", "SCSI 1:2:0", 151},
  };
  for (const Case& c : cases) {
    zefhost::ModuleHost host(&ZefMain);
    ASSERT_EQ(host.Open(), 0);
    Configure(c.model, c.connection);
    device().ScriptInquiry(InquiryOf(c.opened));
    ASSERT_EQ(host.Send(ZEF_TAG_SET_ASCII, SDK_TAG_SCANNER_ID, const_cast<char*>(c.scannerId)), 0);
    ASSERT_EQ(host.Send(ZEF_TAG_SET_ASCII, SDK_TAG_CONFIG_1, const_cast<char*>("no device named")), 0);
    EXPECT_EQ(host.Send(ZEF_DRV_SDRIVER), 0) << c.model;
    EXPECT_EQ(device().GetModelId(), c.opened) << c.model;
    EXPECT_EQ(CountCalls("Select SCSI 1:2:0"), 1) << c.model;
    EXPECT_TRUE(device().dialogs.empty()) << c.model;
  }
}

TEST_F(DeviceOpenTest, ADeviceThatCannotBeOpenedOffersTheDialogOnceAndFails) {
  struct Case {
    const char* what;
    const char* config;
    long selectError;
    bool inquiryMatches;
    bool identifies;
    long status;
    long deselects;
  } cases[] = {
      {"a model the string table lacks", "TOVAK KR-9000 on SCSI 0:3:0", 0, true, true, SDK_ERR_NO_SCANNER, 0},
      {"no connection", "TOVAK KR-3400 on ", 0, true, true, SDK_ERR_NO_SCANNER, 0},
      {"a failed selection", "TOVAK KR-3400 on SCSI 0:3:0", -4561, true, true, -4561, 0},
      {"another model's inquiry data", "TOVAK KR-3400 on SCSI 0:3:0", 0, false, true, SDK_ERR_NO_SCANNER, 2},
      {"another product name", "TOVAK KR-3400 on SCSI 0:3:0", 0, true, false, SDK_ERR_NO_SCANNER, 2},
  };
  for (const Case& c : cases) {
    zefhost::ModuleHost host(&ZefMain);
    ASSERT_EQ(host.Open(), 0);
    device().ScriptInquiry(InquiryOf(c.inquiryMatches ? 151 : 150));
    device().ScriptFailure("Select", c.selectError);
    device().identifies = c.identifies;
    ASSERT_EQ(host.Send(ZEF_TAG_SET_ASCII, SDK_TAG_CONFIG_1, const_cast<char*>(c.config)), 0);
    EXPECT_EQ(host.Send(ZEF_DRV_SDRIVER), Status(c.status)) << c.what;
    EXPECT_EQ(device().dialogs, (std::vector<std::string>{"CONFIGUREDIALOG"})) << c.what;
    EXPECT_EQ(CountCalls("Deselect"), c.deselects) << c.what;
    EXPECT_FALSE(device().IsStarted()) << c.what;
    EXPECT_EQ(device().capabilitySetUps, 0) << c.what;
    // Nothing is left locked by the failed start.
    EXPECT_EQ(CountCalls("LockDevice"), 0) << c.what;
  }
}

TEST_F(DeviceOpenTest, TheFirstAttemptsSelectionErrorOutlivesASecondFailureWithoutOne) {
  ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "TOVAK KR-3400 on SCSI 0:3:0"), 0);
  device().ScriptFailure("Select", -4561);
  // The dialog leaves a model the string table lacks: the retry fails
  // before it selects.
  device().dialog = [this] {
    device().config1.SetAsciiValue("TOVAK KR-9000 on SCSI 0:4:0");
    return 0;
  };
  EXPECT_EQ(Start(), Status(-4561));
  EXPECT_EQ(CountCalls("Select"), 1);
}

TEST_F(DeviceOpenTest, AMalformedNetworkNameOrAWrongHelloEndsTheOpenAtOnce) {
  for (long code : {SDK_ERR_BAD_NETWORK_NAME, SDK_ERR_BAD_HELLO}) {
    zefhost::ModuleHost host(&ZefMain);
    ASSERT_EQ(host.Open(), 0);
    ASSERT_EQ(host.Send(ZEF_TAG_SET_ASCII, SDK_TAG_CONFIG_1, const_cast<char*>("TOVAK KR-3400 on Network - x")), 0);
    device().ScriptFailure("Select", code);
    EXPECT_EQ(host.Send(ZEF_DRV_SDRIVER), Status(code)) << code;
    EXPECT_TRUE(device().dialogs.empty()) << code;
  }
}

TEST_F(DeviceOpenTest, TheDialogsChoiceOpensTheDeviceAndIsKeptInTheSettingsFile) {
  Configure("TOVAK KR-2400", "SCSI 0:1:0");
  ASSERT_EQ(SetText(SDK_TAG_SCANNER_ID, "TOVAK KR-2400"), 0);
  ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "nothing chosen"), 0);
  device().ScriptFailure("Select", -4561);
  device().ScriptDevices({{"Network - desk", "shared"}});
  device().ScriptInquiry(InquiryOf(152));
  std::vector<std::string> offered;
  device().dialog = [&] {
    device().ScriptFailure("Select", 0);
    const std::unique_ptr<SDKChoiceBaseC> list = device().config1.CreateChoice();
    for (long k = 0; k < list->GetCount(); ++k) offered.emplace_back(list->GetText(k));
    device().config1.SetAscii("TOVAK KR-4400 on Network - desk");
    return 0;
  };
  ASSERT_EQ(Start(), 0);
  // While the dialog runs every model is listed, whatever ScannerID names.
  EXPECT_EQ(offered, (std::vector<std::string>{"TOVAK KR-2400 on Network - desk", "TOVAK KR-3400 on Network - desk",
                                               "TOVAK KR-4400 on Network - desk"}));
  EXPECT_EQ(device().GetModelId(), 152);
  EXPECT_EQ(GetText(SDK_TAG_SCANNER_ID), "TOVAK KR-4400");
  EXPECT_EQ(Setting(SDK_KEY_MODEL), "TOVAK KR-4400");
  EXPECT_EQ(Setting(SDK_KEY_CONNECTION), "Network - desk");
}

TEST_F(DeviceOpenTest, TheNoneDeviceMatchesWithoutTheModelCheck) {
  ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "TOVAK KR-2400 on None"), 0);
  device().identifies = false;
  ASSERT_EQ(Start(), 0);
  EXPECT_TRUE(device().identified.empty());
  EXPECT_EQ(device().GetModelId(), 150);
}

TEST_F(DeviceOpenTest, AMissingFirstModelNameIsStoodInForByString131) {
  device().strings.erase(150);
  device().strings[131] = "TOVAK KR-2400";
  ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "TOVAK KR-2400 on None"), 0);
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(device().GetModelId(), 150);
}

// The first " on " splits, as when the text is saved: a connection may
// hold " on " itself.
TEST_F(DeviceOpenTest, ADeviceTextIsSplitAtTheSamePlaceWhenOpenedAndWhenSaved) {
  const std::string connection = "Network - \\\\desk\\scans on floor 2";
  device().ScriptInquiry(InquiryOf(150));
  ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "TOVAK KR-2400 on " + connection), 0);
  EXPECT_EQ(Setting(SDK_KEY_MODEL), "TOVAK KR-2400");
  EXPECT_EQ(Setting(SDK_KEY_CONNECTION), connection);
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(CountCalls("Select " + connection), 1);
}

TEST_F(DeviceOpenTest, AConnectionHasOneLengthLimitWhenSavedAndWhenRead) {
  const std::string longest(SDK_CONNECTION_LENGTH, 'c');
  device().ScriptInquiry(InquiryOf(150));
  ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "TOVAK KR-2400 on " + longest + "tail"), 0);
  EXPECT_EQ(Setting(SDK_KEY_CONNECTION), longest);
  // The next driver reads back what was saved and selects the same device.
  ASSERT_EQ(SetText(SDK_TAG_CONFIG_1, "no device named"), 0);
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(CountCalls("Select " + longest), 1);
  EXPECT_EQ(CountCalls("Select " + longest + "t"), 0);
}

}  // namespace
