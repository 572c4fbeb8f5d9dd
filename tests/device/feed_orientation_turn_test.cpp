// The kit image filter: each page leaves it turned for the feed orientation
// through the kit's image module, with the width and length of the turned
// page, and no orientation left for anything after it to turn by.
#include <gtest/gtest.h>

#include <string>

#include "device/device_filter_run.h"
#include "device/filterkitimage.h"

namespace {

using zeftest::devfilter::DeviceFilterRun;
using zeftest::devfilter::Folded;
using zeftest::devfilter::Input;
using zeftest::devfilter::Lines;
using zeftest::devfilter::operator+;
using zeftest::kitpipe::AttributeLines;
using zeftest::kitpipe::Picture;
using zeftest::kitpipe::Slopes;
using zeftest::kitpipe::Turned;

// Every pixel its own value: a turn that goes wrong shows.
Picture Counted(long width, long length, long samples) {
  Picture picture{width, length, samples, {}};
  for (long i = 0; i < width * length * samples; ++i) picture.pixels.push_back(static_cast<uint8_t>(i + 1));
  return picture;
}

Lines RawWindow(const Picture& picture) {
  return Lines{"start 1"} + AttributeLines(picture, 1, picture.samples == 3 ? 2 : 1);
}

bool HasOrientation(const Lines& lines) {
  for (const std::string& line : lines)
    if (line.rfind("tag 274=", 0) == 0) return true;
  return false;
}

struct TurnCase {
  const char* what;
  long feedOrientation;
  long samples;
};

class FeedOrientationTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(FeedOrientationTest, ThePageLeavesTurnedWithTheTurnedPagesSize) {
  const TurnCase& c = GetParam();
  const Picture picture = Counted(5, 3, c.samples);
  const Picture turned = Turned(picture, static_cast<int>(c.feedOrientation - 1));
  DeviceFilterRun run;
  run.Add<CFilterKitImage>(c.feedOrientation);
  Input input;
  input.Add(RawWindow(picture)).Data(picture.pixels, 4).Add({"done", "scan done"});
  const auto out = run.Run(input);
  EXPECT_EQ(out.data, turned.pixels);
  EXPECT_EQ(out.LastLong(256), turned.width);
  EXPECT_EQ(out.LastLong(257), turned.length);
  EXPECT_FALSE(HasOrientation(out.lines));
  EXPECT_EQ(run.Error(), 0);
}

INSTANTIATE_TEST_SUITE_P(Turns, FeedOrientationTest,
                         ::testing::Values(TurnCase{"LeftEdgeFirstGray", 2, 1}, TurnCase{"BottomEdgeFirstGray", 3, 1},
                                           TurnCase{"RightEdgeFirstGray", 4, 1}, TurnCase{"LeftEdgeFirstColour", 2, 3},
                                           TurnCase{"BottomEdgeFirstColour", 3, 3},
                                           TurnCase{"RightEdgeFirstColour", 4, 3}),
                         [](const auto& param) { return param.param.what; });

// The scan's own turn for the window (the back of a duplex page turns the
// other way) goes to the module and no further.
TEST(KitImageFilterTest, TheWindowsOwnOrientationWinsAndGoesNoFurther) {
  const Picture picture = Counted(4, 2, 1);
  DeviceFilterRun run;
  run.Add<CFilterKitImage>(2);
  Input input;
  input.Add(RawWindow(picture)).Add({"tag 274=4"}).Data(picture.pixels).Add({"done", "scan done"});
  const auto out = run.Run(input);
  EXPECT_EQ(out.data, Turned(picture, 3).pixels);
  EXPECT_FALSE(HasOrientation(out.lines));
}

TEST(KitImageFilterTest, TheTurnedPageLeavesInPiecesOfAtMost8192Bytes) {
  const Picture picture = Slopes(100, 200, 1);
  DeviceFilterRun run;
  run.Add<CFilterKitImage>(2);
  Input input;
  input.Add(RawWindow(picture)).Data(picture.pixels, 5000).Add({"done", "scan done"});
  const auto out = run.Run(input);
  EXPECT_EQ(Folded(out.lines), (RawWindow(picture) + Lines{"tag 256=200", "tag 257=100", "data 8192,8192,3616",
                                                           "done", "scan done"}));
  EXPECT_EQ(out.data, Turned(picture, 1).pixels);
}

TEST(KitImageFilterTest, AWindowWithoutDataPassesAsItCame) {
  const Picture picture = Counted(4, 2, 1);
  DeviceFilterRun run;
  run.Add<CFilterKitImage>(3);
  Input input;
  input.Add(RawWindow(picture)).Add({"done", "scan done"});
  EXPECT_EQ(run.Run(input).lines, (RawWindow(picture) + Lines{"done", "scan done"}));
}

// An orientation the module cannot turn by: nothing of the page goes on,
// the failure does, and so does the window's end; the next run starts
// clean.
TEST(KitImageFilterTest, APageTheModuleCannotDeliverIsReportedAndTheWindowStillEnds) {
  const Picture picture = Counted(4, 2, 1);
  DeviceFilterRun run;
  run.Add<CFilterKitImage>(9);
  Input failing;
  failing.Add(RawWindow(picture)).Data(picture.pixels).Add({"done", "scan done"});
  EXPECT_EQ(run.Run(failing).lines, (RawWindow(picture) + Lines{"error -4501", "done", "scan done"}));
  EXPECT_EQ(run.Error(), -4501);

  Input next;
  next.Add(RawWindow(picture)).Add({"tag 274=3"}).Data(picture.pixels).Add({"done", "scan done"});
  EXPECT_EQ(run.Run(next).data, Turned(picture, 2).pixels);
}

}  // namespace
