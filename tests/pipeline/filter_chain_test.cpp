// A filter group: how its members are wired between the group's queues,
// messages passing a chain of filter threads in order, what deleting a
// group deletes, a second start, empty groups, and the main filter.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <new>
#include <vector>

#include "filter_test_support.h"
#include "include/newfilt.h"
#include "win32/thread.h"
#include "winui/msgbox.h"

namespace {

using namespace zeftest::filtertest;

// Checks how a group wires its filters into a chain of queues and how messages, threads and
// failures pass along it. Each added filter reads the queue that was the tail and writes to a new
// one, which becomes the tail. A group is given its input and its filters, then started, fed and
// joined before the output is read. The later tests place the driver's image stage in the chain
// through CMainFilter, whose stage finds its queues by asking for the tail before and after
// joining.
TEST(FilterGroup, EachMemberReadsTheQueueBeforeItAndTheHostReadsTheLastLinkQueue) {
  for (int members = 0; members <= 3; ++members) {
    OpenQueue input;
    CFilterGrouper group;
    group.SetInputQueue(&input);
    std::vector<SDKQueueC*> tails{group.TailQueue()};
    std::vector<HookFilter*> filters;
    for (int i = 0; i < members; ++i) {
      auto filter = std::make_unique<HookFilter>();
      filters.push_back(filter.get());
      group.AddFilter(std::move(filter));
      tails.push_back(group.TailQueue());
    }
    EXPECT_EQ(tails[0], &input) << "an empty group's tail is its input";
    EXPECT_EQ(group.Count(), members);
    for (int i = 0; i < members; ++i) {
      EXPECT_EQ(filters[i]->Input(), tails[i]) << members << " members, member " << i;
      EXPECT_EQ(filters[i]->Output(), tails[i + 1]) << members << " members, member " << i;
      EXPECT_NE(tails[i + 1], tails[i]);
    }
  }
}

TEST(FilterGroup, AGroupOutputTakesWhatTheLastMemberWritesWhenItWasSetBeforeOrAfterTheMembers) {
  const Lines run = {"start 1", "tag 256=8", "data abcdefgh", "done", "scan done"};
  for (int members = 1; members <= 3; ++members) {
    // The output may be named before or after the members are added. Either way the last member
    // must write to it, so adding a member or setting the output has to rewire the end of the
    // chain.
    for (bool outputFirst : {true, false}) {
      OpenQueue input, output;
      CFilterManager group;
      group.SetInputQueue(&input);
      if (outputFirst) group.SetOutputQueue(&output);
      std::vector<HookFilter*> filters;
      for (int i = 0; i < members; ++i) {
        auto filter = std::make_unique<HookFilter>();
        // The group takes over the filter, so a plain pointer is kept for the checks. It is good
        // for as long as the group keeps its members.
        filters.push_back(filter.get());
        group.AddFilter(std::move(filter));
      }
      if (!outputFirst) group.SetOutputQueue(&output);
      EXPECT_EQ(filters.back()->Output(), &output);
      group.StartThread();
      PutLines(input, run);
      // Joining comes before the output is read, so all messages have arrived by then.
      ASSERT_EQ(group.WaitThread(), 0);
      EXPECT_EQ(TakeLines(output), run) << members << " members, output set " << (outputFirst ? "first" : "last");
      // With an output set, nothing may be left in the queue that the group calls its tail.
      EXPECT_TRUE(group.TailQueue()->IsEmpty());
    }
  }
}

TEST(FilterGroup, EveryMessageTypePassesAChainOfFilterThreadsInOrder) {
  // The error -4464 in the middle is a side that ended early and does not stop the filters. The
  // run goes on to scan done, which is what ends each thread.
  const Lines run = {"start 1",        "tag 277=1",     "tag 258=8",     "rat 282=300/1", "ascii 305=scanner",
                     "data page one",  "bardata",       "endorser start", "data x",       "endorser ready",
                     "type 42",        "done",          "next page",     "start 2",       "error -4464",
                     "next page",      "start 3",       "data page three", "done",        "scan done"};
  for (int members = 1; members <= 3; ++members) {
    std::vector<std::unique_ptr<CFilter>> filters;
    for (int i = 0; i < members; ++i) filters.push_back(std::make_unique<CFilter>());
    GroupRun group(std::move(filters));
    EXPECT_EQ(group.Run(run), run) << members << " members";
  }
}

TEST(FilterGroup, DeletingTheMembersDeletesTheMessagesLeftInTheirLinkQueues) {
  struct CountedMsg final : SDKMsgC {
    explicit CountedMsg(std::atomic<int>& deleted) : deleted_(deleted) {}
    ~CountedMsg() override { ++deleted_; }
    long GetType() const override { return SDK_MSG_WINDOW_DONE; }
    SDKMsgC* Clone() const override { return nullptr; }
    std::atomic<int>& deleted_;
  };
  struct CountedFilter final : CFilter {
    explicit CountedFilter(std::atomic<int>& deleted) : deleted_(deleted) {}
    ~CountedFilter() override { ++deleted_; }
    std::atomic<int>& deleted_;
  };
  // Declared before the queue and the group, so the counters outlive objects whose destructors
  // write to them.
  std::atomic<int> messages{0}, filters{0};
  OpenQueue input;
  CFilterManager group;
  group.SetInputQueue(&input);
  for (int i = 0; i < 3; ++i) {
    group.AddFilter(std::make_unique<CountedFilter>(filters));
    // The tail moves on with each member, so the three link queues get 1, 2 and 3 messages, 6 in
    // all. No thread is started, so they stay where they were put.
    for (int k = 0; k <= i; ++k) group.TailQueue()->Put(new CountedMsg(messages));
  }
  // Goes into the caller's own queue. It must survive DeleteAll, which is why the count below is 6
  // and not 7.
  input.Put(new CountedMsg(messages));
  group.DeleteAll();
  EXPECT_EQ(messages, 6) << "what the link queues held";
  EXPECT_EQ(filters, 3);
  EXPECT_EQ(group.Count(), 0);
  // With the members gone the tail falls back to the input, as in a group that never had any.
  EXPECT_EQ(group.TailQueue(), &input);
  EXPECT_FALSE(input.IsEmpty()) << "the group's input is not the group's";
}

TEST(FilterGroup, ASecondStartOfARunningFilterIsToldInABoxAndStartsNoSecondThread) {
  struct CountingFilter final : CFilter {
    // Runs on the filter's thread while the test's thread goes on, hence the atomic counter.
    void Run() override {
      ++runs;
      CFilter::Run();
    }
    std::atomic<int> runs{0};
  };
  // Throws away boxes recorded by earlier tests, so the count below covers this test alone.
  zefwin::TakeMessageBoxCalls();
  OpenQueue input, output;
  CountingFilter filter;
  filter.SetInputQueue(&input);
  filter.SetOutputQueue(&output);
  filter.StartThread();
  // The first thread is still waiting for input here, because nothing has been put into the queue
  // yet. The second start therefore always meets a running filter.
  filter.StartThread();
  std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, "Filter thread already started");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].type, MB_OK);
  PutLines(input, {"data a", "scan done"});
  ASSERT_EQ(filter.WaitThread(), 0);
  // One run shows that the refused start neither began a thread nor queued a run for later.
  EXPECT_EQ(filter.runs, 1);
  EXPECT_EQ(TakeLines(output), (Lines{"data a", "scan done"}));
  // Once joined it may run again.
  filter.StartThread();
  PutLines(input, {"scan done"});
  ASSERT_EQ(filter.WaitThread(), 0);
  EXPECT_EQ(filter.runs, 2);
  EXPECT_TRUE(zefwin::TakeMessageBoxCalls().empty());
}

// Without members a CFilterGrouper acts as a filter itself and copies its input to its output. A
// CFilterManager starts nothing, so its wait returns 0 at once and the messages stay in the input.
TEST(FilterGroup, AnEmptyGrouperRunsItsOwnLoopAndAnEmptyManagerStartsNothing) {
  const Lines run = {"start 1", "data ab", "done", "scan done"};
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CFilterGrouper>()> make;
    bool runsItsLoop;
  } cases[] = {
      {"grouper", [] { return std::make_unique<CFilterGrouper>(); }, true},
      {"manager", [] { return std::make_unique<CFilterManager>(); }, false},
  };
  for (const Case& c : cases) {
    OpenQueue input, output;
    std::unique_ptr<CFilterGrouper> group = c.make();
    group->SetInputQueue(&input);
    group->SetOutputQueue(&output);
    group->StartThread();
    PutLines(input, run);
    ASSERT_EQ(group->WaitThread(), 0);
    EXPECT_EQ(TakeLines(output), c.runsItsLoop ? run : Lines{}) << c.name;
    EXPECT_EQ(TakeLines(input), c.runsItsLoop ? Lines{} : run) << c.name;
  }
}

// The driver's image stage as the main filter runs it: its queues are the
// tail before and after the main filter joined the group; it passes every
// message on with its data in capitals, or throws after `passBeforeFailure`
// messages.
class TestStage : public CImageProcessingStage {
 public:
  void ImageProcessingThread() override {
    threadId = GetCurrentThreadId();
    for (int passed = 0;; ++passed) {
      // Tested before the next message is taken, so a limit of 2 passes exactly two messages and
      // leaves the third unread. The default of -1 never matches, because the count starts at 0.
      if (passed == passBeforeFailure) fail();
      // The smart pointer owns the message until it is released to the output, so an exception in
      // between cannot leak it.
      SDKMsgPtr msg(input->Get(0, nullptr, 64));
      if (SDKMsgDataBaseC* data = SDKAsData(msg.get())) {
        for (uint32_t i = 0; i < data->GetByteCount(); ++i) data->GetData()[i] = toupper(data->GetData()[i]);
      }
      // Must be read before the release below, after which msg is empty.
      const bool last = msg->GetType() == SDK_MSG_SCAN_DONE;
      output->Put(msg.release());
      if (last) return;
    }
  }

  SDKQueueC* input = nullptr;
  SDKQueueC* output = nullptr;
  int passBeforeFailure = -1;
  std::function<void()> fail;
  DWORD threadId = 0;  // written by the stage's thread, read once it has ended
};

TEST(MainFilter, RunsTheDriversStageOnAThreadOfItsOwnAfterTheFiltersBeforeIt) {
  OpenQueue input;
  CFilterManager group;
  group.SetInputQueue(&input);
  group.AddFilter(std::make_unique<HookFilter>());
  TestStage stage;
  // The order of these three steps matters. The tail before the main filter joins is the queue the
  // stage reads, and the tail afterwards is the one it writes. Both must be set before the threads
  // start.
  stage.input = group.TailQueue();
  group.AddFilter(std::make_unique<CMainFilter>(stage));
  stage.output = group.TailQueue();
  group.StartThread();
  PutLines(input, {"start 1", "data page", "done", "scan done"});
  ASSERT_EQ(group.WaitThread(), 0);
  EXPECT_EQ(TakeLines(*group.TailQueue()), (Lines{"start 1", "data PAGE", "done", "scan done"}));
  EXPECT_NE(stage.threadId, 0u);
  // The stage must not run on the thread that started the group.
  EXPECT_NE(stage.threadId, GetCurrentThreadId());
  EXPECT_EQ(group.GetError(), 0);
}

// The stage fails after two messages, so the output shows those two and then a single error, with
// no done or scan done. An SDK error keeps its own code, bad_alloc becomes SDK_ERR_OUT_OF_MEMORY
// and a thrown int becomes SDK_ERR_OUT_OF_ORDER.
TEST(MainFilter, AFailureThatLeavesTheStageEndsItsOutputWithOneErrorAndReachesTheErrorWord) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    long code;
  } cases[] = {
      {"an error code", [] { SDKThrow(-4614); }, -4614},
      {"memory", [] { throw std::bad_alloc(); }, SDK_ERR_OUT_OF_MEMORY},
      {"a foreign exception", [] { throw 42; }, SDK_ERR_OUT_OF_ORDER},
  };
  for (const Case& c : cases) {
    OpenQueue input;
    CFilterManager group;
    group.SetInputQueue(&input);
    TestStage stage;
    stage.input = group.TailQueue();
    stage.passBeforeFailure = 2;
    stage.fail = c.fail;
    group.AddFilter(std::make_unique<CMainFilter>(stage));
    stage.output = group.TailQueue();
    group.StartThread();
    PutLines(input, {"start 1", "data a", "done", "scan done"});
    // The exception does not escape from the thread: the join still returns 0, and the failure is
    // found through GetError and the error message in the output.
    ASSERT_EQ(group.WaitThread(), 0);
    EXPECT_EQ(TakeLines(*group.TailQueue()), (Lines{"start 1", "data A", "error " + std::to_string(c.code)})) << c.name;
    EXPECT_EQ(group.GetError(), c.code) << c.name;
  }
}

}  // namespace
