// The window gate of the scan queue: how many windows the writer runs ahead
// of the reader's releases, and the count of pending windows.
#include <gtest/gtest.h>

#include <vector>

#include "include/sdk.h"
#include "include/sdkqueue.h"
#include "pipeline_test_support.h"

namespace {

using zeftest::MsgPtr;
using zeftest::RaisedCode;

void PutWindow(SDKScanQueueC& queue, uint32_t window) {
  queue.Put(new SDKMsgWindowStartC(window));
  queue.Put(zeftest::NewData(4000));
  queue.Put(new SDKMsgWindowDoneC);
}

// Takes messages until the n-th WindowDone.
void TakeWindowDones(SDKScanQueueC& queue, int n) {
  while (n > 0) {
    if (zeftest::Take(queue)->GetType() == SDK_MSG_WINDOW_DONE) --n;
  }
}

// The windows that pass are put on the test's own thread (a gate that held
// one of them would hang the test); the window after them is put on a
// writer thread, which must be held in its WindowDone: a stop ends the hold
// with -4526 (a Put that was not held ends with 0), a release lets it go on.
TEST(WindowGate, TheWriterFinishesLimitLessOneWindowsAheadThenWaitsForARelease) {
  struct Case {
    long limit;
    int releasesBefore;  // before any window; past the gate's maximum they are lost
    int passing;
  } cases[] = {
      {1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {5, 0, 4}, {1, 3, 1}, {2, 5, 2},
  };
  for (const Case& c : cases) {
    for (bool release : {true, false}) {
      SDKScanQueueC queue;
      queue.SetMaxBytes(0xFFFFFFFFu);
      queue.SetMaxWindows(c.limit);
      for (int i = 0; i < c.releasesBefore; ++i) queue.ReleaseWindow();
      for (int w = 1; w <= c.passing; ++w) PutWindow(queue, w);
      long code = 1;
      auto body = [&]() -> DWORD {
        code = RaisedCode([&] { PutWindow(queue, c.passing + 1); });
        return 0;
      };
      HANDLE writer = zeftest::RunThread(body);
      TakeWindowDones(queue, c.passing + 1);  // the held window's WindowDone is queued before the hold
      release ? queue.ReleaseWindow() : queue.Stop();
      zeftest::JoinThreads({writer});
      EXPECT_EQ(code, release ? 0 : SDK_ERR_CANCELLED)
          << "limit " << c.limit << ", " << c.releasesBefore << " releases before, " << (release ? "release" : "stop");
    }
  }
}

TEST(WindowGate, ALimitBelowOneIsRefusedAndTheGateStays) {
  for (long limit : {0L, -1L}) {
    SDKScanQueueC queue;
    queue.SetMaxBytes(0xFFFFFFFFu);
    queue.SetMaxWindows(2);
    EXPECT_EQ(RaisedCode([&] { queue.SetMaxWindows(limit); }), SDK_ERR_NOT_SUPPORTED) << limit;
    PutWindow(queue, 1);  // the limit of 2 still lets one window through
    long code = 1;
    auto body = [&]() -> DWORD {
      code = RaisedCode([&] { PutWindow(queue, 2); });
      return 0;
    };
    HANDLE writer = zeftest::RunThread(body);
    TakeWindowDones(queue, 2);
    queue.Stop();
    zeftest::JoinThreads({writer});
    EXPECT_EQ(code, SDK_ERR_CANCELLED) << limit << ": the second window was held";
  }
}

TEST(WindowGate, PendingWindowsCountStartsPutLessReleases) {
  struct Case {
    int starts;
    int releases;
    long want;
  } cases[] = {
      {0, 0, 0}, {3, 0, 3}, {3, 2, 1}, {3, 3, 0}, {3, 8, -5},
  };
  for (const Case& c : cases) {
    SDKScanQueueC queue;
    queue.SetMaxBytes(0xFFFFFFFFu);
    queue.SetMaxWindows(4);
    for (int i = 0; i < c.starts; ++i) queue.Put(new SDKMsgWindowStartC(i + 1));
    queue.Put(new SDKMsgTagLongC(1690, 2));  // other messages do not count
    for (int i = 0; i < c.releases; ++i) queue.ReleaseWindow();
    EXPECT_EQ(queue.GetPendingWindows(), c.want) << c.starts << " starts, " << c.releases << " releases";
    queue.ResetPendingWindows();
    EXPECT_EQ(queue.GetPendingWindows(), 0);
    queue.Put(new SDKMsgWindowStartC(1));
    EXPECT_EQ(queue.GetPendingWindows(), 1) << "counting starts again from 0";
  }
}

TEST(WindowGate, PendingWindowsFollowTheWriterAndTheReaderOnTheirThreads) {
  constexpr int kWindows = 200;
  SDKScanQueueC queue;
  queue.SetMaxBytes(0xFFFFFFFFu);
  queue.SetMaxWindows(3);
  auto body = [&]() -> DWORD {
    for (int w = 1; w <= kWindows; ++w) PutWindow(queue, w);
    return 0;
  };
  HANDLE writer = zeftest::RunThread(body);
  long mostAhead = 0;
  for (int w = 1; w <= kWindows; ++w) {
    TakeWindowDones(queue, 1);
    const long pending = queue.GetPendingWindows();
    if (pending > mostAhead) mostAhead = pending;
    queue.ReleaseWindow();
  }
  zeftest::JoinThreads({writer});
  EXPECT_EQ(queue.GetPendingWindows(), 0);
  EXPECT_LE(mostAhead, 3) << "the writer waits in the third window's WindowDone until a release";
  EXPECT_GE(mostAhead, 1);
}

}  // namespace
