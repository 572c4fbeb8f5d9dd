// The scan-area arithmetic: alignment in pixels and bytes, the limits of
// the area in inches and pixels for page, orientation and scanner, the
// aligned position and extent, the area mirrored into the scanner's frame,
// whether a page may turn, and the guards against divisors of 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_driver.h"
#include "support/temp_root.h"

namespace {

using zeftest::RaisedCode;
using zeftest::SettingsDriver;

// Gray of 1 to 16 bits, so that every storage width can be read.
const std::vector<SDKDefPair> kAllDepths = {{1100, 1}, {1105, 0x88AF}};

std::vector<SDKDefPair> With(std::vector<SDKDefPair> pairs, const std::vector<SDKDefPair>& more) {
  pairs.insert(pairs.end(), more.begin(), more.end());
  return pairs;
}

// A resolution of `dpi` on both axes: every set a one-item list.
std::vector<SDKDefPair> Resolutions(long dpi) {
  std::vector<SDKDefPair> pairs;
  for (long base = 5000; base <= 10000; base += 1000)
    pairs.insert(pairs.end(), {{base, 1}, {base + 4, dpi}, {base + 10, dpi}});
  return pairs;
}

struct InchLimits {
  SDKRatC min, max;
};

InchLimits LimitsOf(SDKDriverBaseC& driver, long axis) {
  InchLimits limits;
  driver.GetAreaLimitsInch(axis, &limits.min, &limits.max);
  return limits;
}

struct PixelLimits {
  long min, max, size, position;
  bool operator==(const PixelLimits&) const = default;
};

PixelLimits PixelsOf(SDKDriverBaseC& driver, long axis) {
  PixelLimits limits{};
  driver.GetAreaLimitsPixels(axis, &limits.min, &limits.max, &limits.size, &limits.position);
  return limits;
}

void PrintTo(const PixelLimits& l, std::ostream* out) {
  *out << l.min << ".." << l.max << " size " << l.size << " position " << l.position;
}

class AreaArithmeticTest : public zeftest::RootTest {};

TEST_F(AreaArithmeticTest, AnAlignmentInBytesIsCountedInPixelsOfTheStorageWidth) {
  struct Case {
    long align;
    long bits;
    long pixels;
  } cases[] = {
      {-1, 1, 8}, {-1, 8, 1}, {-1, 16, 1}, {-2, 1, 16}, {-3, 3, 6}, {-3, 4, 6}, {-4, 6, 4},
      {-4, 12, 2}, {-8, 16, 4}, {5, 16, 5}, {0, 8, 0},
  };
  for (const Case& c : cases) {
    SettingsDriver driver{With(kAllDepths, {{3200, c.align}, {3201, 1}, {3202, 1}, {3203, c.align}})};
    zeftest::StartDriver(driver);
    driver.bits.SetLong(0, c.bits);
    ASSERT_EQ(driver.bits.GetLong(0), c.bits);
    EXPECT_EQ(driver.GetPositionAlign(0), c.pixels) << c.align << " at " << c.bits;
    EXPECT_EQ(driver.GetSizeAlign(1), c.pixels) << c.align << " at " << c.bits;
    EXPECT_EQ(driver.GetPositionAlign(1), 1);
  }
  SettingsDriver driver{kAllDepths};
  zeftest::StartDriver(driver);
  EXPECT_EQ(RaisedCode([&] { driver.GetSizeAlign(2); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(RaisedCode([&] { driver.GetPositionAlign(-1); }), SDK_ERR_NOT_SUPPORTED);

  // A scanner without any depth has samples of 0 bits: bytes count as if
  // each pixel took one bit.
  SettingsDriver noModes{{{3200, -2}}};
  zeftest::StartDriver(noModes);
  ASSERT_EQ(noModes.GetStorageBits(), 0);
  EXPECT_EQ(noModes.GetPositionAlign(0), 16);
}

TEST_F(AreaArithmeticTest, TheInchLimitsFollowThePageTheScannerAndTheOrientation) {
  const SDKDefPair maxWidth = SDKDefText(3102, "8");
  const SDKDefPair maxLength = SDKDefText(3106, "14");
  struct Case {
    const char* what;
    std::vector<SDKDefPair> pairs;
    long scan, data, axis;
    SDKRatC min, max;
  } cases[] = {
      {"across a letter page", {maxWidth, maxLength}, 1, 1, 1, SDKRatC(), SDKRatC(8)},
      {"along a letter page", {maxWidth, maxLength}, 1, 1, 0, SDKRatC(), SDKRatC(11)},
      {"a scanner shorter than the page", {maxWidth, SDKDefText(3106, "10")}, 1, 1, 0, SDKRatC(), SDKRatC(10)},
      {"no scanner maximum", {}, 1, 1, 1, SDKRatC(), SDKRatC(17, 2)},
      {"the data turned a quarter", {maxWidth, maxLength}, 1, 2, 1, SDKRatC(), SDKRatC(11)},
      {"the minimum in pixels", {maxWidth, maxLength, {3101, 300}}, 1, 1, 1, SDKRatC(3, 2), SDKRatC(8)},
      {"the minimum in inches", {maxWidth, maxLength, SDKDefText(3100, "2")}, 1, 1, 1, SDKRatC(2), SDKRatC(8)},
      // Scanned a quarter turned, across the data is along the scanner.
      {"the length limits across a turned scan", {maxWidth, maxLength, SDKDefText(3104, "3")}, 2, 1, 1,
       SDKRatC(3), SDKRatC(17, 2)},
      {"a minimum beyond the maximum", {maxWidth, maxLength, SDKDefText(3100, "9")}, 1, 1, 1, SDKRatC(8),
       SDKRatC(8)},
  };
  for (const Case& c : cases) {
    SettingsDriver driver{With(Resolutions(200), c.pairs)};
    zeftest::StartDriver(driver);
    driver.dataOrientation.SetLong(0, c.data);
    driver.scanOrientation.SetLong(0, c.scan);
    const InchLimits limits = LimitsOf(driver, c.axis);
    EXPECT_EQ(limits.min, c.min) << c.what;
    EXPECT_EQ(limits.max, c.max) << c.what;
  }
}

TEST_F(AreaArithmeticTest, ThePixelLimitsAreAlignedAndKeepTheScannersPixelLimits) {
  const SDKDefPair maxWidth = SDKDefText(3102, "8.5");
  struct Case {
    const char* what;
    std::vector<SDKDefPair> pairs;
    long axis;
    PixelLimits limits;
  } cases[] = {
      {"unaligned", {maxWidth}, 1, {1, 2550, 1, 1}},
      {"aligned to 8 pixels", {maxWidth, {3200, 4}, {3201, 8}}, 1, {8, 2544, 8, 4}},
      {"along the page", {maxWidth, {3202, 2}, {3203, 16}}, 0, {16, 3296, 16, 2}},
      {"the scanner's pixel maximum", {maxWidth, {3103, 2000}}, 1, {1, 2000, 1, 1}},
      {"the scanner's pixel minimum", {maxWidth, {3101, 100}, {3201, 8}}, 1, {104, 2544, 8, 1}},
      {"a minimum beyond the maximum", {maxWidth, {3101, 3000}}, 1, {2550, 2550, 1, 1}},
      // Alignments of 0 count as 1.
      {"no alignment", {maxWidth, {3200, 0}, {3201, 0}}, 1, {1, 2550, 1, 1}},
      // A table may say that the area does not follow the orientation:
      // every axis then takes the limits along the feed.
      {"along for both axes", {maxWidth, {13001, 2}, {3201, 8}, {3203, 3}}, 1, {3, 2550, 3, 1}},
  };
  for (const Case& c : cases) {
    SettingsDriver driver{With(Resolutions(300), c.pairs)};
    zeftest::StartDriver(driver);
    EXPECT_EQ(PixelsOf(driver, c.axis), c.limits) << c.what;
  }
}

TEST_F(AreaArithmeticTest, ThePositionIsAlignedDownAndTheExtentTakesWhatItLost) {
  struct Case {
    const char* what;
    std::vector<SDKDefPair> pairs;
    SDKRatC position, width;
    long x, w;
  } cases[] = {
      {"aligned", {{3200, 8}}, SDKRatC(1003, 1000), SDKRatC(1), 296, 304},
      {"and the extent aligned up", {{3200, 8}, {3201, 5}}, SDKRatC(1003, 1000), SDKRatC(1), 296, 305},
      {"no alignment", {{3200, 0}, {3201, 0}}, SDKRatC(1003, 1000), SDKRatC(1), 300, 300},
      // 2400 + 600 would pass the 2550 pixels of the page: what fits, aligned.
      {"cut at the maximum", {{3201, 8}}, SDKRatC(8), SDKRatC(2), 2400, 144},
      {"at least the minimum", {{3201, 8}, {3101, 30}}, SDKRatC(1), SDKRatC(0), 300, 32},
  };
  for (const Case& c : cases) {
    SettingsDriver driver{With(Resolutions(300), With({SDKDefText(3102, "8.5")}, c.pairs))};
    zeftest::StartDriver(driver);
    driver.xPositionInch.SetRat(0, c.position.numerator, c.position.denominator);
    driver.imageWidthInch.SetRat(0, c.width.numerator, c.width.denominator);
    EXPECT_EQ(driver.GetAreaPixels(1, false), c.x) << c.what;
    EXPECT_EQ(driver.GetAreaPixels(1, true), c.w) << c.what;
  }
}

TEST_F(AreaArithmeticTest, TheScannersFrameExchangesAxesAndMirrorsPositions) {
  // At 100 dpi: X 1 inch, width 3 inches, Y 2 inches, length 4 inches on a
  // letter page: 850 by 1100 pixels, or 1100 by 850 when the data is turned.
  struct Case {
    const char* what;
    long scan, data;
    std::vector<SDKDefPair> pairs;
    long x, y, w, l;
  } cases[] = {
      {"not turned", 1, 1, {}, 100, 200, 300, 400},
      {"a half turn mirrors both", 3, 1, {}, 450, 500, 300, 400},
      {"a quarter turn exchanges the axes", 2, 1, {}, 500, 100, 400, 300},
      {"three quarters", 4, 1, {}, 200, 450, 400, 300},
      {"a turned page", 3, 2, {}, 250, 100, 400, 300},
      {"the scanner's other mirror", 3, 2, {{11105, 1}}, 200, 700, 400, 300},
      {"positions not mirrored", 3, 1, {{13002, 1}}, 100, 200, 300, 400},
  };
  for (const Case& c : cases) {
    // The case's pairs come first: the first of two equal keys counts.
    SettingsDriver driver{With(With(c.pairs, Resolutions(100)),
                               {{13001, 0}, {13002, 0}, SDKDefText(3102, "14"), SDKDefText(3106, "14")})};
    zeftest::StartDriver(driver);
    driver.dataOrientation.SetLong(0, c.data);
    driver.scanOrientation.SetLong(0, c.scan);
    driver.xPositionInch.SetRat(0, 1, 1);
    driver.yPositionInch.SetRat(0, 2, 1);
    driver.imageWidthInch.SetRat(0, 3, 1);
    driver.imageLengthInch.SetRat(0, 4, 1);
    const std::vector<long> device{driver.GetDeviceAreaPixels(1, false), driver.GetDeviceAreaPixels(0, false),
                                   driver.GetDeviceAreaPixels(1, true), driver.GetDeviceAreaPixels(0, true)};
    EXPECT_EQ(device, (std::vector<long>{c.x, c.y, c.w, c.l})) << c.what;
  }
}

// A driver whose own limits leave less than the position: the extent is
// 0, never negative, and the mirrored position starts at the far edge.
class NarrowLimitsDriver : public SettingsDriver {
 public:
  using SettingsDriver::SettingsDriver;
  void GetAreaLimitsPixels(long axis, long* min, long* max, long* sizeStep, long* positionStep) override {
    SettingsDriver::GetAreaLimitsPixels(axis, min, max, sizeStep, positionStep);
    if (max) *max = 100;
  }
};

TEST_F(AreaArithmeticTest, AnAreaBeyondTheLimitsHasNoNegativeExtent) {
  NarrowLimitsDriver driver{With(Resolutions(100), {{13001, 0}, {13002, 0}, {3201, 8}})};
  zeftest::StartDriver(driver);
  driver.xPositionInch.SetRat(0, 3, 1);
  driver.imageWidthInch.SetRat(0, 2, 1);
  EXPECT_EQ(driver.GetAreaPixels(1, false), 300);
  EXPECT_EQ(driver.GetAreaPixels(1, true), 0);
  driver.scanOrientation.SetLong(0, 3);
  driver.xPositionInch.SetRat(0, 3, 1);
  EXPECT_EQ(driver.GetDeviceAreaPixels(1, false), 0);
}

TEST_F(AreaArithmeticTest, APageTurnsWhenItsLengthFitsTheScannersWidthWithFivePercentToSpare) {
  struct Case {
    const char* page;
    bool turns;
  } cases[] = {{"Tall", true}, {"Taller", false}, {"Wide", true}};
  for (const Case& c : cases) {
    SettingsDriver driver{{SDKDefText(3001, "Tall,8in,8.9in"), SDKDefText(3002, "Taller,8in,9in"),
                           SDKDefText(3003, "Wide,11in,8.5in"), SDKDefText(3102, "8.5")}};
    zeftest::StartDriver(driver);
    driver.pageSize.SetAscii(c.page);
    EXPECT_EQ(driver.CanTurnPage(), c.turns) << c.page;
  }

  // A page size that is not enabled never turns.
  struct DisabledPage : SDKTagPageSizeC {
    using SDKTagPageSizeC::SDKTagPageSizeC;
    bool IsEnabled() override { return false; }
  };
  class DisabledPageDriver : public zeftest::TestDriver {
   public:
    DisabledPage pageSize{*this};
  };
  DisabledPageDriver disabled;
  zeftest::StartDriver(disabled);
  EXPECT_FALSE(disabled.CanTurnPage());
}

}  // namespace
