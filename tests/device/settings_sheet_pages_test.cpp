// What the settings and more-settings sheets show: their pages and title,
// the flags they take on, the device's preview for the settings sheet and
// the panels docked beside the pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/krv400preview.h"
#include "device/started_driver.h"
#include "support/temp_root.h"

namespace {

// Asks a started driver which pages, title, flags and docked panels its sheets have, for several
// kinds of sheet and request flags. The driver is started in its constructor, so a test begins
// with it running. Describe makes one request and gathers the answer, with the panels that came
// with it, into a Sheet that the table test compares with its expected row. Kind 0 is the settings
// sheet, while kinds 1 and 2 both give the more-settings pages.
class SheetDriver : public zeftest::StartedDriver {
 public:
  SheetDriver() { Start(); }
};

struct Sheet {
  std::string name;
  uint8_t done;
  uint32_t flags;
  std::vector<std::pair<std::string, uint32_t>> panels;  // template and side
};

class SettingsSheetPagesTest : public zeftest::RootTest {
 protected:
  Sheet Describe(long kind, uint32_t flags) {
    // Filled with x so that only a terminator written by the driver can end the name; without one
    // the filling would show up in the comparison.
    std::string buffer(SDK_DIALOG_PAGES_SIZE, 'x');
    uint8_t done = 0;
    SDKDriverBaseC& base = driver_;
    // The flags go both ways: the request is read from this function's own copy and the answer is
    // written over it, so the caller's value stays as it was.
    base.GetDialogPages(kind, buffer.data(), &done, &flags);
    Sheet sheet{buffer.c_str(), done, flags, {}};
    // One driver answers all the cases in turn, so its panels are taken away after each request;
    // one left behind would turn up in the next Sheet.
    for (const SDKPanelC& panel : driver_.TakePanels()) {
      EXPECT_TRUE(panel.caption.empty()) << panel.name;
      EXPECT_EQ(panel.flags & ~SDK_PANEL_SIDE_MASK, 0u) << panel.name << ": no bar";
      sheet.panels.emplace_back(panel.name, panel.flags & SDK_PANEL_SIDE_MASK);
    }
    return sheet;
  }

  SheetDriver driver_;
};

using Panels = std::vector<std::pair<std::string, uint32_t>>;

TEST_F(SettingsSheetPagesTest, PagesFlagsAndPanelsFollowTheKindAndTheRequest) {
  struct Case {
    long kind;
    uint32_t flags;
    const char* name;
    // Kind 0 adds 0x800 unless 0x1000 is requested: 0 becomes 0x800 and 0x2 becomes 0x802, but
    // 0x1002 comes back unchanged.
    uint32_t flagsAfter;
    Panels panels;
  } cases[] = {
      {0, 0, "PPG_PROFILE|PPG_MAIN|PPG_MOREEX|PPG_ABOUT,Properties for %1", 0x800,
       {{"TOP_TOOLBAR", SDK_PANEL_TOP}, {"RIGHT_TOOLBAR_PROF", SDK_PANEL_RIGHT}}},
      {0, 0x2, "PPG_PROFILE|PPG_MAIN|PPG_LAYOUT|PPG_MOREEX|PPG_ABOUT,Properties for %1", 0x802,
       {{"TOP_TOOLBAR", SDK_PANEL_TOP}, {"RIGHT_TOOLBAR_PROF_AREA", SDK_PANEL_RIGHT}}},
      // Without presets: no preset transaction and no preset panels.
      {0, 0x1000, "PPG_PROFILE|PPG_MAIN|PPG_MOREEX|PPG_ABOUT,Properties for %1", 0x1000, {}},
      {0, 0x1002, "PPG_PROFILE|PPG_MAIN|PPG_LAYOUT|PPG_MOREEX|PPG_ABOUT,Properties for %1", 0x1002,
       {{"RIGHT_TOOLBAR_AREA", SDK_PANEL_RIGHT}}},
      {1, 0x1002, "PPG_LAYOUT_MORE|PPG_MOREEX_ADV|PPG_ABOUT,Properties for %1", 0x1002,
       {{"RIGHT_TOOLBAR_AREA", SDK_PANEL_RIGHT}}},
      {2, 0x1002, "PPG_LAYOUT_MORE|PPG_MOREEX_ADV|PPG_ABOUT,Properties for %1", 0x1002,
       {{"RIGHT_TOOLBAR_AREA", SDK_PANEL_RIGHT}}},
      // The more-settings sheet never takes the preset transaction.
      {1, 0x2, "PPG_LAYOUT_MORE|PPG_MOREEX_ADV|PPG_ABOUT,Properties for %1", 0x2,
       {{"TOP_TOOLBAR", SDK_PANEL_TOP}, {"RIGHT_TOOLBAR_PROF_AREA", SDK_PANEL_RIGHT}}},
  };
  for (const Case& c : cases) {
    const Sheet sheet = Describe(c.kind, c.flags);
    EXPECT_EQ(sheet.name, c.name) << c.kind << " " << std::hex << c.flags;
    EXPECT_EQ(sheet.done, 1) << c.kind << " " << std::hex << c.flags;
    EXPECT_EQ(sheet.flags, c.flagsAfter) << c.kind << " " << std::hex << c.flags;
    EXPECT_EQ(sheet.panels, c.panels) << c.kind << " " << std::hex << c.flags;
  }
}

TEST_F(SettingsSheetPagesTest, OnlyTheSettingsSheetSetsTheDevicesPreview) {
  const long preview = reinterpret_cast<long>(&DevicePreviewCallback);
  driver_.PreviewCallback.SetLong(0, 0);
  // The kind that must leave the callback alone goes first; after a kind 0 request the value would
  // already be set.
  Describe(1, 0);
  EXPECT_EQ(driver_.PreviewCallback.GetLong(0), 0);
  Describe(0, 0x1000);
  EXPECT_EQ(driver_.PreviewCallback.GetLong(0), preview);
}

TEST_F(SettingsSheetPagesTest, TheDriverOffersItsMoreSettings) {
  EXPECT_EQ(driver_.GetLong(SDK_TAG_MORE_SETTINGS, 0), 1);
  // The list is asked while the driver starts, before panels can be added.
  EXPECT_TRUE(driver_.GetPanels().empty());
}

}  // namespace
