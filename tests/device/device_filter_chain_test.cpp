// Which device filters a scan gets for which settings, in the order they
// run.
#include <gtest/gtest.h>

#include <vector>

#include "device/krv400filterchain.h"

namespace {

using Filter = KRV400DeviceFilter;
using Plan = std::vector<KRV400DeviceFilter>;

struct ChainCase {
  const char* what;
  KRV400FilterSettings settings;
  Plan plan;
};

class FilterChainPlanTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FilterChainPlanTest, TheSettingsChooseTheFilters) {
  EXPECT_EQ(KRV400FilterChainPlan(GetParam().settings), GetParam().plan);
}

const Plan kBlackWhite{Filter::JpegDecoding, Filter::PreImage, Filter::AutoBrightnessContrast};

INSTANTIATE_TEST_SUITE_P(
    Settings, FilterChainPlanTest,
    ::testing::Values(ChainCase{"GrayUncompressed", {false, 1, 0, 1}, {Filter::JpegDecoding}},
                      ChainCase{"GrayUncompressedTurnedIsNotTurned", {false, 1, 0, 2}, {Filter::JpegDecoding}},
                      ChainCase{"GrayJpeg", {false, 6, 0, 1}, {}},
                      ChainCase{"GrayJpegTurned", {false, 6, 0, 4}, {Filter::KitImage}},
                      ChainCase{"BitonalTurned", {true, 1, 0, 3}, {Filter::KitImage}},
                      ChainCase{"BitonalGroup4", {true, 4, 0, 1}, {}},
                      ChainCase{"BitonalAutomatic", {true, 1, 1, 1}, kBlackWhite},
                      ChainCase{"BitonalAutomaticTurnedIsNotTurned", {true, 1, 1, 3}, kBlackWhite}),
    [](const auto& param) { return param.param.what; });

}  // namespace
