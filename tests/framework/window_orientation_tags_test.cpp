// The window and orientation settings: which windows a scanner offers and
// how they read, the counts that follow them, the sub-window a window write
// selects, and the arithmetic between the scan, data, page, feed and total
// orientations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_driver.h"
#include "support/temp_root.h"

namespace {

using zeftest::ChoiceTexts;
using zeftest::LongItems;
using zeftest::SettingsDriver;

// Source flags of a feeder with windows.
constexpr SDKDefPair kWindows{11100, 37 | 0x80};
// A maximum width of 14 inches lets a letter page turn.
const SDKDefPair kTurnablePage = SDKDefText(3102, "14");

// A scanner with three back and two front windows.
class WideWindowC : public SDKTagWindowC {
 public:
  using SDKTagWindowC::SDKTagWindowC;

 protected:
  // Offers -3 to 2 in steps of 1 with default 0: negative numbers are back windows, positive ones
  // front windows, and 0 means both sides.
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override {
    return std::make_unique<SDKChoiceRangeC>(SDKRatC(-3), SDKRatC(2), SDKRatC(1), SDKRatC(0), 1, GetValueLists());
  }
};

// The settings take the driver itself in their constructors and find each other through it. The
// two counts and the sub-window count hold no lists of their own here; the tests check that they
// follow from window and subWindow.
class WideWindowDriver : public zeftest::TestDriver {
 public:
  WideWindowC window{*this};
  zeftest::ListedSubWindow subWindow{*this, zeftest::kSubWindowItems, 0};
  SDKTagWindowCountFrontC front{*this};
  SDKTagWindowCountBackC back{*this};
  SDKTagSubWindowCountC subWindows{*this};
};

class WindowOrientationTagsTest : public zeftest::RootTest {};

// A tag number of 0 marks the setting as hidden. The value 0 is then called "Front" instead of
// "Both", since there is no second side to edit, and each count still offers 1.
TEST_F(WindowOrientationTagsTest, AScannerWithoutWindowsHidesTheWindowAndOffersOne) {
  SettingsDriver driver{};
  zeftest::StartDriver(driver);
  EXPECT_EQ(driver.window.GetNumber(), 0);
  EXPECT_EQ(LongItems(driver.window), (std::vector<long>{0}));
  EXPECT_EQ(ChoiceTexts(driver.window), (std::vector<std::string>{"Front"}));
  EXPECT_EQ(LongItems(driver.windowCountFront), (std::vector<long>{1}));
  EXPECT_EQ(LongItems(driver.windowCountBack), (std::vector<long>{1}));
}

// The number in a window's name is its distance from 0, and the first window on each side goes
// without one: -1 is "Back", -2 is "Back Window 2". Three back windows give back counts of 1 to 3,
// two front windows give 1 and 2.
TEST_F(WindowOrientationTagsTest, WindowsReadAsSidesAndNumberedWindowsWithTheirCounts) {
  SettingsDriver driver{{kWindows}};
  zeftest::StartDriver(driver);
  EXPECT_EQ(driver.window.GetNumber(), SDK_TAG_WINDOW);
  EXPECT_EQ(LongItems(driver.window), (std::vector<long>{-1, 0, 1}));
  EXPECT_EQ(ChoiceTexts(driver.window), (std::vector<std::string>{"Back", "Both", "Front"}));

  WideWindowDriver wide;
  zeftest::StartDriver(wide);
  EXPECT_EQ(ChoiceTexts(wide.window), (std::vector<std::string>{"Back Window 3", "Back Window 2", "Back", "Both",
                                                                "Front", "Front Window 2"}));
  EXPECT_EQ(LongItems(wide.front), (std::vector<long>{1, 2}));
  EXPECT_EQ(LongItems(wide.back), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(LongItems(wide.subWindows), (std::vector<long>{0, 1, 2}));
  EXPECT_EQ(ChoiceTexts(wide.subWindow), (std::vector<std::string>{"Scan Area", "Settings Area 1", "Settings Area 2"}));
}

// A translation has to take the same arguments as the original. The back window's text asks for %s
// where a number is passed, which would make the formatting read an integer as a pointer, so the
// original text stays. "%d%%" still asks for one number and is accepted, showing "Bereich 1%".
TEST_F(WindowOrientationTagsTest, ATranslationIsShownOnlyWhenItAsksForTheSameNumbers) {
  WideWindowDriver driver;
  // The file is named after the driver's module and has to exist before the driver starts.
  root_.WriteFile("Windows/" + driver.GetModuleName() + ".loc",
                  "Both\tBeide\nFront Window %d\tFenster %d vorne\nBack Window %d\tFenster %s hinten\n"
                  "Settings Area %d\tBereich %d%%\n");
  zeftest::StartDriver(driver);
  EXPECT_EQ(ChoiceTexts(driver.window), (std::vector<std::string>{"Back Window 3", "Back Window 2", "Back", "Beide",
                                                                  "Front", "Fenster 2 vorne"}));
  EXPECT_EQ(ChoiceTexts(driver.subWindow), (std::vector<std::string>{"Scan Area", "Bereich 1%", "Bereich 2%"}));
}

// With one side selected, a setting shared by both sides can't be changed for that side alone.
// Window itself must remain writable, or there would be no way back to 0.
TEST_F(WindowOrientationTagsTest, WhileOneSideIsEditedOnlySettingsOfBothSidesAreReadOnly) {
  SettingsDriver driver{{kWindows}};
  zeftest::StartDriver(driver);
  driver.window.SetLong(0, 1);
  // Without this check, a window write that had no effect would make the rows expecting false pass
  // for the wrong reason.
  ASSERT_EQ(driver.window.GetLong(0), 1);
  struct Case {
    SDKTagBaseC& tag;
    bool readOnly;
  } cases[] = {
      {driver.samples, true},         {driver.scanOrientation, true}, {driver.pageSize, true},
      {driver.dither, false},         {driver.units, false},          {driver.window, false},
      {driver.windowCountFront, false}, {driver.xPositionInch, false}, {driver.imageWidth, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.tag.IsReadOnly(), c.readOnly) << c.tag.GetName();
  driver.window.SetLong(0, 0);
  for (const Case& c : cases) EXPECT_FALSE(c.tag.IsReadOnly()) << c.tag.GetName();
}

TEST_F(WindowOrientationTagsTest, WritingTheWindowSelectsItsScanArea) {
  WideWindowDriver driver;
  zeftest::StartDriver(driver);
  // Moves the sub-window away from 0 first, so that the 0 read at the end can only come from the
  // window write.
  driver.subWindow.SetLong(0, 2);
  ASSERT_EQ(driver.subWindow.GetLong(0), 2);
  driver.window.SetLong(0, 1);
  EXPECT_EQ(driver.window.GetLong(0), 1);
  EXPECT_EQ(driver.subWindow.GetLong(0), 0);
}

// Feed is the number of quarter turns from scan to data plus one, modulo four: scan 3 and data 2
// give (2 - 3) mod 4 + 1 = 4. Total adds 4 when the page is landscape, so the same case gives 4 +
// 4 = 8. Totals 1 to 4 are thus portrait pages and 5 to 8 landscape ones.
TEST_F(WindowOrientationTagsTest, FeedAndTotalOrientationAreTheTurnsBetweenScanAndData) {
  struct Case {
    long scan, data;
    long feed, total;
  } cases[] = {
      {1, 1, 1, 1}, {1, 2, 2, 6}, {2, 1, 4, 4}, {3, 2, 4, 8}, {4, 1, 2, 2}, {3, 1, 3, 3},
  };
  for (const Case& c : cases) {
    SettingsDriver driver{{kTurnablePage}};
    zeftest::StartDriver(driver);
    driver.dataOrientation.SetLong(0, c.data);
    driver.scanOrientation.SetLong(0, c.scan);
    EXPECT_EQ(driver.feedOrientation.GetLong(0), c.feed) << c.scan << " " << c.data;
    // Despite its name, GetTotalOrientation answers the feed value and not that of the
    // totalOrientation setting: for scan 1 and data 2 it gives 2, not 6.
    EXPECT_EQ(driver.GetTotalOrientation(), c.feed) << c.scan << " " << c.data;
    EXPECT_EQ(driver.pageOrientation.GetLong(0), c.data) << c.scan << " " << c.data;
    EXPECT_EQ(driver.totalOrientation.GetLong(0), c.total) << c.scan << " " << c.data;

    // Writing the total sets the page first and then the feed.
    SettingsDriver written{{kTurnablePage}};
    zeftest::StartDriver(written);
    // Runs the sum backwards: total 8 is page 2 with feed 4, and going back three quarter turns
    // from 2 gives scan 3. The second driver starts from its defaults, so nothing set on the first
    // one can produce the result.
    written.totalOrientation.SetLong(0, c.total);
    EXPECT_EQ(written.scanOrientation.GetLong(0), c.scan) << c.total;
    EXPECT_EQ(written.dataOrientation.GetLong(0), c.data) << c.total;
    EXPECT_EQ(written.totalOrientation.GetLong(0), c.total) << c.total;
  }
}

// With 13000 set to 0 no turn can happen between scan and data, so the two must be equal. A write
// to either one moves the other, the data choice shrinks to the current scan value, and feed stays
// at 1.
TEST_F(WindowOrientationTagsTest, WithoutTheKitsTurnTheDataFollowsTheScan) {
  SettingsDriver driver{{{13000, 0}, kTurnablePage}};
  zeftest::StartDriver(driver);
  driver.dataOrientation.SetLong(0, 2);
  EXPECT_EQ(driver.scanOrientation.GetLong(0), 2);
  EXPECT_EQ(driver.dataOrientation.GetLong(0), 2);
  driver.scanOrientation.SetLong(0, 3);
  EXPECT_EQ(driver.dataOrientation.GetLong(0), 3);
  EXPECT_EQ(LongItems(driver.dataOrientation), (std::vector<long>{3}));
  EXPECT_EQ(driver.feedOrientation.GetLong(0), 1);
  // The page may still turn on the scanner.
  EXPECT_EQ(LongItems(driver.totalOrientation), (std::vector<long>{1, 5}));
  EXPECT_EQ(LongItems(driver.pageOrientation), (std::vector<long>{1, 2}));
}

// Runs with and without the wide page, because the page setting decides which totals exist while
// the gray depth decides whether data may differ from scan.
TEST_F(WindowOrientationTagsTest, TwoAndThreeBitGrayIsNeverTurnedAfterScanning) {
  for (const bool turnable : {false, true}) {
    std::vector<SDKDefPair> table{{1100, 1}, {1105, 0x86}};
    if (turnable) table.push_back(kTurnablePage);
    SettingsDriver driver{table};
    zeftest::StartDriver(driver);
    driver.mode.SetLong(0, 0x102);
    driver.scanOrientation.SetLong(0, 2);
    EXPECT_EQ(LongItems(driver.dataOrientation), (std::vector<long>{2})) << turnable;
    EXPECT_EQ(LongItems(driver.feedOrientation), (std::vector<long>{1})) << turnable;
    // Only feed 1 is left, so total 5, the landscape page, appears only where the page can turn on
    // the scanner.
    const std::vector<long> untouched = turnable ? std::vector<long>{1, 5} : std::vector<long>{1};
    EXPECT_EQ(LongItems(driver.totalOrientation), untouched) << turnable;
    // 4-bit gray may be turned.
    driver.mode.SetLong(0, 0x104);
    EXPECT_EQ(LongItems(driver.dataOrientation), (std::vector<long>{1, 2})) << turnable;
    // Without the wide page, the totals left are those whose scan orientation is 1 or 3: total 6
    // is page 2 with feed 2, hence scan 1, and total 8 is page 2 with feed 4, hence scan 3.
    const std::vector<long> turns = turnable ? std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8} : std::vector<long>{1, 3, 6, 8};
    EXPECT_EQ(LongItems(driver.totalOrientation), turns) << turnable;
  }
}

// SDKOrientationName answers null just outside its names, at 0 and at 13, so a caller has to check
// before using the text.
TEST_F(WindowOrientationTagsTest, OrientationsReadAsTheirNames) {
  SettingsDriver driver{{kTurnablePage}};
  zeftest::StartDriver(driver);
  EXPECT_EQ(ChoiceTexts(driver.scanOrientation),
            (std::vector<std::string>{"Portrait", "Landscape", "180-Degrees", "270-Degrees"}));
  EXPECT_EQ(ChoiceTexts(driver.pageOrientation), (std::vector<std::string>{"Portrait", "Landscape"}));
  EXPECT_STREQ(SDKOrientationName(driver, 6), "Left edge first");
  EXPECT_STREQ(SDKOrientationName(driver, 12), "Right edge first");
  EXPECT_EQ(SDKOrientationName(driver, 13), nullptr);
  EXPECT_EQ(SDKOrientationName(driver, 0), nullptr);
}

TEST_F(WindowOrientationTagsTest, AStoredOrientationPutsTheScanAreaBackToItsDefaults) {
  SettingsDriver driver{{kTurnablePage}};
  zeftest::StartDriver(driver);
  // The casts give both pointers one common type, which the braced list needs in order to be
  // deduced.
  for (SDKTagBaseC* orientation : {static_cast<SDKTagBaseC*>(&driver.scanOrientation),
                                   static_cast<SDKTagBaseC*>(&driver.dataOrientation)}) {
    // Every pass needs a position that is not the default, or the reset could not be seen.
    driver.xPositionInch.SetRat(0, 1, 1);
    ASSERT_EQ(driver.xPositionInch.GetRat(), SDKRatC(1));
    orientation->SetLong(0, 2);
    EXPECT_EQ(driver.xPositionInch.GetRat(), SDKRatC()) << orientation->GetName();
    // Puts the orientation back to 1, so the next pass starts from portrait and its write of 2 is
    // a real change.
    orientation->SetLong(0, 1);
  }
}

}  // namespace
