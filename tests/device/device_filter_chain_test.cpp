// Which device filters a page start puts into the driver's filter group for
// which settings, in the order they run, and nothing else.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/filterautobricon.h"
#include "device/filterkitimage.h"
#include "device/filterpreimage.h"
#include "device/krv400.h"
#include "device/started_driver.h"
#include "include/filter.h"
#include "support/temp_root.h"

namespace {

using Members = std::vector<std::string>;

// What each filter is, as the table names it.
std::string KindOf(CFilter& filter) {
  if (dynamic_cast<CCompressionFilter*>(&filter)) return "jpeg-decoding";
  if (dynamic_cast<CFilterPreImage*>(&filter)) return "pre-image";
  if (dynamic_cast<CFilterAutoBrightnessContrast*>(&filter)) return "auto-brightness-contrast";
  if (dynamic_cast<CFilterKitImage*>(&filter)) return "kit-image";
  return "other";
}

// The started driver, with the maker's libraries installed and a page
// small enough to be turned every way; the filters a page start adds are
// noted as they go in.
class ChainDriver : public zeftest::StartedDriver {
 public:
  ChainDriver() {
    StartWithMakerLibraries();
    PageSize.SetAscii("A6 - 105 x 148 mm");
  }
  ~ChainDriver() override { StopScan(); }

  void AddFilter(std::unique_ptr<CFilter> filter) override {
    added.push_back(KindOf(*filter));
    StartedDriver::AddFilter(std::move(filter));
  }

  Members added;
};

struct ChainCase {
  const char* what;
  long samples;
  long bits;
  long compression;
  long autoBrightnessContrast;
  long feedOrientation;
  Members members;
};

const Members kBlackWhite{"jpeg-decoding", "pre-image", "auto-brightness-contrast"};

class FilterChainTest : public zeftest::RootTest, public ::testing::WithParamInterface<ChainCase> {
 protected:
  void Set(SDKTagBaseC* tag, long value) {
    ASSERT_NE(tag, nullptr);
    tag->SetLong(0, value);
    ASSERT_EQ(tag->GetLong(0), value) << tag->GetName() << " takes " << value;
  }

  ChainDriver driver_;
};

TEST_P(FilterChainTest, APageStartGetsTheFiltersOfItsSettings) {
  const ChainCase& c = GetParam();
  Set(driver_.FindTagByName("SamplesPerPixel"), c.samples);
  Set(driver_.FindTagByName("BitsPerSample"), c.bits);
  Set(&driver_.FeedOrientation, c.feedOrientation);
  Set(driver_.FindTagByName("Compression"), c.compression);
  Set(&driver_.UIAutoBrightnessContrast, c.autoBrightnessContrast);

  try {
    driver_.StartPage(true);
  } catch (const SDKErrorC&) {
    // Without a scanner the page itself may fail; the chain was built.
  }

  EXPECT_EQ(driver_.added, c.members);
  EXPECT_EQ(driver_.GetFilterManager().Count(), static_cast<long>(c.members.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FilterChainTest,
    ::testing::Values(ChainCase{"GrayUncompressed", 1, 8, 1, 0, 1, {"jpeg-decoding"}},
                      ChainCase{"GrayUncompressedTurnedIsNotTurnedHere", 1, 8, 1, 0, 2, {"jpeg-decoding"}},
                      ChainCase{"GrayJpeg", 1, 8, 6, 0, 1, {}},
                      ChainCase{"ColourUncompressed", 3, 8, 1, 0, 1, {"jpeg-decoding"}},
                      // JPEG is not offered for a turned page.
                      ChainCase{"BitonalTurned", 1, 1, 1, 0, 3, {"kit-image"}},
                      ChainCase{"BitonalUncompressed", 1, 1, 1, 0, 1, {}},
                      ChainCase{"BitonalAutomatic", 1, 1, 1, 1, 1, kBlackWhite},
                      ChainCase{"BitonalAutomaticTurnedIsNotTurnedHere", 1, 1, 1, 1, 3, kBlackWhite}),
    [](const auto& param) { return param.param.what; });

}  // namespace
