// What the driver tells the host it offers: the dialog each kind of
// dialog request shows, whether there are more settings and an extended
// dialog, and the legal notice; and the panels a sheet docks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sdkdlgtags.h"
#include "support/temp_root.h"
#include "test_driver.h"
#include "win32/module.h"

namespace {

// Carries the three tags under test. Each reads its answer from the driver it is built on, so the
// tests change the driver and then read the tag.
class OfferingDevice : public zeftest::TestDriver {
 public:
  SDKTagMoreSettingsC moreSettings{*this};
  SDKTagExtendedDialogC extendedDialog{*this};
  SDKTagCopyrightInfoC copyright{*this};
};

// A driver that names no more-settings pages.
class PlainDevice : public OfferingDevice {
 public:
  // The base goes first because it writes the name that is then emptied for kind 1. The other
  // kinds, and the sheet mark and flags of every kind, stay as the base gave them.
  void GetDialogPages(long kind, char* pages, uint8_t* isSheet, uint32_t* flags) override {
    OfferingDevice::GetDialogPages(kind, pages, isSheet, flags);
    if (kind == 1) pages[0] = '\0';
  }
};

// What one GetDialogPages call left in its three outputs.
struct Pages {
  std::string text;
  uint8_t isSheet;
  uint32_t flags;
};

// The outputs start with values the tests do not expect, 'x' throughout and a sheet mark of 1, so
// a result of 0 or a short name must have been written by the driver. The flags go in and out
// through the by-value parameter, which leaves the caller's own untouched.
Pages PagesOf(SDKDriverBaseC& driver, long kind, uint32_t flags) {
  std::string buffer(SDK_DIALOG_PAGES_SIZE, 'x');
  uint8_t isSheet = 1;
  driver.GetDialogPages(kind, buffer.data(), &isSheet, &flags);
  return {buffer.c_str(), isSheet, flags};
}

class DialogOfferTest : public zeftest::RootTest {
 protected:
  // The instance is static and outlives a test. Resetting it here also covers a test that an
  // ASSERT ends early.
  ~DialogOfferTest() override { SDKDriverBaseC::SetInstance(nullptr); }
};

TEST_F(DialogOfferTest, TheKitNamesOneDialogPerKind) {
  OfferingDevice device;
  struct Case {
    long kind;
    const char* dialog;
  } cases[] = {{0, "SETDIALOG"}, {1, "MOREDIALOG"}, {2, "EXTENDEDDIALOG"}};
  for (const Case& c : cases) {
    // The flags are expected back unchanged, so any value with a few bits set will do.
    const Pages pages = PagesOf(device, c.kind, 0x1002);
    EXPECT_EQ(pages.text, c.dialog);
    EXPECT_EQ(pages.isSheet, 0) << c.kind;
    EXPECT_EQ(pages.flags, 0x1002u) << c.kind;
  }
  // The nearest kinds on either side of the valid range 0 to 2.
  for (const long kind : {-1L, 3L})
    EXPECT_EQ(zeftest::RaisedCode([&] { PagesOf(device, kind, 0); }), SDK_ERR_NOT_SUPPORTED) << kind;
}

TEST_F(DialogOfferTest, MoreSettingsReadsWhetherTheDriverNamesItsPages) {
  OfferingDevice offering;
  PlainDevice plain;
  // The two drivers differ only in the page name for kind 1, so that name alone decides between 1
  // and 0.
  for (auto [driver, expected] : {std::pair<OfferingDevice*, long>{&offering, 1}, {&plain, 0}}) {
    zeftest::StartDriver(*driver);
    EXPECT_EQ(driver->GetLong(SDK_TAG_MORE_SETTINGS, 0), expected);
    // The choice offers a single entry, the value that holds for this driver.
    EXPECT_EQ(driver->ChoiceGetCount(SDK_TAG_MORE_SETTINGS), 1);
    // The host cannot claim what the driver lacks.
    driver->SetLong(SDK_TAG_MORE_SETTINGS, 0, 1 - expected);
    EXPECT_EQ(driver->GetLong(SDK_TAG_MORE_SETTINGS, 0), expected);
  }
}

TEST_F(DialogOfferTest, ExtendedDialogReadsWhetherTheModuleHasItsUsEnglishTemplate) {
  // Loaded once for the whole table and checked first, since a null handle would stand for the
  // program itself and turn the German case into the first one.
  HMODULE german = LoadLibraryA("ProbeMod.dll");
  ASSERT_NE(german, nullptr);
  struct Case {
    const char* what;
    HMODULE module;
    long expected;
  } cases[] = {
      {"the program holds it", nullptr, 1},
      {"a module without dialogs", GetModuleHandleA("LK1.dll"), 0},
      {"a module that holds it in German only", german, 0},
  };
  for (const Case& c : cases) {
    // Set before the device is built, so that the device works with this case's module from the
    // start.
    SDKDriverBaseC::SetInstance(c.module);
    OfferingDevice device;
    zeftest::StartDriver(device);
    EXPECT_EQ(device.GetLong(SDK_TAG_EXTENDED_DIALOG, 0), c.expected) << c.what;
  }
  // Must come before FreeLibrary, or the driver base would keep the handle of an unloaded module.
  SDKDriverBaseC::SetInstance(nullptr);
  FreeLibrary(german);
}

TEST_F(DialogOfferTest, TheNoticeIsTheOneTextOfTheCopyright) {
  OfferingDevice device;
  zeftest::StartDriver(device);
  // Copied into a string, so the later comparisons do not depend on the tag's own storage.
  const std::string notice = device.copyright.GetAscii();
  EXPECT_NE(notice.find("TOVAK"), std::string::npos);
  EXPECT_NE(notice.find("\r\n\r\n"), std::string::npos) << "two paragraphs";
  const std::unique_ptr<SDKChoiceBaseC> choice = device.copyright.FreshChoice();
  ASSERT_EQ(choice->GetCount(), 1);
  EXPECT_EQ(choice->GetText(0), notice);
  EXPECT_EQ(choice->GetDefaultText(), notice);
  // Setting another text raises no error but has no effect.
  device.copyright.SetAscii("Nobody's");
  EXPECT_EQ(device.copyright.GetAscii(), notice);
  EXPECT_FALSE(device.copyright.IsPersistent());
}

TEST_F(DialogOfferTest, PanelsAreNumberedPerSideOnceTheDeviceIsOpen) {
  OfferingDevice device;
  // The start is taken step by step here to try a panel between the two calls: before
  // OnStartDriver the request answers 0 and registers nothing.
  device.OnNewDriver();
  EXPECT_EQ(device.AddPanelByName("TOP_TOOLBAR", SDK_PANEL_TOP, nullptr), 0);
  EXPECT_TRUE(device.GetPanels().empty());
  device.OnStartDriver();
  device.ReleasePendingLock();
  struct Case {
    const char* name;
    uint32_t flags;
    const char* caption;
    // The tens digit comes from the side (top 1, left 2, right 3, bottom 4) and the units count
    // the panels of that side. TOP_B gets 12 although RIGHT_A came in between, and
    // SDK_PANEL_HAS_BAR does not matter.
    long id;
  } cases[] = {
      {"TOP_A", SDK_PANEL_TOP, nullptr, 11},
      {"RIGHT_A", SDK_PANEL_RIGHT, "Preview", 31},
      {"TOP_B", SDK_PANEL_TOP | SDK_PANEL_HAS_BAR, "", 12},
      {"LEFT_A", SDK_PANEL_LEFT, nullptr, 21},
      {"BOTTOM_A", SDK_PANEL_BOTTOM, nullptr, 41},
      {"RIGHT_B", SDK_PANEL_RIGHT | SDK_PANEL_HAS_BAR, nullptr, 32},
  };
  std::vector<SDKPanelC> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(device.AddPanelByName(c.name, c.flags, c.caption), c.id) << c.name;
    // A null caption is stored as an empty one.
    expected.push_back({static_cast<uint32_t>(c.id), c.name, c.caption ? c.caption : "", c.flags});
  }
  // Taking the panels returns them in the order they were added and empties the driver's list.
  EXPECT_EQ(device.TakePanels(), expected);
  // Each sheet registers its own: the ids start again.
  EXPECT_TRUE(device.GetPanels().empty());
  EXPECT_EQ(device.AddPanelByName("TOP_C", SDK_PANEL_TOP, nullptr), 11);
  // Ten panels fit a side; another would take an id of the next side.
  for (long id = 12; id <= 20; ++id) EXPECT_EQ(device.AddPanelByName("TOP", SDK_PANEL_TOP, nullptr), id);
  // The top side holds ids 11 to 20. An eleventh panel would be 21, the first id of the left side,
  // so it is refused with 0 and not added.
  EXPECT_EQ(device.AddPanelByName("TOP", SDK_PANEL_TOP, nullptr), 0);
  EXPECT_EQ(device.GetPanels().size(), 10u);
  // A full top side does not keep the left side from starting at 21.
  EXPECT_EQ(device.AddPanelByName("LEFT", SDK_PANEL_LEFT, nullptr), 21);
}

}  // namespace
