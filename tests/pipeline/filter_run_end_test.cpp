// How a filter thread ends a run: at its final message, or early by a
// handler's answer or a failure. However it ends, the host gets exactly one
// final message, the filter's input is taken up to the run's end (and not
// beyond), and a failure is the run's error in the group's error word
// until the next run starts.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "filter_test_support.h"
#include "include/newfilt.h"

namespace {

using namespace zeftest::filtertest;

// Two runs' worth of input: the second run's first message must stay.
const Lines kInput = {"start 1", "data a", "data x", "data b", "done",       "error -4464",
                      "next page", "start 2", "data c", "done", "scan done", "start 9"};

struct Case {
  const char* name;
  HookFilter::DataHook atX;  // what the first filter does with "data x"
  Lines host;                // what the host reads behind a second, plain filter
  long errorWord;
};

long PassOn(HookFilter& filter, std::unique_ptr<SDKMsgDataBaseC> msg) {
  filter.Forward(std::move(msg));
  return CFILTER_GO_ON;
}

// Runs the hook on "data x" only, which it drops.
HookFilter::DataHook AtX(std::function<long(HookFilter&)> hook) {
  return [hook](HookFilter& filter, std::unique_ptr<SDKMsgDataBaseC> msg) {
    if (Describe(*msg) != "data x") return PassOn(filter, std::move(msg));
    return hook(filter);
  };
}

// At "data x": sends the message of `line` and answers `answer`.
HookFilter::DataHook SendAtX(const std::string& line, long answer) {
  return AtX([line, answer](HookFilter& filter) {
    filter.Forward(Make(line));
    return answer;
  });
}

TEST(FilterRunEnd, TheHostGetsOneFinalMessageAndTheInputIsTakenUpToTheRunsEnd) {
  const Lines untilA = {"start 1", "data a"};
  const Case cases[] = {
      {"every message passed on", nullptr,
       {"start 1", "data a", "data x", "data b", "done", "error -4464", "next page", "start 2", "data c", "done",
        "scan done"},
       0},
      {"a side's end sent by the handler goes on with the run", SendAtX("error -4464", CFILTER_GO_ON),
       {"start 1", "data a", "error -4464", "data b", "done", "error -4464", "next page", "start 2", "data c", "done",
        "scan done"},
       0},
      {"-1 after the handler ended the run itself", SendAtX("scan done", CFILTER_DISCARD_RUN),
       untilA + Lines{"scan done"}, 0},
      {"-1 after the handler sent the run's error", SendAtX("error -4722", CFILTER_DISCARD_RUN),
       untilA + Lines{"error -4722"}, 0},
      {"-2 after the handler sent the run's error", SendAtX("error -4722", CFILTER_END_THREAD),
       untilA + Lines{"error -4722"}, 0},
      {"-1 without a final message", AtX([](HookFilter&) { return CFILTER_DISCARD_RUN; }),
       untilA + Lines{"error -4433"}, SDK_ERR_OUT_OF_ORDER},
      {"-2 in the middle of the run", AtX([](HookFilter&) { return CFILTER_END_THREAD; }),
       untilA + Lines{"error -4433"}, SDK_ERR_OUT_OF_ORDER},
      {"an error code thrown", AtX([](HookFilter&) -> long { SDKThrow(-4722); }), untilA + Lines{"error -4722"},
       -4722},
      {"memory gone", AtX([](HookFilter&) -> long { throw std::bad_alloc(); }), untilA + Lines{"error -4500"},
       SDK_ERR_OUT_OF_MEMORY},
      {"a foreign exception", AtX([](HookFilter&) -> long { throw 1; }), untilA + Lines{"error -4433"},
       SDK_ERR_OUT_OF_ORDER},
  };
  for (const Case& c : cases) {
    GroupRun run(FilterList(std::make_unique<HookFilter>(c.atX), std::make_unique<CFilter>()));
    EXPECT_EQ(run.Run(kInput), c.host) << c.name;
    EXPECT_EQ(TakeLines(run.input), Lines{"start 9"}) << c.name;
    EXPECT_EQ(run.group.GetError(), c.errorWord) << c.name;
  }
}

TEST(FilterRunEnd, AnErrorOtherThanASidesEndEndsTheRunAndWhatFollowsIsLeftForTheNext) {
  GroupRun run(FilterList(std::make_unique<CFilter>(), std::make_unique<CFilter>()));
  EXPECT_EQ(run.Run({"start 1", "data a", "error -4401", "start 9"}), (Lines{"start 1", "data a", "error -4401"}));
  EXPECT_EQ(TakeLines(run.input), Lines{"start 9"});
  EXPECT_EQ(run.group.GetError(), 0) << "an error of the scan is not a filter's";
}

TEST(FilterRunEnd, AFailedFiltersErrorLastsUntilTheNextRunWhichStartsClean) {
  auto failing = [] {
    return std::make_unique<HookFilter>(AtX([](HookFilter&) -> long { SDKThrow(-4723); }));
  };
  GroupRun run(FilterList(failing(), std::make_unique<CFilter>()));
  EXPECT_EQ(run.Run(kInput), (Lines{"start 1", "data a", "error -4723"}));
  EXPECT_EQ(run.group.GetError(), -4723) << "after the run's threads have ended";
  TakeLines(run.input);

  // The next page start builds the chain anew.
  run.group.DeleteAll();
  run.group.AddFilter(std::make_unique<CFilter>());
  run.group.AddFilter(std::make_unique<CFilter>());
  EXPECT_EQ(run.group.GetError(), -4723) << "until the threads start";
  run.group.StartThread();
  EXPECT_EQ(run.group.GetError(), 0);
  PutLines(run.input, {"start 1", "data x", "done", "scan done"});
  EXPECT_EQ(run.Finish(), (Lines{"start 1", "data x", "done", "scan done"}));
  EXPECT_EQ(run.group.GetError(), 0);
}

}  // namespace
