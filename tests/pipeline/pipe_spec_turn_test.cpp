// A pipe specification's filter: "ZEFROT" turns each window by the
// Orientation it carries and sends it on upright, with width and length
// exchanged on a quarter turn; "ZEFROT,n" delivers Compression n. The
// Orientation tag goes no further, and a specification that names anything
// else is refused.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "kit_pipe_test_support.h"
#include "tests/framework/test_tags.h"

namespace {

using namespace zeftest::kitpipe;
using zeftest::filtertest::FilterList;
using zeftest::filtertest::GroupRun;

// Three pixels wide and two long, every pixel different.
const Picture kSmall{3, 2, 1, {1, 2, 3, 4, 5, 6}};

// One row of the turn table: the filter's specification, the Orientation line put into the window,
// and the picture that must come out. The input picture is kSmall in each row.
struct TurnCase {
  const char* name;
  const char* spec;
  Lines orientation;  // the window's Orientation tag, if any
  Picture expected;
};

// The fixture keeps no state; it only carries the row to the test body.
class PipeSpecTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(PipeSpecTurn, TurnsARawWindowByItsOrientation) {
  const TurnCase& c = GetParam();
  Input input;
  // An empty orientation adds no line, so the same expression builds the window with and without
  // the tag. The tags come before the data because the turn has to be known by then.
  input.Add(Lines{"start 1"} + c.orientation + AttributeLines(kSmall, 1, 1)).Data(kSmall.pixels);
  input.Add({"done", "scan done"});
  // The lock is declared before the run, so it outlives the filter that was given a reference to
  // it.
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CPipeSpecFilter>(lock, c.spec)));

  const Output out = RunGroup(run, input);

  // The rows 1 2 3 and 4 5 6 turned by a quarter read 4 1, 5 2, 6 3, so width 3 and length 2
  // become 2 and 3.
  EXPECT_EQ(out.data, c.expected.pixels);
  EXPECT_EQ(out.LastLong(256), c.expected.width);
  EXPECT_EQ(out.LastLong(257), c.expected.length);
  EXPECT_EQ(out.LastLong(259), 1);
  // The expected -1 stands for a tag that never came out.
  EXPECT_EQ(out.LastLong(274), -1) << "the window leaves upright without an Orientation tag";
  EXPECT_EQ(out.lines.back(), "scan done");
  EXPECT_TRUE(lock.TakenInTurns());
}

// Orientation 2 is a quarter turn clockwise, 3 a half turn and 4 three quarters; 1 and a missing
// tag leave the pixels as they are. Without a number the specification keeps the window's own
// compression, which is 1 here.
INSTANTIATE_TEST_SUITE_P(
    Orientations, PipeSpecTurn,
    ::testing::Values(TurnCase{"NoOrientation", "ZEFROT,1", {}, kSmall},
                      TurnCase{"Upright", "ZEFROT,1", {"tag 274=1"}, kSmall},
                      TurnCase{"QuarterTurn", "ZEFROT,1", {"tag 274=2"}, Picture{2, 3, 1, {4, 1, 5, 2, 6, 3}}},
                      TurnCase{"HalfTurn", "ZEFROT,1", {"tag 274=3"}, Picture{3, 2, 1, {6, 5, 4, 3, 2, 1}}},
                      TurnCase{"ThreeQuarters", "ZEFROT,1", {"tag 274=4"}, Picture{2, 3, 1, {3, 6, 2, 5, 1, 4}}},
                      TurnCase{"KeepsRawCompression", "ZEFROT", {"tag 274=2"}, Picture{2, 3, 1, {4, 1, 5, 2, 6, 3}}},
                      TurnCase{"NameInAnyCase", "zefrot,1", {"tag 274=3"}, Picture{3, 2, 1, {6, 5, 4, 3, 2, 1}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The filter has to decode before it can turn, so this window checks both steps at once: JPEG data
// goes in, and raw pixels with width and length exchanged come out.
TEST(PipeSpecTurn, AJpegWindowLeavesRawAndTurned) {
  const Picture picture = Slopes(40, 24, 3);
  Input input;
  input.Add(Lines{"start 1", "tag 274=2"} + AttributeLines(picture, 6, 2)).Data(Jpeg(picture));
  input.Add({"done", "scan done"});
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CPipeSpecFilter>(lock, "ZEFROT,1")));

  const Output out = RunGroup(run, input);

  // One quarter turn of the source picture matches the tag 274=2 sent above.
  const Picture expected = Turned(picture, 1);
  EXPECT_EQ(out.LastLong(256), 24);
  EXPECT_EQ(out.LastLong(257), 40);
  EXPECT_EQ(out.LastLong(259), 1);
  // The sizes must agree before the buffers are compared byte by byte, so a mismatch ends the test
  // here.
  ASSERT_EQ(out.data.size(), expected.pixels.size());
  // JPEG is lossy, so a sample may differ from the source by up to 12 steps.
  EXPECT_LE(LargestDifference(out.data, expected.pixels), 12);
}

// The first window's quarter turn must not carry over: its six bytes come out turned, and the six
// of the second window, which has no Orientation, come out in their input order.
TEST(PipeSpecTurn, EachWindowTurnsByItsOwnOrientation) {
  Input input;
  input.Add(Lines{"start 1", "tag 274=2"} + AttributeLines(kSmall, 1, 1)).Data(kSmall.pixels);
  input.Add({"done", "next page", "start 2"}).Add(AttributeLines(kSmall, 1, 1)).Data(kSmall.pixels);
  input.Add({"done", "scan done"});
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CPipeSpecFilter>(lock, "ZEFROT,1")));

  const Output out = RunGroup(run, input);

  EXPECT_EQ(out.data, (Bytes{4, 1, 5, 2, 6, 3, 1, 2, 3, 4, 5, 6})) << "the second window carries no Orientation";
  // Two windows make two holds of the lock, one for each.
  EXPECT_EQ(lock.Holds(), 2u);
}

// A specification text and the code its constructor must raise; 0 means that it raises nothing.
struct SpecCase {
  const char* spec;
  long raised;
};

class PipeSpecText : public ::testing::TestWithParam<SpecCase> {};

TEST_P(PipeSpecText, NamesOneTurningElement) {
  CLockManager lock;
  // The filter is built inside the lambda, so a refusal shows at construction, before a message is
  // handled.
  EXPECT_EQ(zeftest::RaisedCode([&] { CPipeSpecFilter filter(lock, GetParam().spec); }), GetParam().raised)
      << (GetParam().spec ? GetParam().spec : "(null)");
}

// The number runs from 1 to 65535, so 0, 65536 and -1 are refused. So are a comma without a
// number, a second number and a second element after the bar.
INSTANTIATE_TEST_SUITE_P(Texts, PipeSpecText,
                         ::testing::Values(SpecCase{"ZEFROT", 0}, SpecCase{"ZEFROT,1", 0}, SpecCase{"Zefrot,6", 0},
                                           SpecCase{"ZEFROT,65535", 0}, SpecCase{nullptr, -4501}, SpecCase{"", -4501},
                                           SpecCase{"ZEFRO", -4501}, SpecCase{"ZEFROTX", -4501},
                                           SpecCase{"ZEFROT,", -4501}, SpecCase{"ZEFROT,0", -4501},
                                           SpecCase{"ZEFROT,65536", -4501}, SpecCase{"ZEFROT,-1", -4501},
                                           SpecCase{"ZEFROT,1,2", -4501}, SpecCase{"ZEFROT,1|ZEFIP", -4501},
                                           SpecCase{"ZEFIP", -4501}, SpecCase{"FROMZEFM", -4501},
                                           SpecCase{"fake pipe", -4501}),
                         [](const auto& testCase) {
                           // The index keeps the names distinct: null and the empty text both add
                           // no characters and become Text4_ and Text5_.
                           std::string name = "Text" + std::to_string(testCase.index) + "_";
                           // GoogleTest wants names of letters, digits and underscores, so
                           // "ZEFROT,-1" becomes Text11_ZEFROT__1. The cast matters because
                           // isalnum is undefined for negative char values.
                           for (const char* c = testCase.param.spec; c && *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
