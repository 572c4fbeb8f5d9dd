// Which device filters the driver's chain builder puts into the group for
// which settings, in the order they run; a build replaces what the last
// one left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/filterautobricon.h"
#include "device/filterkitimage.h"
#include "device/filterpreimage.h"
#include "device/krv400.h"
#include "device/started_driver.h"
#include "framework/test_tags.h"
#include "include/filter.h"
#include "support/temp_root.h"

namespace {

using zeftest::LongTag;
using Members = std::vector<std::string>;

// The driver with the two switches the chain reads that its catalogue does
// not hold yet.
class ChainDriver : public zeftest::StartedDriver {
 public:
  ChainDriver() { Start(); }

  LongTag autoBrightnessContrast{*this, {0, "UIAutoBrightnessContrast", {}}, {0, 1}, {0}};
  LongTag feedOrientation{*this, {0, "FeedOrientation", {}}, {1, 2, 3, 4}, {1}};
};

// The driver's group, read back member by member.
class InspectedGroup : public CFilterManager {
 public:
  Members Kinds() const {
    Members kinds;
    for (CFilterNode* node = Head(); node; node = node->Next()) kinds.push_back(KindOf(node->Filter()));
    return kinds;
  }

 private:
  static std::string KindOf(CFilter& filter) {
    if (dynamic_cast<CCompressionFilter*>(&filter)) return "jpeg-decoding";
    if (dynamic_cast<CFilterPreImage*>(&filter)) return "pre-image";
    if (dynamic_cast<CFilterAutoBrightnessContrast*>(&filter)) return "auto-brightness-contrast";
    if (dynamic_cast<CFilterKitImage*>(&filter)) return "kit-image";
    return "other";
  }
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
  CLockManager lock_;
  InspectedGroup group_;
};

TEST_P(FilterChainTest, TheSettingsChooseTheFilters) {
  const ChainCase& c = GetParam();
  Set(driver_.FindTagByName("SamplesPerPixel"), c.samples);
  Set(driver_.FindTagByName("BitsPerSample"), c.bits);
  Set(driver_.FindTagByName("Compression"), c.compression);
  Set(&driver_.autoBrightnessContrast, c.autoBrightnessContrast);
  Set(&driver_.feedOrientation, c.feedOrientation);
  // What an earlier scan's build left is replaced.
  group_.AddFilter(std::make_unique<CFilter>());

  driver_.BuildFilterChain(group_, lock_);

  EXPECT_EQ(group_.Kinds(), c.members);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FilterChainTest,
    ::testing::Values(ChainCase{"GrayUncompressed", 1, 8, 1, 0, 1, {"jpeg-decoding"}},
                      ChainCase{"GrayUncompressedTurnedIsNotTurnedHere", 1, 8, 1, 0, 2, {"jpeg-decoding"}},
                      ChainCase{"GrayJpeg", 1, 8, 6, 0, 1, {}},
                      ChainCase{"GrayJpegTurned", 1, 8, 6, 0, 4, {"kit-image"}},
                      ChainCase{"ColourUncompressed", 3, 8, 1, 0, 1, {"jpeg-decoding"}},
                      ChainCase{"ColourJpegTurned", 3, 8, 6, 0, 3, {"kit-image"}},
                      ChainCase{"BitonalTurned", 1, 1, 1, 0, 3, {"kit-image"}},
                      ChainCase{"BitonalUncompressed", 1, 1, 1, 0, 1, {}},
                      ChainCase{"BitonalAutomatic", 1, 1, 1, 1, 1, kBlackWhite},
                      ChainCase{"BitonalAutomaticTurnedIsNotTurnedHere", 1, 1, 1, 1, 3, kBlackWhite}),
    [](const auto& param) { return param.param.what; });

}  // namespace
