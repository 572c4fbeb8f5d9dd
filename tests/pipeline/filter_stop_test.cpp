// Ending filter threads that wait: a stop of the group's input wakes every
// filter of the chain, and a join that waits past its bound stops the
// filter's queues itself and gives up on a thread that still runs after
// that. The clock is virtual: no bound can pass unless the test moves it.
#include <gtest/gtest.h>

#include "filter_test_support.h"
#include "include/newfilt.h"
#include "win32/clock.h"
#include "win32/sync.h"

namespace {

using namespace zeftest::filtertest;

std::vector<std::unique_ptr<CFilter>> Plain(int members) {
  std::vector<std::unique_ptr<CFilter>> filters;
  for (int i = 0; i < members; ++i) filters.push_back(std::make_unique<CFilter>());
  return filters;
}

TEST(FilterStop, AStopOfTheGroupsInputWakesEveryFilterAndTheHostGetsOneError) {
  zefwin::ScopedVirtualClock clock(0);
  for (int members = 1; members <= 3; ++members) {
    GroupRun run(Plain(members));
    run.group.StartThread();
    PutLines(run.input, {"start 1", "data a"});
    run.input.Stop();
    EXPECT_EQ(run.Finish(), (Lines{"start 1", "data a", "error -4526"})) << members << " members";
    EXPECT_EQ(run.group.GetError(), SDK_ERR_CANCELLED);
  }
}

TEST(FilterStop, AJoinPastItsBoundStopsTheQueuesOfAWaitingFilterAndTheNextRunFindsThemOpen) {
  zefwin::ScopedVirtualClock clock(0);
  GroupRun run(Plain(2));
  run.group.StartThread();
  PutLines(run.input, {"start 1", "data a"});  // a run that never ends

  long joined = 1;
  auto join = [&]() -> DWORD {
    joined = run.group.WaitThread();
    return 0;
  };
  HANDLE joiner = zeftest::RunThread(join);
  zefwin::AwaitVirtualWaiters(3);  // both filters wait for input, the join for the first filter
  zefwin::AdvanceVirtualClock(CFILTER_JOIN_MS - 1);
  zefwin::AwaitVirtualWaiters(3);
  EXPECT_EQ(WaitForSingleObject(joiner, 0), WAIT_TIMEOUT) << "still within the bound";
  zefwin::AdvanceVirtualClock(1);
  zeftest::JoinThreads({joiner});
  EXPECT_EQ(joined, 0);
  EXPECT_EQ(TakeLines(*run.group.TailQueue()), (Lines{"start 1", "data a", "error -4526"}));
  EXPECT_TRUE(run.input.IsStopped());

  run.group.DeleteAll();
  run.group.AddFilter(std::make_unique<CFilter>());
  run.group.StartThread();
  EXPECT_FALSE(run.input.IsStopped());
  EXPECT_EQ(run.Run({"start 1", "done", "scan done"}), (Lines{"start 1", "done", "scan done"}));
}

TEST(FilterStop, AThreadThatOutlivesBothBoundsIsKeptUntilItEnds) {
  zefwin::ScopedVirtualClock clock(0);
  SDKHandleC entered(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  SDKHandleC release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // A handler busy with something that no stop ends.
  auto held = [&](HookFilter& filter, std::unique_ptr<SDKMsgDataBaseC> msg) {
    SetEvent(entered.Get());
    WaitForSingleObject(release.Get(), INFINITE);
    filter.Forward(std::move(msg));
    return CFILTER_GO_ON;
  };
  GroupRun run(FilterList(std::make_unique<HookFilter>(held)));
  run.group.StartThread();
  PutLines(run.input, {"start 1", "data a"});
  ASSERT_EQ(WaitForSingleObject(entered.Get(), INFINITE), WAIT_OBJECT_0);

  long joined = 1;
  auto join = [&]() -> DWORD {
    joined = run.group.WaitThread();
    return 0;
  };
  HANDLE joiner = zeftest::RunThread(join);
  zefwin::AwaitVirtualWaiters(1);
  zefwin::AdvanceVirtualClock(CFILTER_JOIN_MS);
  zefwin::AwaitVirtualWaiters(1);  // the second wait, after the stop
  EXPECT_EQ(WaitForSingleObject(joiner, 0), WAIT_TIMEOUT);
  zefwin::AdvanceVirtualClock(CFILTER_JOIN_MS);
  zeftest::JoinThreads({joiner});
  EXPECT_EQ(joined, SDK_ERR_QUEUE_TIMEOUT);
  EXPECT_TRUE(run.input.IsStopped());

  zefwin::SetVirtualClockAutoAdvance(true);  // the bounds pass at once
  EXPECT_EQ(zeftest::RaisedCode([&] { run.group.DeleteAll(); }), SDK_ERR_QUEUE_TIMEOUT);
  EXPECT_EQ(run.group.Count(), 1) << "a member whose thread runs is not deleted";
  zefwin::SetVirtualClockAutoAdvance(false);

  SetEvent(release.Get());
  EXPECT_EQ(run.Finish(), (Lines{"start 1", "data a", "error -4526"}));
  run.group.DeleteAll();
  EXPECT_EQ(run.group.Count(), 0);
}

}  // namespace
