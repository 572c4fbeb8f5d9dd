// The host's request for the network scanner manager reaches the driver's
// manager sheet with the request's parent window and argument.
#include <gtest/gtest.h>

#include <string>

#include "network_test_devices.h"
#include "support/temp_root.h"

namespace {

class ManagerClient : public zeftest::ClientTestDevice {
 public:
  long RunDialog(HWND owner, const char* dialog, uint32_t flags) override {
    ++runs;
    lastOwner = owner;
    lastDialog = dialog;
    lastFlags = flags;
    return SDK_ERR_CANCELLED;
  }
  int runs = 0;
  HWND lastOwner = nullptr;
  std::string lastDialog;
  uint32_t lastFlags = 0;
};

class NetworkDialogRequestTest : public zeftest::RootTest {
 protected:
  ManagerClient driver_;
};

TEST_F(NetworkDialogRequestTest, TheRequestRunsTheManagerSheetWithItsParentAndArgumentAndAnswersZero) {
  const HWND parent = reinterpret_cast<HWND>(0x1234);
  SDKDevC& transport = driver_;
  EXPECT_EQ(transport.OpenNetworkDialog(parent, 0x100), 0);
  ASSERT_EQ(driver_.runs, 1);
  EXPECT_EQ(driver_.lastOwner, parent);
  EXPECT_EQ(driver_.lastDialog.rfind("PPG_SCANNETWORK|PPG_SCANLOCAL,", 0), 0u) << driver_.lastDialog;
  // A sheet that saves no settings around it, with the request's flags.
  EXPECT_EQ(driver_.lastFlags, 0x100u | 0x80u | 0x20u);
}

}  // namespace
