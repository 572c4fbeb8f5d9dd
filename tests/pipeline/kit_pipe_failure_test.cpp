// A kit call that fails inside a window ends the run downstream with one
// Error of the kit's code, in place of the window's data and everything
// after it; the group's error word tells it, and the lock is given back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "kit_pipe_test_support.h"

namespace {

using namespace zeftest::kitpipe;
using zeftest::filtertest::FilterList;
using zeftest::filtertest::GroupRun;

struct FailureCase {
  const char* name;
  const char* pipeSpec;  // the turning filter's; none: the compression filter with target 1
  Lines orientation;     // the window's Orientation, which a turning filter keeps
  Lines tags;            // the window's other tags, which go on
  Bytes data;
  long code;
};

const Picture kGray = Slopes(16, 8, 1);

class KitPipeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(KitPipeFailure, EndsTheRunWithTheKitsCode) {
  const FailureCase& c = GetParam();
  const Lines start = Lines{"start 1"} + c.tags;
  Input input;
  input.Add(Lines{"start 1"} + c.orientation + c.tags)
      .Data(c.data)
      .Add({"done", "next page", "start 2"})
      .Data(kGray.pixels);
  input.Add({"done", "scan done"});
  RecordingLock lock;
  std::unique_ptr<CFilter> filter;
  if (c.pipeSpec) {
    filter = std::make_unique<CPipeSpecFilter>(lock, c.pipeSpec);
  } else {
    filter = std::make_unique<CCompressionFilter>(lock, 1);
  }
  GroupRun run(FilterList(std::move(filter)));

  const Output out = RunGroup(run, input);

  EXPECT_EQ(out.lines, (start + Lines{"error " + std::to_string(c.code)})) << "one final message, nothing after it";
  EXPECT_EQ(run.group.GetError(), c.code);
  EXPECT_TRUE(lock.TakenInTurns()) << "the lock is given back";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, KitPipeFailure,
    ::testing::Values(
        FailureCase{"DataThatIsNoJpeg", nullptr, {}, AttributeLines(kGray, 6, 1), Bytes(500, 0x55), -4501},
        FailureCase{
            "OrientationOutOfRange", "ZEFROT,1", {"tag 274=5"}, AttributeLines(kGray, 1, 1), kGray.pixels, -4501},
        FailureCase{
            "CompressionTheKitCannotMake", "ZEFROT,4", {"tag 274=2"}, AttributeLines(kGray, 1, 1), kGray.pixels, -4501},
        FailureCase{"RawWindowWithoutWidth",
                    "ZEFROT,1",
                    {"tag 274=2"},
                    {"tag 277=1", "tag 258=8", "tag 259=1"},
                    kGray.pixels,
                    -4501}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A filter that fails inside a window gives the lock back before it drains
// its input: the filter before it in the group still needs the lock for the
// windows it has not yet sent on.
TEST(KitPipeFailure, LeavesTheLockToTheFilterBeforeIt) {
  const Picture picture = Slopes(16, 8, 1);
  Input input;
  for (int w = 1; w <= 3; ++w) {
    input.Add(Lines{"start " + std::to_string(w), "tag 274=5"} + AttributeLines(picture, 6, 1));
    input.Data(Jpeg(picture)).Add({"done", "next page"});
  }
  input.Add({"scan done"});
  RecordingLock lock;
  GroupRun run(
      FilterList(std::make_unique<CCompressionFilter>(lock, 1), std::make_unique<CPipeSpecFilter>(lock, "ZEFROT,1")));

  run.group.StartThread();
  input.PutInto(run.input);
  // Before any join, which would stop the queues and so free a filter stuck
  // on the lock.
  EXPECT_TRUE(lock.AwaitHolds(4)) << "the first filter's three windows and the second's failed one";
  ASSERT_EQ(run.group.WaitThread(), 0);

  EXPECT_EQ(TakeOutput(*run.group.TailQueue()).lines.back(), "error -4501");
  EXPECT_EQ(run.group.GetError(), -4501);
  EXPECT_EQ(lock.Holds(), 4u);
  EXPECT_TRUE(lock.TakenInTurns());
}

}  // namespace
