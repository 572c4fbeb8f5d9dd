// "ZEFROT" between a module that sends windows and the next module: each
// window goes on turned by the Orientation it carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "kit/image_support.h"

namespace {

using kittest::Bytes;
using kittest::Module;
using kittest::Pack;
using kittest::Pixels;
using kittest::Recorder;

struct Shape {
  const char* name;
  long samples;
  long bits;
};

// One image of each pixel size, turned by hand: one, two and three quarter
// turns clockwise.
struct TurnCase {
  Shape shape;
  Pixels upright;
  Pixels quarter;
  Pixels half;
  Pixels threeQuarters;
};

const Pixels kSmallUpright = {{1, 2, 3}, {4, 5, 6}};
// The left column read from the bottom up, 4 1, becomes the top row.
const Pixels kSmallQuarter = {{4, 1}, {5, 2}, {6, 3}};
const Pixels kSmallHalf = {{6, 5, 4}, {3, 2, 1}};
const Pixels kSmallThreeQuarters = {{3, 6}, {2, 5}, {1, 4}};

// The small picture serves two pixel sizes: at 4 bits its rows of 3 pixels end in half a byte, at
// 8 bits they end evenly. The bitonal rows take two bytes upright and one byte when turned
// sideways, so the padding changes with the turn.
const TurnCase kTurnCases[] = {
    {{"gray8", 1, 8}, kSmallUpright, kSmallQuarter, kSmallHalf, kSmallThreeQuarters},
    {{"gray4", 1, 4}, kSmallUpright, kSmallQuarter, kSmallHalf, kSmallThreeQuarters},
    // Ten pixels a row: each row ends in a part byte.
    {{"bitonal", 1, 1},
     {{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 1, 1, 0, 0, 0, 0, 0, 1, 1}},
     {{0, 1}, {1, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 1}},
     {{1, 1, 0, 0, 0, 0, 0, 1, 1, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
     {{1, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {1, 0}}},
    {{"rgb24", 3, 8},
     {{0x102030, 0x405060}, {0x708090, 0xA0B0C0}},
     {{0x708090, 0x102030}, {0xA0B0C0, 0x405060}},
     {{0xA0B0C0, 0x708090}, {0x405060, 0x102030}},
     {{0x405060, 0xA0B0C0}, {0x102030, 0x708090}}},
};

// Taken from the first row, so the pixels must have at least one row, all of the same length.
long Width(const Pixels& pixels) { return static_cast<long>(pixels[0].size()); }
long Length(const Pixels& pixels) { return static_cast<long>(pixels.size()); }

class TurnElementTest : public ::testing::Test {
 protected:
  TurnElementTest() : turn_("ZEFROT,1") {
    EXPECT_EQ(turn_.Opened(), 0);
    // Joined here and not in the initialiser list, because recorder_ is declared after turn_ and
    // does not exist yet while turn_ is being made.
    const SDKChainRecord next = recorder_.Record();
    turn_.SetNext(next);
  }

  // Starts a window with these attributes.
  void StartWindow(std::initializer_list<std::pair<long, long>> attributes) {
    // Receives the record for the opened level. It is not used: the test goes on sending to turn_
    // itself.
    LkModuleRecord level{};
    EXPECT_EQ(turn_.Send(ZEF_DRV_NZONE, 0, &level), 0);
    for (const auto& [tag, value] : attributes) turn_.SetLong(tag, value);
  }

  // Sends one window as the driver sends it: its start, its attributes, its
  // data in pieces of at most size bytes, its end.
  void SendWindow(const Shape& shape, const Pixels& pixels, long orientation, size_t size = 4096) {
    StartWindow({{kittest::kSamples, shape.samples},
                 {kittest::kBits, shape.bits},
                 {kittest::kCompression, 1},
                 {kittest::kWidth, Width(pixels)},
                 {kittest::kLength, Length(pixels)},
                 {kittest::kOrientation, orientation}});
    turn_.SetRational(kittest::kXResolution, 300, 1);
    turn_.SetRational(kittest::kYResolution, 200, 1);
    Bytes bytes = Pack(pixels, static_cast<unsigned>(shape.samples * shape.bits));
    // Pieces are cut by size alone, so one may end in the middle of a row. The last is shorter: 6
    // bytes in pieces of 4 go as 4 and 2.
    for (size_t done = 0; done < bytes.size(); done += size) {
      const long n = static_cast<long>(std::min(size, bytes.size() - done));
      EXPECT_EQ(turn_.Send(ZEF_DRV_DATA, n, bytes.data() + done), 0);
    }
    EXPECT_EQ(turn_.Send(ZEF_DRV_EZONE), 0);
  }

  Module turn_;
  Recorder recorder_;
};

TEST_F(TurnElementTest, EveryPixelGoesWhereTheOrientationTurnsIt) {
  for (const TurnCase& c : kTurnCases) {
    const Pixels* turned[] = {&c.upright, &c.quarter, &c.half, &c.threeQuarters};
    for (long orientation = 1; orientation <= 4; ++orientation) {
      SCOPED_TRACE(std::string(c.shape.name) + " orientation " + std::to_string(orientation));
      // A new recorder for each turn, so its data and tags belong to one window. It is gone after
      // this pass, so the window must be finished by then and the next pass must set another
      // before sending.
      Recorder recorder;
      const SDKChainRecord next = recorder.Record();
      turn_.SetNext(next);
      SendWindow(c.shape, c.upright, orientation);
      // Orientations count from 1 and the array from 0: orientation 2 picks the quarter turn.
      const Pixels& expected = *turned[orientation - 1];
      EXPECT_EQ(recorder.Data(), Pack(expected, static_cast<unsigned>(c.shape.samples * c.shape.bits)));
      EXPECT_EQ(recorder.Longs().at(kittest::kWidth), Width(expected));
      EXPECT_EQ(recorder.Longs().at(kittest::kLength), Length(expected));
      EXPECT_EQ(recorder.Longs().at(kittest::kSamples), c.shape.samples);
      EXPECT_EQ(recorder.Longs().at(kittest::kBits), c.shape.bits);
    }
  }
}

TEST_F(TurnElementTest, SidewaysTurnsExchangeTheResolutions) {
  const Shape gray{"gray8", 1, 8};
  const struct {
    long orientation;
    long x;
    // The resolutions expected after the turn. 300 across and 200 down become 200 across and 300
    // down when the picture lies on its side, and a half turn leaves them alone.
    long y;
  } cases[] = {{1, 300, 200}, {2, 200, 300}, {3, 300, 200}, {4, 200, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    Recorder recorder;
    const SDKChainRecord next = recorder.Record();
    turn_.SetNext(next);
    SendWindow(gray, kSmallUpright, c.orientation);
    EXPECT_EQ(recorder.Rationals().at(kittest::kXResolution), std::make_pair(c.x, 1L));
    EXPECT_EQ(recorder.Rationals().at(kittest::kYResolution), std::make_pair(c.y, 1L));
  }
}

TEST_F(TurnElementTest, AWindowGoesOnWholeAtItsEndAfterItsStart) {
  // Pieces of 2 bytes against rows of 3, so the second piece spans both rows.
  SendWindow({"gray8", 1, 8}, kSmallUpright, 2, 2);
  const std::vector<uint16_t> codes = recorder_.Codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), ZEF_DRV_NZONE);
  EXPECT_EQ(codes.back(), ZEF_DRV_EZONE);
  // The tags describe the turned window and come before its data; the
  // window's own orientation is not passed on.
  const std::vector<long> tags = recorder_.Tags();
  // The order is the one in which SendWindow set them, with the orientation left out. Passing it
  // on would make a later module turn the window a second time.
  EXPECT_EQ(tags, (std::vector<long>{277, 258, 259, 256, 257, 282, 283}));
  size_t lastTag = 0;
  // Starts past the end to mean that no data has been seen, so that only the first data message is
  // kept, while lastTag moves on with every tag.
  size_t firstData = codes.size();
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == ZEF_TAG_SET_LONG || codes[i] == ZEF_TAG_SET_RATIONAL) lastTag = i;
    if (codes[i] == ZEF_DRV_DATA && firstData == codes.size()) firstData = i;
  }
  EXPECT_LT(lastTag, firstData);
  // Six bytes sent in pieces of two leave as one piece.
  EXPECT_EQ(recorder_.Pieces(), (std::vector<long>{6}));
}

TEST_F(TurnElementTest, NothingGoesOnBeforeTheWindowEnds) {
  StartWindow({{kittest::kWidth, 3}, {kittest::kBits, 8}});
  Bytes bytes = {1, 2, 3};
  turn_.Send(ZEF_DRV_DATA, 3, bytes.data());
  // Even a full row of data is held back, and so are the attributes, because the size of the
  // turned window is not known until all its data has arrived.
  EXPECT_EQ(recorder_.Codes(), (std::vector<uint16_t>{ZEF_DRV_NZONE}));
}

TEST_F(TurnElementTest, ANewWindowSendsTheOneBeforeItFirst) {
  // Neither window is ended by its own end message: the second start has to send off the first
  // window, and the end of the page the second.
  for (uint8_t window = 1; window <= 2; ++window) {
    StartWindow({{kittest::kWidth, 1}, {kittest::kBits, 8}, {kittest::kOrientation, 3}});
    Bytes bytes = {window, static_cast<uint8_t>(window + 10)};
    turn_.Send(ZEF_DRV_DATA, 2, bytes.data());
  }
  turn_.Send(ZEF_DRV_EPAGE);
  // Each window is one pixel wide and two long, so the half turn swaps its two bytes: 1 11 leaves
  // as 11 1.
  EXPECT_EQ(recorder_.Data(), (Bytes{11, 1, 12, 2}));
  const std::vector<uint16_t> codes = recorder_.Codes();
  // The search starts at the second message, since the first is the start of the first window.
  const auto secondZone = std::find(codes.begin() + 1, codes.end(), ZEF_DRV_NZONE);
  ASSERT_NE(secondZone, codes.end());
  EXPECT_NE(std::find(codes.begin(), secondZone, ZEF_DRV_DATA), secondZone);
}

// A JPEG window is turned within JPEG's error and leaves as JPEG, or raw as
// "ZEFROT,1" asks: dark left half, bright right half, turned a quarter,
// become a dark top and a bright bottom.
TEST(TurnElementJpeg, AJpegWindowLeavesInTheCompressionAsked) {
  // The edge lies at x = 8, on the border between two 8 by 8 JPEG blocks. Each block is a single
  // tone, so the loss stays small.
  Bytes halves;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) halves.push_back(x < 8 ? 0 : 255);
  }
  const Bytes stream = kittest::MakeJpeg(halves, 16, 8, 1);
  const struct {
    const char* name;
    long compression;
  } cases[] = {{"ZEFROT", 6}, {"ZEFROT,1", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Module turn(c.name);
    Recorder recorder;
    const SDKChainRecord next = recorder.Record();
    turn.SetNext(next);
    LkModuleRecord level{};
    turn.Send(ZEF_DRV_NZONE, 0, &level);
    // The window states no width or length; the 8 and 16 checked below can only come from the
    // decoded stream.
    turn.SetLong(kittest::kCompression, 6);
    turn.SetLong(kittest::kOrientation, 2);
    // The stream is const and the message takes a plain pointer, so a copy is sent.
    Bytes bytes = stream;
    turn.Send(ZEF_DRV_DATA, static_cast<long>(bytes.size()), bytes.data());
    ASSERT_EQ(turn.Send(ZEF_DRV_EZONE), 0);
    EXPECT_EQ(recorder.Longs().at(kittest::kCompression), c.compression);
    EXPECT_EQ(recorder.Longs().at(kittest::kWidth), 8);
    EXPECT_EQ(recorder.Longs().at(kittest::kLength), 16);

    // What left the element is read back through a source that is asked for raw data, so both
    // compressions can be checked by the same pixels.
    kittest::Image image;
    image.Set(kittest::kCompression, c.compression).Set(kittest::kWidth, 8).Set(kittest::kBits, 8);
    ASSERT_EQ(image.Write(recorder.Data()), 0);
    Module source("FROMZEFM");
    ASSERT_EQ(source.Connect(image.Handle()), 0);
    source.SetLong(kittest::kCompression, 1);
    const Bytes pixels = kittest::ReadToEnd(source).bytes;
    ASSERT_EQ(pixels.size(), 128u);
    // Row 2, column 4 lies in the dark top and row 13 in the bright bottom, both away from the
    // edge at row 8. The margin of 40 steps is for the JPEG error.
    EXPECT_LT(pixels[2 * 8 + 4], 40);
    EXPECT_GT(pixels[13 * 8 + 4], 215);
  }
}

TEST_F(TurnElementTest, AWindowWithoutDataEndsWithItsTagsAlone) {
  StartWindow({{kittest::kWidth, 40}, {kittest::kLength, 30}, {kittest::kOrientation, 2}});
  EXPECT_EQ(turn_.Send(ZEF_DRV_EZONE), 0);
  EXPECT_TRUE(recorder_.Data().empty());
  // Without data there is nothing to turn, so the width stays 40 and is not exchanged with the
  // length of 30.
  EXPECT_EQ(recorder_.Longs().at(kittest::kWidth), 40);
  EXPECT_EQ(recorder_.Codes().back(), ZEF_DRV_EZONE);
}

TEST_F(TurnElementTest, AWindowThatCannotBeTurnedFailsItsEndButTheEndGoesOn) {
  StartWindow({{kittest::kWidth, 2}, {kittest::kBits, 8}, {kittest::kOrientation, 5}});
  Bytes bytes = {1, 2};
  // The answer is not checked here: the test expects the failure from the end of the window, where
  // the turning is done.
  turn_.Send(ZEF_DRV_DATA, 2, bytes.data());
  const long answer = turn_.Send(ZEF_DRV_EZONE);
  EXPECT_EQ(kittest::CodeOf(answer), -4501);
  EXPECT_EQ(static_cast<uint16_t>(answer & 0xFFFF), 6);  // ZEFROT's id
  // The end is passed on in spite of the failure, so that the next module, which has seen the
  // start, can close its window.
  EXPECT_EQ(recorder_.Codes().back(), ZEF_DRV_EZONE);
  EXPECT_TRUE(recorder_.Data().empty());
}

}  // namespace
