// The kit image-pipe filters of one driver share its lock: a filter holds
// it from a window's first data to the window's end, so a filter whose
// window meets the lock held waits there, and two filters in one group take
// it in turns, window by window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit_pipe_test_support.h"

namespace {

using namespace zeftest::kitpipe;
using zeftest::filtertest::FilterList;
using zeftest::filtertest::GroupRun;

TEST(KitPipeLock, AWindowsKitWorkWaitsWhileAnotherHoldsTheLock) {
  const Picture picture = Slopes(16, 8, 1);
  const Lines start = Lines{"start 1"} + AttributeLines(picture, 6, 1);
  Input input;
  input.Add(start).Data(Jpeg(picture), 100).Add({"done", "scan done"});
  RecordingLock lock;
  GroupRun run(FilterList(std::make_unique<CCompressionFilter>(lock, 1)));

  lock.Lock();  // another filter's window is inside the kit
  run.group.StartThread();
  input.PutInto(run.input);
  ASSERT_TRUE(lock.AwaitAsked(2)) << "the filter asks for the lock at the window's first data";
  EXPECT_EQ(TakeOutput(*run.group.TailQueue()).lines, start) << "nothing of the window's kit work yet";
  lock.Unlock();
  ASSERT_EQ(run.group.WaitThread(), 0);

  const Output rest = TakeOutput(*run.group.TailQueue());
  EXPECT_EQ(rest.data.size(), picture.pixels.size());
  EXPECT_EQ(rest.lines.back(), "scan done");
  EXPECT_TRUE(lock.TakenInTurns());
}

TEST(KitPipeLock, TwoFiltersInOneGroupTakeItInTurns) {
  const Picture picture = Slopes(24, 16, 3);
  Input input;
  const int windows = 6;
  for (int w = 1; w <= windows; ++w) {
    input.Add(Lines{"start " + std::to_string(w), "tag 274=2"} + AttributeLines(picture, 6, 2));
    input.Data(Jpeg(picture), 300).Add({"done", "next page"});
  }
  input.Add({"scan done"});
  RecordingLock lock;
  GroupRun run(
      FilterList(std::make_unique<CCompressionFilter>(lock, 1), std::make_unique<CPipeSpecFilter>(lock, "ZEFROT")));

  const Output out = RunGroup(run, input);

  EXPECT_EQ(lock.Holds(), 2u * windows) << "each filter held it once a window";
  EXPECT_TRUE(lock.TakenInTurns());
  const Picture turned = Turned(picture, 1);
  ASSERT_EQ(out.data.size(), turned.pixels.size() * windows) << "decoded by the first, turned by the second";
  Bytes expected;
  for (int w = 0; w < windows; ++w) expected.insert(expected.end(), turned.pixels.begin(), turned.pixels.end());
  EXPECT_LE(LargestDifference(out.data, expected), 12);
  EXPECT_EQ(out.LastLong(256), 16);
  EXPECT_EQ(out.LastLong(259), 1);
}

}  // namespace
