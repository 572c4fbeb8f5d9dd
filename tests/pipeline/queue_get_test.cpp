// The reader's wait: time-outs on the virtual clock, across the wrap of the
// tick count, and the abort callback asked every 100 ms.
#include <gtest/gtest.h>

#include <climits>

#include "include/sdk.h"
#include "include/sdkqueue.h"
#include "pipeline_test_support.h"
#include "win32/clock.h"

namespace {

using zeftest::MsgPtr;
using zeftest::RaisedCode;

// The tests call Get on a clock that either stands still or runs on by itself while a reader
// waits, so long waits take no real time and elapsed ticks can be checked against bounds. A wait
// can end by a message, by the time-out with null, or by a negative callback answer that is raised
// as an error. The callbacks take no arguments, so each test sets the file's globals before it
// calls Get.
TEST(QueueGet, ATimeOutEndsAWaitOnAnEmptyQueueWithNull) {
  struct Case {
    DWORD startTick;
    long timeoutMs;
  } cases[] = {
      {0, 500},
      {0xFFFFFF00u, 500},  // the tick count wraps during the wait
      {0xFFFFFFFFu, 1},
      {1000, 250},
  };
  for (const Case& c : cases) {
    zefwin::ScopedVirtualClock clock(c.startTick, true);
    SDKQueueC queue;
    const DWORD start = GetTickCount();
    EXPECT_EQ(queue.Get(c.timeoutMs, nullptr, 16), nullptr) << c.startTick;
    // Unsigned subtraction survives the wrap: from 0xFFFFFF00, 500 ms later the count is 244, and
    // the difference is still 500.
    const DWORD waited = GetTickCount() - start;
    EXPECT_GT(waited, static_cast<DWORD>(c.timeoutMs)) << c.startTick;
    EXPECT_LE(waited, static_cast<DWORD>(c.timeoutMs) + 100) << c.startTick;
  }
}

TEST(QueueGet, AMessagePutDuringTheWaitEndsIt) {
  zefwin::ScopedVirtualClock clock(0);
  SDKQueueC queue;
  SDKMsgC* got = nullptr;
  auto body = [&]() -> DWORD {
    got = queue.Get(500, nullptr, 64);
    return 0;
  };
  HANDLE reader = zeftest::RunThread(body);
  // The Put must come after the reader has begun to wait, or the message would be taken without a
  // wait.
  zefwin::AwaitVirtualWaiters(1);
  auto* sent = new SDKMsgWindowStartC(1);
  queue.Put(sent);
  zeftest::JoinThreads({reader});
  EXPECT_EQ(got, sent) << "the clock stood still: only the message can have ended the wait";
  delete got;
}

// What the abort callback answers; read on the reader's thread.
long g_answer = 0;
// The tick at which the current test began; the callbacks measure elapsed time from it.
DWORD g_start = 0;
long Answer() { return g_answer; }
// Aborts from 250 virtual ms after g_start on.
long AbortAfter250() { return GetTickCount() - g_start >= 250 ? SDK_ERR_CANCELLED : 0; }

TEST(QueueGet, ANegativeAnswerOfTheCallbackEndsTheWaitWithThatCode) {
  struct Case {
    long answer;
    long want;  // 0: the wait times out
  } cases[] = {
      {SDK_ERR_CANCELLED, SDK_ERR_CANCELLED}, {-1, -1}, {LONG_MIN, LONG_MIN}, {0, 0}, {1, 0}, {LONG_MAX, 0},
  };
  for (const Case& c : cases) {
    zefwin::ScopedVirtualClock clock(0, true);
    SDKQueueC queue;
    g_answer = c.answer;
    // A non-null start value proves that the null checked below came from Get.
    SDKMsgC* got = reinterpret_cast<SDKMsgC*>(1);
    EXPECT_EQ(RaisedCode([&] { got = queue.Get(300, Answer, 16); }), c.want) << c.answer;
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << c.answer;
    }
  }
}

TEST(QueueGet, TheCallbackIsAskedAtLeastEvery100ms) {
  // The count starts 128 ms before its wrap, so the 250 ms of the callback reach across it.
  zefwin::ScopedVirtualClock clock(0xFFFFFF80u, true);
  SDKQueueC queue;
  g_start = GetTickCount();
  EXPECT_EQ(RaisedCode([&] { queue.Get(0, AbortAfter250, 16); }), SDK_ERR_CANCELLED);
  const DWORD waited = GetTickCount() - g_start;
  EXPECT_GE(waited, 250u);
  // The callback first aborts at 250 ms and is asked at most 100 ms apart, which gives 350.
  EXPECT_LE(waited, 350u);
}

TEST(QueueGet, TheCallbackIsAskedBeforeAQueuedMessageIsTaken) {
  SDKQueueC queue;
  queue.Put(new SDKMsgWindowDoneC);
  g_answer = SDK_ERR_CANCELLED;
  EXPECT_EQ(RaisedCode([&] { queue.Get(0, Answer, 16); }), SDK_ERR_CANCELLED);
  EXPECT_FALSE(queue.IsEmpty()) << "the abort leaves the queue as it was";
  EXPECT_EQ(zeftest::Take(queue)->GetType(), SDK_MSG_WINDOW_DONE);
}

// Puts a message into g_late once 100 virtual seconds have passed.
SDKQueueC* g_late = nullptr;
// Get itself calls this, so the message is put by the waiting thread. The IsEmpty test keeps a
// further call from adding a second message.
long PutLate() {
  if (GetTickCount() - g_start >= 100000 && g_late->IsEmpty()) g_late->Put(new SDKMsgScanDoneC);
  return 0;
}

TEST(QueueGet, WithoutATimeOutTheWaitLastsUntilAMessageComes) {
  // Zero and negative time-outs alike mean no limit.
  for (long timeoutMs : {0L, -1L, LONG_MIN}) {
    zefwin::ScopedVirtualClock clock(0, true);
    SDKQueueC queue;
    g_late = &queue;
    g_start = GetTickCount();
    MsgPtr got(queue.Get(timeoutMs, PutLate, 16));
    ASSERT_NE(got, nullptr) << timeoutMs;
    EXPECT_EQ(got->GetType(), SDK_MSG_SCAN_DONE);
    EXPECT_GE(GetTickCount() - g_start, 100000u);
  }
}

}  // namespace
