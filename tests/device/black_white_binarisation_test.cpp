// The second black-and-white filter: each gray page leaves as a 1-bit page
// of (width + 7) / 8 bytes a line, through Kobla or, without a Kobla
// context, through the fixed threshold; its windows say BitsPerSample 1 and
// the private brightness tags end here.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/device_filter_run.h"
#include "device/filterautobricon.h"

namespace {

using zeftest::devfilter::Bytes;
using zeftest::devfilter::FlatPage;
using zeftest::devfilter::Folded;
using zeftest::devfilter::GrayWindow;
using zeftest::devfilter::Input;
using zeftest::devfilter::Lines;
using zeftest::devfilter::operator+;

// The attributes as they leave the filter: BitsPerSample 1.
Lines BitonalWindow(long width, long length, long dpi = 300) {
  Lines lines = GrayWindow(width, length, dpi);
  for (std::string& line : lines)
    if (line == "tag 258=8") line = "tag 258=1";
  return lines;
}

// The window's attributes followed by the private brightness tags.
Lines WindowWithBrightness(long width, long length, long brightness, long manual, long dpi = 300) {
  return GrayWindow(width, length, dpi) + Lines{"tag 30578=" + std::to_string(brightness),
                                                "tag 30579=" + std::to_string(manual)};
}

// Dark on the left half of each line, light on the right.
Bytes HalfDarkPage(long width, long length) {
  Bytes page = FlatPage(width, length, 240);
  for (long y = 0; y < length; ++y)
    for (long x = 0; x < width / 2; ++x) page[static_cast<size_t>(y * width + x)] = 30;
  return page;
}

class BinarisationTest : public zeftest::devfilter::MakerFilterTest {
 protected:
  // Kobla installed or not.
  void Load(bool kobla) { MakerFilterTest::Load<CFilterAutoBrightnessContrast>(true, kobla); }
};

TEST_F(BinarisationTest, KoblaTurnsTheGrayPageIntoOneBitAndTheBrightnessTagsEndHere) {
  Load(true);
  Input input;
  input.Add(WindowWithBrightness(16, 4, 128, 40)).Data(HalfDarkPage(16, 4)).Add({"done", "scan done"});
  const auto out = run_.Run(input);
  EXPECT_EQ(Folded(out.lines), (BitonalWindow(16, 4) + Lines{"data 8", "done", "scan done"}));
  EXPECT_EQ(out.data, (Bytes{0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF})) << "dark is 0, light is 1";
}

TEST_F(BinarisationTest, APageOfTwentyThousandBytesLeavesInThreePieces) {
  Load(true);
  Input input;
  input.Add(GrayWindow(1000, 160)).Data(FlatPage(1000, 160, 240), 65536).Add({"done", "scan done"});
  const auto out = run_.Run(input);
  EXPECT_EQ(Folded(out.lines), (BitonalWindow(1000, 160) + Lines{"data 8192,8192,3616", "done", "scan done"}));
  EXPECT_EQ(out.data, Bytes(20000, 0xFF));
}

struct ThresholdCase {
  const char* what;
  long brightness;
  long manual;
  uint8_t pixel;
  bool white;
};

class FallbackThresholdTest : public BinarisationTest, public ::testing::WithParamInterface<ThresholdCase> {};

// A page of ten pixels a line: two bytes a line, pixels 9 and 10 in the
// second byte's two top bits.
TEST_P(FallbackThresholdTest, WithoutKoblaAPixelAboveTheThresholdIsWhite) {
  const ThresholdCase& c = GetParam();
  Load(false);
  Input input;
  input.Add(WindowWithBrightness(10, 2, c.brightness, c.manual)).Data(FlatPage(10, 2, c.pixel));
  input.Add({"done", "scan done"});
  const auto out = run_.Run(input);
  EXPECT_EQ(Folded(out.lines), (BitonalWindow(10, 2) + Lines{"data 4", "done", "scan done"}));
  EXPECT_EQ(out.data, c.white ? (Bytes{0xFF, 0xC0, 0xFF, 0xC0}) : Bytes(4, 0x00));
}

INSTANTIATE_TEST_SUITE_P(Threshold, FallbackThresholdTest,
                         ::testing::Values(ThresholdCase{"Manual100AtThreshold", 0, 100, 156, false},
                                           ThresholdCase{"Manual100Above", 0, 100, 157, true},
                                           ThresholdCase{"BrightnessMinus3AtThreshold", -3, 100, 128, false},
                                           ThresholdCase{"BrightnessMinus3Above", -3, 100, 129, true},
                                           ThresholdCase{"Manual0KeepsBlack", 5, 0, 0, false},
                                           ThresholdCase{"Manual0AboveBlack", 5, 0, 1, true},
                                           ThresholdCase{"ManualMinus56AtThreshold", 0, -56, 56, false},
                                           ThresholdCase{"ManualMinus56Above", 0, -56, 57, true},
                                           ThresholdCase{"Manual255AtThreshold", 0, 255, 1, false}),
                         [](const auto& param) { return param.param.what; });

TEST_F(BinarisationTest, TheFixedThresholdPacksEachLineFromItsOwnByte) {
  Load(false);
  Bytes page = FlatPage(10, 2, 0, {{0, 0, 200}, {2, 0, 200}, {9, 0, 200}, {8, 1, 200}});
  Input input;
  input.Add(WindowWithBrightness(10, 2, -3, 0)).Data(page, 3).Add({"done", "scan done"});
  EXPECT_EQ(run_.Run(input).data, (Bytes{0xA0, 0x40, 0x00, 0x80}));
}

TEST_F(BinarisationTest, AKoblaFailureDropsThePageAndLaterPagesOfTheRunPassUnchanged) {
  Load(true);
  Input input;
  // Kobla takes no page without a resolution.
  input.Add(GrayWindow(16, 4, 0)).Data(HalfDarkPage(16, 4)).Add({"done"});
  input.Add(GrayWindow(16, 4)).Data(HalfDarkPage(16, 4), 64).Add({"done", "scan done"});
  const auto out = run_.Run(input);
  EXPECT_EQ(Folded(out.lines), (BitonalWindow(16, 4, 0) + Lines{"error -4501", "done"} + BitonalWindow(16, 4) +
                                Lines{"data 64", "done", "scan done"}));
  EXPECT_EQ(out.data, HalfDarkPage(16, 4)) << "the second page as it came";
  EXPECT_EQ(run_.Error(), -4501);
}

TEST_F(BinarisationTest, DataPastThePagesEndAreAnErrorAndNoPageGoesOn) {
  Load(true);
  Input input;
  input.Add(GrayWindow(8, 2)).Data(Bytes(20, 9), 16).Add({"done", "scan done"});
  EXPECT_EQ(Folded(run_.Run(input).lines), (BitonalWindow(8, 2) + Lines{"error -4501", "done", "scan done"}));
}

TEST_F(BinarisationTest, AWindowWithoutDataPassesAsItCame) {
  Load(true);
  Input input;
  input.Add(WindowWithBrightness(8, 2, 0, 0)).Add({"done", "scan done"});
  EXPECT_EQ(run_.Run(input).lines, (BitonalWindow(8, 2) + Lines{"done", "scan done"}));
  EXPECT_EQ(run_.Error(), 0);
}

// The process has one Kobla context: a filter that could not make one
// falls back to the threshold and, when it ends, leaves the other's alone.
TEST_F(BinarisationTest, AFilterWithoutAContextOfItsOwnLeavesTheOtherFiltersContext) {
  Load(true);
  CFilterManager otherGroup;
  auto other = std::make_unique<CFilterAutoBrightnessContrast>(otherGroup, library_.get());
  other.reset();
  Input input;
  input.Add(WindowWithBrightness(16, 4, 0, 0)).Data(HalfDarkPage(16, 4)).Add({"done", "scan done"});
  const auto out = run_.Run(input);
  EXPECT_EQ(out.data, (Bytes{0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF})) << "through Kobla, not threshold 0";
  EXPECT_EQ(run_.Error(), 0);
}

}  // namespace
