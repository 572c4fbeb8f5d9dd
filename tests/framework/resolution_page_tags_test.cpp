// The resolution, preview and page-size settings against capability
// tables: the resolution sets per image kind, X and Y following each other
// without looping, the preview values, the page list with its dimensions,
// and the default page size kept in the settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sdkridevar.h"
#include "settings_driver.h"
#include "support/temp_root.h"

namespace {

using zeftest::ChoiceTexts;
using zeftest::RaisedCode;
using zeftest::RatItems;
using zeftest::SettingsDriver;

// Black and white, 8-bit gray and colour.
const std::vector<SDKDefPair> kKinds = {{1000, 1}, {1100, 1}, {1105, 0x80}, {1200, 1}, {1205, 0x80}};
// In the order of the kinds above: 0x101 reads the 5000 set, 0x108 the gray one at 6000 and 0x308
// the colour one at 7000.
constexpr long kModes[] = {0x101, 0x108, 0x308};

// Takes the table by value, so the caller's copy stays as it was, and adds the kinds so that all
// three modes can be chosen.
std::vector<SDKDefPair> With(std::vector<SDKDefPair> pairs) {
  pairs.insert(pairs.end(), kKinds.begin(), kKinds.end());
  return pairs;
}

// Every set of both axes a range from 50 to 1200 by 1, default 300.
std::vector<SDKDefPair> RangeSets(long yKind) {
  std::vector<SDKDefPair> pairs;
  // Six sets, 1000 apart: 5000 to 7000 are X's for the three image kinds, 8000 to 10000 are Y's.
  // In each, the base holds the kind, and the next four entries hold the lowest value, the
  // highest, the step and the default. Only Y's sets take yKind, so X stays a plain range (kind 0)
  // when Y is made to follow it.
  for (long base = 5000; base <= 10000; base += 1000) {
    const bool y = base >= 8000;
    pairs.insert(pairs.end(), {{base, y ? yKind : 0}, {base + 1, 50}, {base + 2, 1200}, {base + 3, 1}, {base + 4, 300}});
  }
  return With(pairs);
}

std::vector<SDKRatC> Rationals(std::initializer_list<long> values) {
  std::vector<SDKRatC> items;
  for (long v : values) items.emplace_back(v);
  return items;
}

// Adds the default page size to the common settings; the inherited constructors let it take a
// capability table like its base.
class PageDriver : public SettingsDriver {
 public:
  using SettingsDriver::SettingsDriver;
  SDKTagDefaultPageSizeC defaultPageSize{*this};
};

// Each page is a name, a width and a length separated by commas, with the unit written after the
// number. Entry 3000 repeats the Legal page: it names the default and adds no page to the list.
const std::vector<SDKDefPair> kPages = {
    SDKDefText(3001, "A4 - 210 x 297 mm,21.0cm,29.7cm"), SDKDefText(3002, "Legal - 8.5 x 14 in,8.5in,14in"),
    SDKDefText(3003, "Custom,8.5in,11in"), SDKDefText(3000, "Legal - 8.5 x 14 in,8.5in,14in"),
    SDKDefText(3102, "8.5"), SDKDefText(3106, "14")};

// Holds no driver, because every test builds its own from the table it needs.
class ResolutionPageTagsTest : public zeftest::RootTest {};

TEST_F(ResolutionPageTagsTest, EachImageKindOffersItsResolutionSet) {
  SettingsDriver ranges{RangeSets(0)};
  zeftest::StartDriver(ranges);
  for (long mode : kModes) {
    ranges.mode.SetLong(0, mode);
    const std::unique_ptr<SDKChoiceBaseC> choice = ranges.xResolution.FreshChoice();
    EXPECT_EQ(choice->GetKind(), SDK_CHOICE_RANGE) << mode;
    // Both ends count: 1200 - 50 + 1 = 1151 values.
    EXPECT_EQ(choice->GetCount(), 1151) << mode;
    EXPECT_EQ(choice->GetRat(SDK_ITEM_FIRST), SDKRatC(50)) << mode;
    EXPECT_EQ(choice->GetRat(SDK_ITEM_LAST), SDKRatC(1200)) << mode;
    EXPECT_EQ(choice->GetDefaultRat(0), SDKRatC(300)) << mode;
  }

  // A list for gray only: its values and default; colour keeps its range.
  SettingsDriver lists{With({{5000, 0}, {6000, 1}, {6004, 300}, {6010, 150}, {6011, 300}, {6012, 600}, {7000, 0}})};
  zeftest::StartDriver(lists);
  // Gray reads the 6000 set, whose kind 1 means a list: the values start at 6010 and the default
  // is at 6004.
  lists.mode.SetLong(0, 0x108);
  EXPECT_EQ(RatItems(lists.xResolution), Rationals({150, 300, 600}));
  EXPECT_EQ(lists.xResolution.GetRat(), SDKRatC(300));
  // 200 is not on the list 150, 300, 600, so the write does not take hold and 300 stays.
  lists.xResolution.SetRat(0, 200, 1);
  EXPECT_EQ(lists.xResolution.GetRat(), SDKRatC(300));
  lists.mode.SetLong(0, 0x308);
  // Colour's table entry gives a kind but no bounds, so the upper end of 1200 does not come from
  // the table.
  EXPECT_EQ(lists.xResolution.FreshChoice()->GetRat(SDK_ITEM_LAST), SDKRatC(1200));

  // A set of a kind the kit does not know has no choice.
  SettingsDriver unknown{With({{5000, 5}})};
  zeftest::StartDriver(unknown);
  // Selects the set with the unknown kind. The driver starts all the same; the error is raised
  // when the choice is built.
  unknown.mode.SetLong(0, 0x101);
  EXPECT_EQ(RaisedCode([&] { unknown.xResolution.FreshChoice(); }), SDK_ERR_OUT_OF_ORDER);
}

// Each write is passed on to the other axis, and the value must settle there: X at 200 gives Y
// 200, then Y at 400 gives X 400 while Y keeps 400. An exchange that did not end would hang or
// overflow the stack here.
TEST_F(ResolutionPageTagsTest, YFollowsXBothWaysAndTheExchangeEnds) {
  SettingsDriver driver{RangeSets(SDK_RESOLUTION_FOLLOWS_X)};
  zeftest::StartDriver(driver);
  driver.xResolution.SetRat(0, 200, 1);
  EXPECT_EQ(driver.yResolution.GetRat(), SDKRatC(200));
  driver.yResolution.SetRat(0, 400, 1);
  EXPECT_EQ(driver.xResolution.GetRat(), SDKRatC(400));
  EXPECT_EQ(driver.yResolution.GetRat(), SDKRatC(400));
  // Y offers X's values, narrowed by Y's own lists as well.
  driver.yResolution.AddExcludedValue(SDKRatC(300));
  const std::vector<SDKRatC> y = RatItems(driver.yResolution);
  // One of X's 1151 values is excluded for Y. X still has all of them below, so Y's exclusion does
  // not travel back.
  EXPECT_EQ(y.size(), 1150u);
  EXPECT_EQ(std::count(y.begin(), y.end(), SDKRatC(300)), 0);
  EXPECT_EQ(driver.xResolution.FreshChoice()->GetCount(), 1151);
}

TEST_F(ResolutionPageTagsTest, AYResolutionOfItsOwnTakesXsWritesButNotTheOtherWay) {
  SettingsDriver driver{RangeSets(0)};
  zeftest::StartDriver(driver);
  // X's write reaches Y even though Y has a range of its own; the 600 written to Y afterwards
  // stays there and leaves X at 200.
  driver.xResolution.SetRat(0, 200, 1);
  EXPECT_EQ(driver.yResolution.GetRat(), SDKRatC(200));
  driver.yResolution.SetRat(0, 600, 1);
  EXPECT_EQ(driver.xResolution.GetRat(), SDKRatC(200));
  EXPECT_EQ(driver.yResolution.GetRat(), SDKRatC(600));
}

TEST_F(ResolutionPageTagsTest, UseOldAffectsLetsResolutionChangesResetTheArea) {
  for (const long useOldAffects : {0L, 1L}) {
    for (const bool followsX : {false, true}) {
      SettingsDriver driver{RangeSets(followsX ? SDK_RESOLUTION_FOLLOWS_X : 0)};
      zeftest::StartDriver(driver);
      driver.useOldAffects.SetLong(0, useOldAffects);
      // The casts give both settings a common type, which the braced list needs.
      for (SDKTagBaseC* resolution : {static_cast<SDKTagBaseC*>(&driver.xResolution),
                                      static_cast<SDKTagBaseC*>(&driver.yResolution)}) {
        // Moved to half an inch before each write, because a reset in the pass before has left it
        // at the default.
        driver.yPositionInch.SetRat(0, 1, 2);
        // The write to X has already carried 600 over to Y, so the second pass writes Y the value
        // it holds. With useOldAffects on, the reset is expected even then.
        resolution->SetRat(0, 600, 1);
        EXPECT_EQ(driver.yPositionInch.GetRat(), useOldAffects ? SDKRatC() : SDKRatC(1, 2))
            << resolution->GetName() << " " << useOldAffects << " " << followsX;
      }
    }
  }
}

TEST_F(ResolutionPageTagsTest, ThePreviewTakesTheKindsValuesOnlyWhenFast) {
  // The entries ending in 07 and 08 hold the preview's resolution and mode, in the hundreds of
  // each image kind: 1007 for black and white, 1107 for gray, 1207 for colour.
  SettingsDriver driver{With({{1007, 75}, {1008, 1}, {1107, 150}, {1108, 2}, {1207, 100}, {1208, 3}})};
  zeftest::StartDriver(driver);
  EXPECT_EQ(ChoiceTexts(driver.previewSpeed), (std::vector<std::string>{"Normal", "Fast"}));
  struct Case {
    long mode;
    SDKRatC resolution;
    long previewMode;
  } cases[] = {{0x101, SDKRatC(75), 1}, {0x108, SDKRatC(150), 2}, {0x308, SDKRatC(100), 3}};
  // Each pass ends with the normal speed, where both values are zero, so the next kind's values
  // cannot be left over from the one before.
  for (const Case& c : cases) {
    driver.mode.SetLong(0, c.mode);
    driver.previewSpeed.SetLong(0, 1);
    EXPECT_EQ(driver.previewResolution.GetRat(), c.resolution) << c.mode;
    EXPECT_EQ(driver.previewMode.GetLong(0), c.previewMode) << c.mode;
    driver.previewSpeed.SetLong(0, 0);
    EXPECT_EQ(driver.previewResolution.GetRat(), SDKRatC()) << c.mode;
    EXPECT_EQ(driver.previewMode.GetLong(0), 0) << c.mode;
  }
}

TEST_F(ResolutionPageTagsTest, ThePageListHasTheTablesPagesAndTheScannersMaximum) {
  SettingsDriver driver{kPages};
  zeftest::StartDriver(driver);
  // The scanner's maximum comes after the table's pages without an entry of its own.
  EXPECT_EQ(ChoiceTexts(driver.pageSize), (std::vector<std::string>{"A4 - 210 x 297 mm", "Legal - 8.5 x 14 in",
                                                                    "Custom", "Scanner's Maximum"}));
  EXPECT_STREQ(driver.pageSize.GetAscii(), "Legal - 8.5 x 14 in");
  // Counted from zero: A4 is 0, Legal 1 and Custom 2. The index tells where the custom page is,
  // while IsCustom tells whether it is selected.
  EXPECT_EQ(driver.pageSize.GetCustomIndex(), 2);
  EXPECT_FALSE(driver.pageSize.IsCustom());
  driver.pageSize.SetAscii("Custom");
  EXPECT_TRUE(driver.pageSize.IsCustom());

  // An empty table still gives a usable list, a Letter page and the maximum. It has no custom
  // page, hence the index -1.
  SettingsDriver none{};
  zeftest::StartDriver(none);
  EXPECT_EQ(ChoiceTexts(none.pageSize), (std::vector<std::string>{"Letter - 8.5 x 11 in", "Scanner's Maximum"}));
  EXPECT_EQ(none.pageSize.GetCustomIndex(), -1);
}

TEST_F(ResolutionPageTagsTest, PageDimensionsAreExchangedForAQuarterTurn) {
  // The table's centimetres as exact inches: 21.0 / 2.54 is 2100/254 and 29.7 / 2.54 is 2970/254,
  // so no rounding gets into the comparison.
  const SDKRatC a4Width(2100, 254);
  const SDKRatC a4Length(2970, 254);
  // Scan orientations 2 and 4 exchange the sides, 1 and 3 do not. The data orientation counts only
  // when useData is set: scan 1 with data 2 exchanges them with it and leaves them alone without
  // it. No case turns both at once.
  struct Case {
    long scan, data;
    bool useData;
    bool exchanged;
  } cases[] = {
      {1, 1, true, false}, {1, 2, true, true}, {1, 2, false, false}, {2, 1, false, true},
      {3, 1, false, false}, {4, 1, false, true},
  };
  for (const Case& c : cases) {
    // A new driver for each case, so no orientation is carried over from the one before.
    SettingsDriver driver{kPages};
    zeftest::StartDriver(driver);
    driver.pageSize.SetAscii("A4 - 210 x 297 mm");
    driver.dataOrientation.SetLong(0, c.data);
    driver.scanOrientation.SetLong(0, c.scan);
    SDKRatC width;
    SDKRatC length;
    driver.pageSize.GetPageDimensions(&width, &length, c.useData);
    EXPECT_EQ(width, c.exchanged ? a4Length : a4Width) << c.scan << c.data << c.useData;
    EXPECT_EQ(length, c.exchanged ? a4Width : a4Length) << c.scan << c.data << c.useData;
    // Either output may be left out.
    SDKRatC onlyLength;
    driver.pageSize.GetPageDimensions(nullptr, &onlyLength, c.useData);
    EXPECT_EQ(onlyLength, length);
  }
}

TEST_F(ResolutionPageTagsTest, APageSizeWritePutsTheScanAreaBackToItsDefaults) {
  SettingsDriver driver{kPages};
  zeftest::StartDriver(driver);
  // Both values are moved off their defaults first; otherwise the reset by the page size could not
  // be seen.
  driver.xPositionInch.SetRat(0, 1, 1);
  driver.imageWidthInch.SetRat(0, 2, 1);
  driver.pageSize.SetAscii("A4 - 210 x 297 mm");
  EXPECT_EQ(driver.xPositionInch.GetRat(), SDKRatC());
  // The width is back at all the page leaves beside the position.
  EXPECT_EQ(driver.imageWidthInch.GetRat(), SDKRatC(2100, 254));
}

TEST_F(ResolutionPageTagsTest, TheDefaultPageSizeIsKeptInTheModulesSection) {
  const std::string section = GetModuleBaseName();
  // Written before the driver starts, so the setting finds the page there and takes it as its
  // default instead of the table's Legal.
  RidevarWriteString(section.c_str(), "DefaultPageSize", "A4 - 210 x 297 mm");
  PageDriver driver{kPages};
  zeftest::StartDriver(driver);
  const std::unique_ptr<SDKChoiceBaseC> choice = driver.defaultPageSize.FreshChoice();
  EXPECT_STREQ(choice->GetDefaultText(), "A4 - 210 x 297 mm");
  EXPECT_EQ(ChoiceTexts(driver.defaultPageSize), ChoiceTexts(driver.pageSize));

  driver.defaultPageSize.SetAscii("Legal - 8.5 x 14 in");
  char kept[128] = "";
  // Reads the settings file directly, so the check does not rely on the setting's own idea of what
  // it stored.
  RidevarGetString(section.c_str(), "DefaultPageSize", "", kept, sizeof kept);
  EXPECT_STREQ(kept, "Legal - 8.5 x 14 in");

  // Without a configured model nothing reaches the file.
  driver.SetModelId(-1);
  driver.defaultPageSize.SetAscii("A4 - 210 x 297 mm");
  RidevarGetString(section.c_str(), "DefaultPageSize", "", kept, sizeof kept);
  EXPECT_STREQ(kept, "Legal - 8.5 x 14 in");
}

}  // namespace
