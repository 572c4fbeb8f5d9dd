// The compression filter with target 1 turns the scanner's JPEG windows into
// raw windows: the kit's attributes of the decoded image go out after the
// window's own, then the pixels in pieces of at most 8192 bytes, within
// JPEG's error of the scanned picture. Windows that are raw already pass
// untouched, and a window without data ends normally.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit_pipe_test_support.h"

namespace {

using namespace zeftest::kitpipe;
using zeftest::filtertest::FilterList;
using zeftest::filtertest::GroupRun;

// Builds the same text as the test support gives for a tag message, so that expected and real
// output compare as strings.
std::string Long(long tag, long value) { return "tag " + std::to_string(tag) + "=" + std::to_string(value); }

// What the kit's source answers for a raw window of that picture.
Lines RawAttributeLines(const Picture& picture, long photometric) {
  // The order is part of the expectation, since whole lists of lines are compared. Compression is
  // 1 here, whatever the window itself announced.
  return {Long(277, picture.samples),
          "tag 258=8",
          Long(262, photometric),
          "tag 284=1",
          "tag 259=1",
          Long(256, picture.width),
          Long(257, picture.length),
          "rat 282=300/1",
          "rat 283=300/1"};
}

struct JpegCase {
  const char* name;
  Picture picture;
  long photometric;
  Lines pieces;  // the data messages that leave the filter
};

class JpegToRaw : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegToRaw, LeavesAsRawPixelsWithTheDecodedAttributes) {
  const JpegCase& c = GetParam();
  // The window's own attributes still say compression 6 and leave first. The decoded ones follow,
  // so a reader that takes the last value of a tag sees raw data.
  const Lines start = Lines{"start 1"} + AttributeLines(c.picture, 6, c.photometric);
  Input input;
  // The JPEG comes in messages of 700 bytes, which have nothing to do with the sizes of the pixel
  // pieces that leave.
  input.Add(start).Data(Jpeg(c.picture), 700).Add({"done", "next page", "scan done"});
  // The lock is declared before the run, so it outlives the filter that is given it, and it can
  // still be asked about its holds afterwards.
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CCompressionFilter>(lock, 1)));

  const Output out = RunGroup(run, input);

  EXPECT_EQ(out.lines,
            (start + RawAttributeLines(c.picture, c.photometric) + c.pieces + Lines{"done", "next page", "scan done"}));
  // The sizes have to agree before the pixels are compared one with another, so a mismatch ends
  // the test here.
  ASSERT_EQ(out.data.size(), c.picture.pixels.size());
  EXPECT_LE(LargestDifference(out.data, c.picture.pixels), 12) << "within JPEG's error";
  EXPECT_TRUE(lock.TakenInTurns());
  EXPECT_EQ(lock.Holds(), 1u) << "the window's kit work held the lock once";
}

// The pieces follow from width times length times samples. 40 x 24 x 1 is 960, a single piece; 64
// x 48 x 3 is 9216, so 8192 and 1024; 64 x 64 x 3 is 12288, so 8192 and 4096. A colour row here
// has 192 bytes, so the cut at 8192 falls inside a row.
INSTANTIATE_TEST_SUITE_P(
    Windows, JpegToRaw,
    ::testing::Values(JpegCase{"Gray", Slopes(40, 24, 1), 1, {"data 960"}},
                      JpegCase{"Colour", Slopes(64, 48, 3), 2, {"data 8192", "data 1024"}},
                      JpegCase{"ColourOfWholePieces", Slopes(64, 64, 3), 2, {"data 8192", "data 4096"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The two windows differ in size and in samples per pixel, so anything kept from the first would
// spoil the second. Their pixels take 16 x 8 = 128 and 8 x 16 x 3 = 384 bytes.
TEST(JpegToRaw, EveryWindowOfARunIsDecodedOnItsOwn) {
  const Picture first = Slopes(16, 8, 1);
  const Picture second = Slopes(8, 16, 3);
  Input input;
  input.Add(Lines{"start 1"} + AttributeLines(first, 6, 1)).Data(Jpeg(first)).Add({"done", "next page"});
  input.Add(Lines{"start 2"} + AttributeLines(second, 6, 2)).Data(Jpeg(second)).Add({"done", "scan done"});
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CCompressionFilter>(lock, 1)));

  const Output out = RunGroup(run, input);

  const Lines expected = Lines{"start 1"} + AttributeLines(first, 6, 1) + RawAttributeLines(first, 1) +
                         Lines{"data 128", "done", "next page", "start 2"} + AttributeLines(second, 6, 2) +
                         RawAttributeLines(second, 2) + Lines{"data 384", "done", "scan done"};
  EXPECT_EQ(out.lines, expected);
  Bytes both = first.pixels;
  both.insert(both.end(), second.pixels.begin(), second.pixels.end());
  ASSERT_EQ(out.data.size(), both.size());
  EXPECT_LE(LargestDifference(out.data, both), 12);
  // One hold for each window: the lock is given back between them and not kept for the whole run.
  EXPECT_EQ(lock.Holds(), 2u);
  EXPECT_TRUE(lock.TakenInTurns());
}

TEST(JpegToRaw, AWindowWithoutDataEndsNormallyAndTheNextIsDecoded) {
  // The picture has a size but no pixels: its attributes are announced and no data message
  // follows.
  const Picture empty{40, 24, 1, {}};
  const Picture next = Slopes(16, 8, 1);
  const Lines first = Lines{"start 1"} + AttributeLines(empty, 6, 1) + Lines{"done", "next page"};
  Input input;
  input.Add(first).Add(Lines{"start 2"} + AttributeLines(next, 6, 1)).Data(Jpeg(next)).Add({"done", "scan done"});
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CCompressionFilter>(lock, 1)));

  const Output out = RunGroup(run, input);

  // The empty window leaves just as it came. It gets no decoded attributes, because nothing was
  // decoded that could supply them.
  EXPECT_EQ(out.lines, (first + Lines{"start 2"} + AttributeLines(next, 6, 1) + RawAttributeLines(next, 1) +
                        Lines{"data 128", "done", "scan done"}));
  EXPECT_EQ(lock.Holds(), 1u) << "only the window with data was inside the kit";
  EXPECT_TRUE(lock.TakenInTurns());
  EXPECT_EQ(run.group.GetError(), 0);
}

TEST(JpegToRaw, ASideThatEndsInsideAWindowDropsItAndTheNextIsDecoded) {
  const Picture picture = Slopes(16, 8, 1);
  const Bytes jpeg = Jpeg(picture);
  const Lines cut = Lines{"start 1"} + AttributeLines(picture, 6, 1);
  const Lines next = Lines{"next page", "start 2"} + AttributeLines(picture, 6, 1);
  Input input;
  // Only the first 200 bytes of the JPEG are sent, and the error takes the place of the window's
  // end. The JPEG has to be at least that long for the range to be valid.
  input.Add(cut).Data(Bytes(jpeg.begin(), jpeg.begin() + 200)).Add({"error -4464"});
  input.Add(next).Data(jpeg).Add({"done", "scan done"});
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CCompressionFilter>(lock, 1)));

  // The steps of the run are written out here because the lock has to be watched while the thread
  // is still working.
  run.group.StartThread();
  input.PutInto(run.input);
  // A second hold can come only once the cut window has let go of the lock; if it kept it, the
  // next window would never get in.
  ASSERT_TRUE(lock.AwaitHolds(2)) << "the cut window gives the lock back for the next";
  // The thread has to be finished before the output is taken, or the list could still be
  // incomplete.
  ASSERT_EQ(run.group.WaitThread(), 0);
  const Output out = TakeOutput(*run.group.TailQueue());

  // The cut window leaves its attributes and the error, but neither decoded attributes nor data.
  EXPECT_EQ(out.lines, (cut + Lines{"error -4464"} + next + RawAttributeLines(picture, 1) +
                        Lines{"data 128", "done", "scan done"}));
  EXPECT_TRUE(lock.TakenInTurns());
}

// A window the compression filter has nothing to do for: every message
// passes as it came, and the kit is not touched.
struct PassCase {
  const char* name;
  long target;
  long compression;
};

class PassesUntouched : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassesUntouched, WhenItsCompressionIsTheTarget) {
  const PassCase& c = GetParam();
  const Picture picture = Slopes(20, 10, 3);
  const Bytes data = c.compression == 6 ? Jpeg(picture) : picture.pixels;
  // The rewrite tag is sent along as well; it has to pass like any other message and must not make
  // the filter take up the window.
  const Lines start = Lines{"start 1", "tag 30787=1"} + AttributeLines(picture, c.compression, 2);
  Input input;
  input.Add(start).Data(data, 256).Add({"done", "scan done"});
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CCompressionFilter>(lock, c.target)));

  const Output out = RunGroup(run, input);

  Lines pieces;
  // The data messages keep the split of the input. The raw picture has 20 x 10 x 3 = 600 bytes, so
  // they are 256, 256 and 88.
  for (size_t done = 0; done < data.size(); done += 256) {
    pieces.push_back("data " + std::to_string(std::min<size_t>(256, data.size() - done)));
  }
  EXPECT_EQ(out.lines, (start + pieces + Lines{"done", "scan done"}));
  EXPECT_EQ(out.data, data);
  EXPECT_TRUE(lock.Events().empty()) << "a window that passes takes no lock";
}

INSTANTIATE_TEST_SUITE_P(Windows, PassesUntouched,
                         ::testing::Values(PassCase{"RawToRaw", 1, 1}, PassCase{"JpegToJpeg", 6, 6}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Unlike the compression filter, this one takes a raw window through the kit too. Three data
// messages go in and one of 600 comes out, with the kit's attributes before it, so the window was
// gathered and read back. Nothing is encoded on the way, so the bytes have to be equal and not
// just close.
TEST(KitPipeFilter, ARawWindowGoesThroughTheKitWithItsBytesUnchanged) {
  const Picture picture = Slopes(20, 10, 3);
  const Lines start = Lines{"start 1"} + AttributeLines(picture, 1, 2);
  Input input;
  input.Add(start).Data(picture.pixels, 256).Add({"done", "scan done"});
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CZefmFilter>(lock)));

  const Output out = RunGroup(run, input);

  EXPECT_EQ(out.lines, (start + RawAttributeLines(picture, 2) + Lines{"data 600", "done", "scan done"}));
  EXPECT_EQ(out.data, picture.pixels);
  EXPECT_EQ(lock.Holds(), 1u);
}

}  // namespace
