// The scan-area settings: the inch settings' ranges with the scanner's
// image limits, the pixel views aligned on reading and stored as inches,
// the measure texts in every unit, and the custom page size's grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_driver.h"
#include "support/temp_root.h"

namespace {

using zeftest::SettingsDriver;

// Appends, so the pairs passed first stay ahead in the table; Letter relies on that order.
std::vector<SDKDefPair> With(std::vector<SDKDefPair> pairs, const std::vector<SDKDefPair>& more) {
  pairs.insert(pairs.end(), more.begin(), more.end());
  return pairs;
}

// Gives the six sets at 5000, 6000 and so on up to 10000 the list kind, dpi as default (base + 4)
// and dpi as the sole item (base + 10). Pixel counts in these tests can then be worked out from
// one number.
std::vector<SDKDefPair> Resolutions(long dpi) {
  std::vector<SDKDefPair> pairs;
  for (long base = 5000; base <= 10000; base += 1000)
    pairs.insert(pairs.end(), {{base, 1}, {base + 4, dpi}, {base + 10, dpi}});
  return pairs;
}

// A letter page on a scanner 8.5 inches wide and 14 long.
std::vector<SDKDefPair> Letter(long dpi, const std::vector<SDKDefPair>& more = {}) {
  // The extra pairs come first because the first of two equal keys counts: a test may override a
  // resolution or the scanner's 8.5 by 14 inches.
  return With(With(more, Resolutions(dpi)), {SDKDefText(3102, "8.5"), SDKDefText(3106, "14")});
}

// Serves both as the expected row and as what Range reads back. A step of 0 is what the inch
// settings report, having no grid, while pixel settings report their alignment.
struct RangeOf {
  SDKRatC min, max, step, defaultValue;
};

RangeOf Range(SDKTagBaseC& tag) {
  // The choice is built anew on each call, so it reflects the settings at that moment. A kind
  // other than a range is recorded as a failure but does not stop the reads below.
  const std::unique_ptr<SDKChoiceBaseC> choice = tag.FreshChoice();
  EXPECT_EQ(choice->GetKind(), SDK_CHOICE_RANGE) << tag.GetName();
  return {choice->GetRat(SDK_ITEM_FIRST), choice->GetRat(SDK_ITEM_LAST), choice->GetRat(SDK_ITEM_STEP),
          choice->GetDefaultRat(0)};
}

// Compares field by field so that a failure shows which end, step or default is off, with the
// case's name.
void ExpectRange(SDKTagBaseC& tag, const RangeOf& want, const std::string& what) {
  const RangeOf got = Range(tag);
  EXPECT_EQ(got.min, want.min) << what;
  EXPECT_EQ(got.max, want.max) << what;
  EXPECT_EQ(got.step, want.step) << what;
  EXPECT_EQ(got.defaultValue, want.defaultValue) << what;
}

class AreaTagsTest : public zeftest::RootTest {};

// At 200 dpi a position of 2 inches leaves 8.5 - 2 = 13/2 inches of width, and a limit of 1000
// pixels cuts the maximum to 5. The default stays 13/2, as it ignores the image limit. A minimum
// width of 1 inch moves the last position back to 15/2, so that the smallest area still fits.
TEST_F(AreaTagsTest, TheInchSettingsSpanWhatThePageLeavesWithinTheImageLimits) {
  struct Case {
    const char* what;
    std::vector<SDKDefPair> pairs;
    long scan;
    SDKRatC position;
    SDKRatC lastPosition;
    RangeOf width;
  } cases[] = {
      {"the width beside the position", {}, 1, SDKRatC(2), SDKRatC(17, 2),
       {SDKRatC(), SDKRatC(13, 2), SDKRatC(), SDKRatC(13, 2)}},
      {"an image limit of 1000 pixels", {{3108, 1000}}, 1, SDKRatC(2), SDKRatC(17, 2),
       {SDKRatC(), SDKRatC(5), SDKRatC(), SDKRatC(13, 2)}},
      {"a length limit leaves the width", {{3109, 1000}}, 1, SDKRatC(2), SDKRatC(17, 2),
       {SDKRatC(), SDKRatC(13, 2), SDKRatC(), SDKRatC(13, 2)}},
      // Scanned turned, the width is limited by the scanner's length limit.
      {"a turned scan", {{3109, 1000}}, 2, SDKRatC(2), SDKRatC(17, 2),
       {SDKRatC(), SDKRatC(5), SDKRatC(), SDKRatC(13, 2)}},
      {"a minimum width", {SDKDefText(3100, "1")}, 1, SDKRatC(2), SDKRatC(15, 2),
       {SDKRatC(1), SDKRatC(13, 2), SDKRatC(), SDKRatC(13, 2)}},
  };
  for (const Case& c : cases) {
    SettingsDriver driver{Letter(200, c.pairs)};
    zeftest::StartDriver(driver);
    driver.scanOrientation.SetLong(0, c.scan);
    // Checked before the position is written; the width's range below depends on that position, so
    // the order matters.
    ExpectRange(driver.xPositionInch, {SDKRatC(), c.lastPosition, SDKRatC(), SDKRatC()}, c.what);
    driver.xPositionInch.SetRat(0, c.position.numerator, c.position.denominator);
    ExpectRange(driver.imageWidthInch, c.width, c.what);
    // The default is what the page leaves; the read keeps to the limit.
    driver.imageWidthInch.SetDefault();
    EXPECT_EQ(driver.imageWidthInch.GetRat(), c.width.max) << c.what;
  }

  // An image limit below the minimum leaves the minimum alone, never an
  // empty range.
  SettingsDriver driver{Letter(200, {SDKDefText(3100, "1"), {3108, 100}})};
  zeftest::StartDriver(driver);
  // 100 pixels at 200 dpi are half an inch, less than the minimum of 1, so both ends become 1. The
  // default is still the whole 17/2 that the page leaves at position 0, and reading it gives 1.
  ExpectRange(driver.imageWidthInch, {SDKRatC(1), SDKRatC(1), SDKRatC(), SDKRatC(17, 2)}, "a limit below the minimum");
  EXPECT_EQ(driver.imageWidthInch.GetRat(), SDKRatC(1));
}

TEST_F(AreaTagsTest, ThePixelViewsStoreInchesAndReadTheAlignedArea) {
  SettingsDriver driver{Letter(300, {{3200, 8}})};
  zeftest::StartDriver(driver);
  // The write stores exactly 301/300 inch; alignment happens on reading alone. 301 reads as 296,
  // the multiple of 8 below it, and the 5 pixels lost are added to the width, so 600 reads as 605.
  driver.xPosition.SetLong(0, 301);
  EXPECT_EQ(driver.xPositionInch.GetRat(), SDKRatC(301, 300));
  driver.imageWidth.SetLong(0, 600);
  EXPECT_EQ(driver.imageWidthInch.GetRat(), SDKRatC(2));
  EXPECT_EQ(driver.xPosition.GetLong(0), 296);
  EXPECT_EQ(driver.imageWidth.GetLong(0), 605);
  // Key 3200 aligns the X position and not Y, so the 150 and 900 pixels along the page come back
  // unchanged.
  driver.yPosition.SetLong(0, 150);
  driver.imageLength.SetLong(0, 900);
  EXPECT_EQ(driver.yPositionInch.GetRat(), SDKRatC(1, 2));
  EXPECT_EQ(driver.imageLength.GetLong(0), 900);

  // Defaults and the save stack act on the inches.
  driver.imageWidth.SaveValue();
  // Would leave 1 inch; the restore must bring back the 2 inches saved before it.
  driver.imageWidth.SetLong(0, 300);
  driver.imageWidth.RestoreValue();
  EXPECT_EQ(driver.imageWidthInch.GetRat(), SDKRatC(2));
  driver.imageWidth.SetDefault();
  // The default is reckoned from the stored position, not the aligned one: 2550 - 301 = 2249
  // pixels at 300 dpi.
  EXPECT_EQ(driver.imageWidthInch.GetRat(), SDKRatC(2249, 300));
}

// The width's maximum starts from the aligned position: 2550 - 296 = 2254. With both alignments at
// 8 and a limit of 1000 pixels, the pixel view's default is 1000 too, unlike the inch setting's,
// which may lie above its maximum. The last position, 2536, leaves the smallest width of 8 within
// the 2544 aligned pixels.
TEST_F(AreaTagsTest, ThePixelChoicesStepByTheAlignments) {
  struct Case {
    const char* what;
    std::vector<SDKDefPair> pairs;
    RangeOf position, width;
  } cases[] = {
      {"position aligned", {{3200, 8}}, {SDKRatC(), SDKRatC(2552), SDKRatC(8), SDKRatC()},
       {SDKRatC(1), SDKRatC(2254), SDKRatC(1), SDKRatC(2254)}},
      {"both aligned with an image limit", {{3200, 8}, {3201, 8}, {3108, 1000}},
       {SDKRatC(), SDKRatC(2536), SDKRatC(8), SDKRatC()}, {SDKRatC(8), SDKRatC(1000), SDKRatC(8), SDKRatC(1000)}},
  };
  for (const Case& c : cases) {
    SettingsDriver driver{Letter(300, c.pairs)};
    zeftest::StartDriver(driver);
    driver.xPosition.SetLong(0, 301);
    // The expected widths rest on this 296, so the case stops here if the position reads
    // otherwise.
    ASSERT_EQ(driver.xPosition.GetLong(0), 296) << c.what;
    ExpectRange(driver.xPosition, c.position, c.what);
    ExpectRange(driver.imageWidth, c.width, c.what);
  }
}

// With a half turn the position is mirrored on the 850 pixels of the page: 850 - 100 - 300 = 450.
// Outside the scan side the same setting still reads 100.
TEST_F(AreaTagsTest, TheScanSideReadsTheAreaInTheScannersFrame) {
  SettingsDriver driver{Letter(100, {{13001, 0}, {13002, 0}})};
  zeftest::StartDriver(driver);
  driver.scanOrientation.SetLong(0, 3);
  driver.xPositionInch.SetRat(0, 1, 1);
  driver.imageWidthInch.SetRat(0, 3, 1);
  EXPECT_EQ(driver.xPosition.GetLong(0), 100);
  driver.ReadAsScanSide(true);
  // Kept in a variable so that the scan side is switched off again before the check.
  const long scanned = driver.xPosition.GetLong(0);
  driver.ReadAsScanSide(false);
  EXPECT_EQ(scanned, 450);
}

// A bare number is taken in the chosen unit, while a suffix overrides it: 2in is 2 inches even
// when the unit is pixels. At 200 dpi 100pi is half an inch, and 36 points are 36/72.
TEST_F(AreaTagsTest, InchSettingsReadAndTakeTextsInTheChosenUnit) {
  struct Case {
    long unit;
    const char* shown;
    const char* typed;
    SDKRatC stored;
  } cases[] = {
      {SDK_UNIT_PIXELS, "300", "100pi", SDKRatC(1, 2)},
      {SDK_UNIT_PIXELS, "300", "2in", SDKRatC(2)},
      {SDK_UNIT_INCHES, "1 1/2\"", "2 1/4", SDKRatC(9, 4)},
      {SDK_UNIT_CENTIMETRES, "3.81cm", "2.54", SDKRatC(1)},
      {SDK_UNIT_POINTS, "108pt", "36", SDKRatC(1, 2)},
  };
  for (const Case& c : cases) {
    SettingsDriver driver{Letter(200)};
    zeftest::StartDriver(driver);
    driver.units.SetLong(0, c.unit);
    // The same 1 1/2 inches in every row: 300 pixels, 3.81 cm or 108 points.
    driver.xPositionInch.SetRat(0, 3, 2);
    EXPECT_STREQ(driver.xPositionInch.GetValueText(0, 0), c.shown) << c.unit;
    driver.xPositionInch.SetText(c.typed, 0);
    EXPECT_EQ(driver.xPositionInch.GetRat(), c.stored) << c.unit << " " << c.typed;
  }
}

// The grid is counted down from the maximum, so the minimum is the last grid point not below the
// bound. In centimetres 17/2 inches are 215.9 mm, and 185 steps of 1 mm lead to 30.9 mm, or
// 309/254; one more step would fall under 3 cm. In inches 119 steps of 1/16 lead to 17/16.
TEST_F(AreaTagsTest, TheCustomPageSizeEndsAtTheMaximumOnItsUnitsGrid) {
  // One millimetre in inches, 10/254, kept as an exact ratio so that the steps add up without
  // rounding.
  const SDKRatC mm(10, 254);
  struct Case {
    const char* what;
    const char* minWidth;
    long unit;
    RangeOf width;
    const char* shownMax;
  } cases[] = {
      {"from 1 inch", "1", SDK_UNIT_INCHES, {SDKRatC(17, 16), SDKRatC(17, 2), SDKRatC(1, 16), SDKRatC(17, 2)},
       "8 1/2\""},
      {"a minimum below an inch", "0.5", SDK_UNIT_INCHES,
       {SDKRatC(17, 16), SDKRatC(17, 2), SDKRatC(1, 16), SDKRatC(17, 2)}, "8 1/2\""},
      {"pixels show inches", "0.5", SDK_UNIT_PIXELS, {SDKRatC(17, 16), SDKRatC(17, 2), SDKRatC(1, 16), SDKRatC(17, 2)},
       "8 1/2\""},
      // 3 cm at least, by millimetres down from 8.5 inches.
      {"centimetres", "0.5", SDK_UNIT_CENTIMETRES, {SDKRatC(309, 254), SDKRatC(17, 2), mm, SDKRatC(17, 2)},
       "21.59cm"},
      {"a minimum beyond the maximum", "9", SDK_UNIT_INCHES, {SDKRatC(17, 2), SDKRatC(17, 2), SDKRatC(1, 16),
                                                               SDKRatC(17, 2)}, "8 1/2\""},
  };
  for (const Case& c : cases) {
    SettingsDriver driver{Letter(200, {SDKDefText(3100, c.minWidth), SDKDefText(3001, "Custom,8.5in,11in")})};
    zeftest::StartDriver(driver);
    driver.units.SetLong(0, c.unit);
    // The custom size is enabled for this page alone, so it must be chosen before the range is
    // read.
    driver.pageSize.SetAscii("Custom");
    ExpectRange(driver.customWidth, c.width, c.what);
    driver.customWidth.SetDefault();
    EXPECT_STREQ(driver.customWidth.GetValueText(0, 0), c.shownMax) << c.what;
  }
}

TEST_F(AreaTagsTest, TheCustomPageSizeIsEnabledForTheCustomPageOnly) {
  SettingsDriver driver{Letter(200, {SDKDefText(3001, "A4 - 210 x 297 mm,21.0cm,29.7cm"),
                                     SDKDefText(3002, "Custom,8.5in,11in")})};
  zeftest::StartDriver(driver);
  driver.pageSize.SetAscii("A4 - 210 x 297 mm");
  EXPECT_FALSE(driver.customWidth.IsEnabled());
  // A disabled setting reads as 0 rather than as its default.
  EXPECT_EQ(driver.customWidth.GetRat(), SDKRatC());
  driver.customLength.SetText("10", 0);
  driver.pageSize.SetAscii("Custom");
  EXPECT_TRUE(driver.customLength.IsEnabled());
  // The write while disabled was dropped.
  EXPECT_EQ(driver.customLength.GetRat(), SDKRatC(14));
  // Texts in the chosen unit, or in pixels at the X resolution; a value
  // between the millimetres of the grid reads as the nearest.
  driver.customLength.SetText("2000pi", 0);
  // 2000 pixels at 200 dpi.
  EXPECT_EQ(driver.customLength.GetRat(), SDKRatC(10));
  driver.units.SetLong(0, SDK_UNIT_CENTIMETRES);
  driver.customLength.SetText("21.06", 0);
  EXPECT_EQ(driver.customLength.GetRat(), SDKRatC(2106, 254));
  // From 14 inches, or 355.6 mm, the grid passes 210.6 and 209.6 mm; 210.3 lies nearer to 210.6.
  driver.customLength.SetText("21.03", 0);
  EXPECT_EQ(driver.customLength.GetRat(), SDKRatC(2106, 254));
}

}  // namespace
