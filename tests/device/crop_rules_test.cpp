// The rules that cropping to the detected page sets for the page and the
// scan area: the page list shrinks to the scanner's whole area, the area
// settings in inches read that page and cannot be written, the custom page
// size is off, and deskew comes with the cropping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/scripted_start.h"
#include "framework/sdkrestags.h"
#include "support/temp_root.h"
#include "win32/clock.h"

namespace {

using zeftest::ScriptedStart;

// The ADFCRP and ADFSKEW entries are what the last test's list lacks, and there Crop and Deskew
// stay disabled and read 0.
const std::string kCropCapa = "#ADFCRP #ADFSKEW#COLLISTC024M008M001#FMTLISTRAW JPG ";

// Creates a new choice object on each call and copies its texts out before that object is freed,
// so lists taken before and after a setting change can be compared.
std::vector<std::string> PagesOf(SDKTagBaseC& pageSize) {
  const std::unique_ptr<SDKChoiceBaseC> choice = pageSize.CreateChoice();
  std::vector<std::string> pages;
  for (long k = 0; k < choice->GetCount(); ++k) pages.emplace_back(choice->GetText(k));
  return pages;
}

class CropRulesTest : public zeftest::RootTest {
 protected:
  // Declared before the driver, so the virtual clock is in place while the driver is constructed
  // and is still there when it is destroyed.
  zefwin::ScopedVirtualClock clock_{1000};
  ScriptedStart d_{zeftest::kFeederAndFlatbedInfo, kCropCapa};
};

TEST_F(CropRulesTest, WhileCroppingThePageIsTheScannersWholeAreaAndCannotBeChosen) {
  // The full list before cropping is the baseline; without it, the single entry found afterwards
  // would prove nothing.
  EXPECT_GT(PagesOf(d_.PageSize).size(), 1u);
  EXPECT_FALSE(d_.PageSize.IsReadOnly());
  d_.Crop.SetLong(0, 1);
  ASSERT_EQ(d_.Crop.GetLong(0), 1);
  EXPECT_EQ(PagesOf(d_.PageSize), std::vector<std::string>{"Scanner's Maximum"});
  EXPECT_TRUE(d_.PageSize.IsReadOnly());
}

TEST_F(CropRulesTest, WhileCroppingTheAreaInInchesIsTheDetectedPageAndReadOnly) {
  SDKTagBaseC* const area[] = {&d_.XPositionInch, &d_.YPositionInch, &d_.ImageWidthInch, &d_.ImageLengthInch};
  for (SDKTagBaseC* tag : area) {
    EXPECT_TRUE(tag->IsEnabled()) << tag->GetName();
    EXPECT_FALSE(tag->IsReadOnly()) << tag->GetName();
  }
  d_.Crop.SetLong(0, 1);
  for (SDKTagBaseC* tag : area) {
    EXPECT_FALSE(tag->IsEnabled()) << tag->GetName();
    EXPECT_TRUE(tag->IsReadOnly()) << tag->GetName();
  }
  EXPECT_EQ(d_.XPositionInch.GetRat(), SDKRatC(0));
  EXPECT_EQ(d_.YPositionInch.GetRat(), SDKRatC(0));
  // Sizes are compared as exact fractions, so 17/2 stands for 8.5 inches without rounding.
  // Cropping stays on from above, and each turn of the page must show in the next read.
  struct Case {
    long orientation;
    SDKRatC width, length;
  } cases[] = {
      // Upright: the feeder's 8.5 inches across and the longest page along.
      {1, SDKRatC(17, 2), SDKRatC(14)},
      // Sideways the two change places.
      {2, SDKRatC(14), SDKRatC(17, 2)},
  };
  for (const Case& c : cases) {
    d_.PageOrientation.SetLong(0, c.orientation);
    ASSERT_EQ(d_.PageOrientation.GetLong(0), c.orientation);
    EXPECT_EQ(d_.ImageWidthInch.GetRat(), c.width) << c.orientation;
    EXPECT_EQ(d_.ImageLengthInch.GetRat(), c.length) << c.orientation;
  }
}

TEST_F(CropRulesTest, TheCustomPageSizeIsForTheCustomPageWithoutCropping) {
  // Starting from the one enabled row, the second changes only the cropping and the third only the
  // page, so each condition is shown to be needed by itself.
  struct Case {
    const char* page;
    long crop;
    bool enabled;
  } cases[] = {
      {SDK_PAGE_CUSTOM, 0, true},
      {SDK_PAGE_CUSTOM, 1, false},
      {"Letter - 8.5 x 11 in", 0, false},
  };
  for (const Case& c : cases) {
    // Cropping has to go off before the page is chosen, because the page size is read-only while
    // cropping. The second row leaves it at 1, which would otherwise still hold when the third row
    // selects Letter.
    d_.Crop.SetLong(0, 0);
    d_.PageSize.SetAscii(c.page);
    ASSERT_STREQ(d_.PageSize.GetAscii(), c.page);
    d_.Crop.SetLong(0, c.crop);
    EXPECT_EQ(d_.CustomPageSizeWidthInch.IsEnabled(), c.enabled) << c.page << " crop " << c.crop;
    EXPECT_EQ(d_.CustomPageSizeLengthInch.IsEnabled(), c.enabled) << c.page << " crop " << c.crop;
  }
}

TEST_F(CropRulesTest, CroppingIsOnTheFeederAndDeskewsThePage) {
  d_.Crop.SetLong(0, 1);
  // Disabled and yet 1: the value comes from the cropping, not from a choice made on the tag
  // itself.
  EXPECT_FALSE(d_.Deskew.IsEnabled());
  EXPECT_EQ(d_.Deskew.GetLong(0), 1) << "cropping straightens the page";
  EXPECT_EQ(d_.DetectPageSize.GetLong(0), 1);
  // Crop is not reset by hand here, so the zeros below result from the change of scan type alone.
  d_.ScanType.SetLong(0, 2);
  ASSERT_EQ(d_.ScanType.GetLong(0), 2);
  for (SDKTagBaseC* tag : {static_cast<SDKTagBaseC*>(&d_.Crop), static_cast<SDKTagBaseC*>(&d_.Deskew),
                           static_cast<SDKTagBaseC*>(&d_.DetectPageSize)}) {
    EXPECT_FALSE(tag->IsEnabled()) << tag->GetName();
    EXPECT_EQ(tag->GetLong(0), 0) << tag->GetName();
  }
}

// Not a fixture test, because it needs another capability list. It therefore sets up the root and
// the clock itself, again ahead of the driver.
TEST(CropCapability, AScannerThatDoesNotCropOffersNeitherCropNorDeskew) {
  zeftest::TempRoot root;
  zefwin::ScopedVirtualClock clock{1000};
  ScriptedStart d(zeftest::kFeederAndFlatbedInfo, "#COLLISTM008M001#FMTLISTRAW JPG ");
  d.Crop.SetLong(0, 1);
  d.Deskew.SetLong(0, 1);
  EXPECT_FALSE(d.Crop.IsEnabled());
  EXPECT_EQ(d.Crop.GetLong(0), 0);
  EXPECT_FALSE(d.Deskew.IsEnabled());
  EXPECT_EQ(d.Deskew.GetLong(0), 0);
  // The attempt to set Crop above had no effect, so the page list has not shrunk either.
  EXPECT_GT(PagesOf(d.PageSize).size(), 1u);
}

}  // namespace
