// The device configuration dialog through the host entry point: the user's
// choice of device is applied when the dialog ends.
#include <gtest/gtest.h>

#include "dialog_hooks.h"
#include "open_device.h"
#include "win32/module.h"
#include "winui/winui.h"

namespace {

// The kit's own dialog runner in place of the scripted one.
class ConfiguredDevice : public zeftest::OpenTestDevice {
 public:
  long RunDialog(HWND owner, const char* name, uint32_t flags) override {
    return SDKDriverBaseC::RunDialog(owner, name, flags);
  }
};

class ConfigureDialogTest : public zeftest::RootTest {
 protected:
  ConfigureDialogTest() { SDKDriverBaseC::SetInstance(GetModuleHandleA(nullptr)); }
  ~ConfigureDialogTest() override {
    zefwin::SetDialogUser(nullptr);
    zeftest::ClearHooks();
    SDKDriverBaseC::SetInstance(nullptr);
  }

  ConfiguredDevice* device_ = nullptr;
  zeftest::DeviceFactoryScope factory_{[this] {
    auto device = std::make_unique<ConfiguredDevice>();
    device_ = device.get();
    return device;
  }};
};

TEST_F(ConfigureDialogTest, TheChosenDeviceIsAppliedAsTheDialogLeftIt) {
  struct Case {
    int button;
    long status;
  } cases[] = {
      {IDOK, 0},
      {IDCANCEL, static_cast<long>(static_cast<uint32_t>(SDK_ERR_CANCELLED) << 16)},
  };
  for (const Case& c : cases) {
    zeftest::TempRoot root;
    zefhost::ModuleHost host(&ZefMain);
    ASSERT_EQ(host.Open(), 0);
    ASSERT_EQ(host.Send(ZEF_TAG_SET_ASCII, SDK_TAG_CONFIG_1, const_cast<char*>("TOVAK KR-2400 on SCSI 0:1:0")), 0);
    HWND seen = nullptr;
    zefwin::SetDialogUser([&](HWND dialog) {
      seen = dialog;
      device_->config1.SetAscii("TOVAK KR-3400 on SCSI 0:2:0");
      SendMessageA(GetDlgItem(dialog, c.button), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(host.Send(ZEF_DRV_CONFIGURE), c.status) << c.button;
    ASSERT_NE(seen, nullptr);
    // The dialog's start hook saw the dialog the user saw.
    const auto calls = zeftest::TakeHookCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], (zeftest::HookCall{"CONFIGUREDIALOG_start", device_, seen}));
    // The configuration dialog takes no snapshot: what the user chose
    // stays and is applied either way, as the dialog left it.
    const SDKDeviceTextC configured = SDKReadConfiguredDevice(GetModuleBaseName());
    EXPECT_EQ(configured.connection, "SCSI 0:2:0") << c.button;
  }
}

}  // namespace
