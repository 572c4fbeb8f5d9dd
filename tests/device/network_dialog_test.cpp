// The buttons and the ends of the dialog "Network Scanner Configuration":
// the typed address joins the stored list, a selected one leaves it, a
// refusal is shown, and the dialog's end hands the selection on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/krv400netdlg.h"
#include "device/krv400netlist.h"
#include "framework/test_tags.h"
#include "support/temp_root.h"
#include "winui/msgbox.h"

namespace {

using zeftest::TextTag;

// A driver with just the three settings that the dialog's handlers look up by tag: the edit box,
// the selected list entry and the network configuration.
class DialogDriver : public SDKDriverBaseC {
 public:
  TextTag typed{*this, {0, KRV_TAG_NETWORK_ADD_ADDRESS, {}}};
  TextTag selected{*this, {0, KRV_TAG_NETWORK_ADDRESSES, {}}};
  TextTag config{*this, {0, KRV_TAG_NETWORK_CONFIG, {}}};
};

class NetworkDialogTest : public zeftest::RootTest {
 protected:
  NetworkDialogTest() {
    for (SDKTagBaseC* tag : std::vector<SDKTagBaseC*>{&driver_.typed, &driver_.selected, &driver_.config}) tag->Init();
  }
  // Takes the recorded boxes away, so that a test that did not look at them leaves none for the
  // next one to count.
  ~NetworkDialogTest() override { zefwin::TakeMessageBoxCalls(); }

  // Reads the settings file through a new list, so an address shows up here only if the handler
  // saved it.
  static std::vector<std::string> Stored() {
    NetAddressListC list(GetModuleBaseName());
    list.Load();
    return list.GetEntries();
  }

  // Does what typing an address and pressing Add would do, and returns the handler's answer.
  long Press(const char* address) {
    driver_.typed.SetAscii(address);
    return AddIPFunc(&driver_, nullptr);
  }

  DialogDriver driver_;
};

TEST_F(NetworkDialogTest, AddStoresTheTypedAddressAndEmptiesTheEditBox) {
  EXPECT_EQ(Press("192.168.0.20"), 0);
  EXPECT_EQ(Press("10.0.0.5"), 0);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"192.168.0.20", "10.0.0.5"}));
  // The box is emptied after a success; after a refusal, as the next test shows, the typed text
  // stays for correction.
  EXPECT_STREQ(driver_.typed.GetAscii(), "");
  EXPECT_TRUE(zefwin::TakeMessageBoxCalls().empty());
}

TEST_F(NetworkDialogTest, AnAddressThatIsNoneIsRefusedWithABoxAndNothingChanges) {
  Press("10.0.0.5");
  for (const char* bad : {"scanner1", "", "10.0.0.5 "}) {
    // A refusal also answers 0: the user learns of it from the box, and the -1 of
    // NetAddressListC::Add does not reach the handler's caller.
    EXPECT_EQ(Press(bad), 0) << bad;
    const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
    // Must hold before boxes[0] is read. Exactly one box per press also shows that the calls of
    // the previous pass were taken.
    ASSERT_EQ(boxes.size(), 1u) << bad;
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "A valid IP address must be specified.");
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_STREQ(driver_.typed.GetAscii(), bad);
    EXPECT_EQ(Stored(), std::vector<std::string>{"10.0.0.5"}) << bad;
  }
}

TEST_F(NetworkDialogTest, RemoveTakesTheSelectedAddressOut) {
  for (const char* address : {"10.0.0.1", "10.0.0.2"}) Press(address);
  // The first selection is not stored, the second is. Both answer 0, and the check after the loop
  // covers both: one address gone, the other untouched.
  for (const char* selection : {"10.0.0.9", "10.0.0.1"}) {
    driver_.selected.SetAscii(selection);
    EXPECT_EQ(DeleteIPFunc(&driver_, nullptr), 0);
  }
  EXPECT_EQ(Stored(), std::vector<std::string>{"10.0.0.2"});
}

TEST_F(NetworkDialogTest, OnlyConfirmingTheDialogMakesTheSelectionTheNetworkConfiguration) {
  driver_.selected.SetAscii("10.0.0.2");
  // Cancel has to come first, while the configuration is still empty. After the confirmation it
  // would already hold the address, and a cancel that copied the selection would go unnoticed.
  EXPECT_EQ(CONFIGURENETWORK_exitcancel(&driver_, nullptr), 0);
  EXPECT_STREQ(driver_.config.GetAscii(), "");
  EXPECT_EQ(CONFIGURENETWORK_exit(&driver_, nullptr), 0);
  EXPECT_STREQ(driver_.config.GetAscii(), "10.0.0.2");
}

TEST_F(NetworkDialogTest, AHandlerWithoutItsSettingsAnswersTheErrorInsteadOfRaisingIt) {
  SDKDriverBaseC bare;
  // A driver that lacks the settings and no driver at all give different codes, and both come back
  // as return values, so the caller needs no exception handling.
  EXPECT_EQ(AddIPFunc(&bare, nullptr), SDK_ERR_NO_SUCH_TAG);
  EXPECT_EQ(DeleteIPFunc(nullptr, nullptr), SDK_ERR_NOT_SUPPORTED);
}

}  // namespace
