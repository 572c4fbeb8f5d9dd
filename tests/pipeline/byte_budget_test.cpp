// The byte budget: when a writer waits, that the reader's take wakes it, and
// that a writer past its time-out fails with -4410 with its message queued.
#include <gtest/gtest.h>

#include <vector>

#include "include/sdk.h"
#include "include/sdkqueue.h"
#include "pipeline_test_support.h"
#include "win32/clock.h"

namespace {

using zeftest::MsgPtr;
using zeftest::NewData;
using zeftest::RaisedCode;

constexpr long kNotData = -1;

SDKMsgC* NewMessage(long bytes) {
  if (bytes == kNotData) return new SDKMsgWindowDoneC;
  return NewData(static_cast<uint32_t>(bytes));
}

// On the auto-advancing clock a writer that waits times out at once, so
// -4410 shows that the Put waited and 0 that it did not.
TEST(ByteBudget, AWriterWaitsWhileTheQueueIsOverBudget) {
  struct Case {
    const char* what;
    uint32_t maximum;
    std::vector<long> before;  // put first, whatever the result
    int taken;                 // of those, taken by the reader before the Put
    long put;
    long want;
  } cases[] = {
      {"within", 1000, {}, 0, 400, 0},
      {"up to the maximum", 1000, {600}, 0, 400, 0},
      {"one byte over", 1000, {600}, 0, 401, SDK_ERR_QUEUE_TIMEOUT},
      {"larger than the whole budget", 1000, {}, 0, 1500, SDK_ERR_QUEUE_TIMEOUT},
      {"any message while over", 1000, {1500}, 0, kNotData, SDK_ERR_QUEUE_TIMEOUT},
      {"any message while within", 1000, {1000}, 0, kNotData, 0},
      {"after the reader took the excess", 1000, {1500}, 1, 400, 0},
      {"after the reader took enough", 1000, {600, 600}, 1, 400, 0},
      {"before the reader took enough", 1000, {1500, 600}, 1, 500, SDK_ERR_QUEUE_TIMEOUT},
      {"no limit", 0xFFFFFFFFu, {65536, 65536, 65536}, 0, 65536, 0},
      {"no budget: data", 0, {}, 0, 1, SDK_ERR_QUEUE_TIMEOUT},
      {"no budget: empty data", 0, {}, 0, 0, 0},
      {"no budget: other messages", 0, {kNotData}, 0, kNotData, 0},
  };
  for (const Case& c : cases) {
    zefwin::ScopedVirtualClock clock(0, true);
    SDKMaxByteQueueC queue;
    queue.SetMaxBytes(c.maximum);
    queue.SetWriteTimeout(1000);
    for (long bytes : c.before) RaisedCode([&] { queue.Put(NewMessage(bytes)); });
    for (int i = 0; i < c.taken; ++i) zeftest::Take(queue);
    EXPECT_EQ(RaisedCode([&] { queue.Put(NewMessage(c.put)); }), c.want) << c.what;
    size_t queued = 0;
    while (MsgPtr msg{queue.Get(1, nullptr, 16)}) ++queued;
    EXPECT_EQ(queued, c.before.size() - c.taken + 1) << c.what << ": the message is queued in any case";
  }
}

TEST(ByteBudget, TheTotalNeitherWrapsNorGoesBelowZero) {
  struct Step {
    bool add;
    uint32_t bytes;
  };
  struct Case {
    const char* what;
    uint32_t maximum;
    std::vector<Step> steps;
    long want;  // of a look at the budget that may not wait
  } cases[] = {
      {"past 32 bits stays over", 1000, {{true, UINT32_MAX}, {true, 2}}, SDK_ERR_QUEUE_TIMEOUT},
      {"past 32 bits is within no limit", UINT32_MAX, {{true, 0xFFFFFFF0u}, {true, 0x100}}, 0},
      {"more taken than counted", 1000, {{true, 500}, {false, 600}}, 0},
      {"then counted from zero", 1000, {{true, 500}, {false, 600}, {true, 1001}}, SDK_ERR_QUEUE_TIMEOUT},
  };
  for (const Case& c : cases) {
    SDKQueueC owner;
    SDKByteBudgetC budget;
    budget.SetMax(c.maximum);
    for (const Step& step : c.steps) step.add ? budget.Add(step.bytes) : budget.Remove(step.bytes);
    EXPECT_EQ(RaisedCode([&] { budget.AwaitWithin(owner, 0); }), c.want) << c.what;
  }
}

TEST(ByteBudget, AWaitingWriterResumesWhenTheBudgetHasRoomAgain) {
  struct Case {
    const char* what;
    std::vector<long> before;
    void (*wake)(SDKMaxByteQueueC&);
  } cases[] = {
      {"the reader takes the message", {}, [](SDKMaxByteQueueC& q) { zeftest::Take(q); }},
      {"the reader takes enough", {600}, [](SDKMaxByteQueueC& q) { zeftest::Take(q); }},
      {"the budget is raised", {}, [](SDKMaxByteQueueC& q) { q.SetMaxBytes(1500); }},
  };
  for (const Case& c : cases) {
    zefwin::ScopedVirtualClock clock(0);
    SDKMaxByteQueueC queue;
    queue.SetMaxBytes(1000);
    queue.SetWriteTimeout(60000);
    for (long bytes : c.before) queue.Put(NewMessage(bytes));
    long code = 1;
    auto body = [&]() -> DWORD {
      code = RaisedCode([&] { queue.Put(NewData(c.before.empty() ? 1500 : 600)); });
      return 0;
    };
    HANDLE writer = zeftest::RunThread(body);
    zefwin::AwaitVirtualWaiters(1);  // the writer waits
    c.wake(queue);
    // A writer that the wake missed times out now; one it reached has seen
    // the wake first.
    zefwin::AdvanceVirtualClock(60000);
    zeftest::JoinThreads({writer});
    EXPECT_EQ(code, 0) << c.what;
  }
}

TEST(ByteBudget, AWriterPastItsTimeOutFailsWithItsMessageQueued) {
  zefwin::ScopedVirtualClock clock(0xFFFFFE00u);
  SDKMaxByteQueueC queue;
  queue.SetMaxBytes(1000);
  queue.SetWriteTimeout(1000);
  long code = 0;
  DWORD waited = 0;
  auto body = [&]() -> DWORD {
    const DWORD start = GetTickCount();
    code = RaisedCode([&] { queue.Put(NewData(1500)); });
    waited = GetTickCount() - start;
    return 0;
  };
  HANDLE writer = zeftest::RunThread(body);
  zefwin::AwaitVirtualWaiters(1);
  zefwin::AdvanceVirtualClock(999);
  zefwin::AwaitVirtualWaiters(1);  // still waiting one millisecond short
  zefwin::AdvanceVirtualClock(1);
  zeftest::JoinThreads({writer});
  EXPECT_EQ(code, SDK_ERR_QUEUE_TIMEOUT);
  EXPECT_EQ(waited, 1000u);
  MsgPtr msg = zeftest::Take(queue);
  ASSERT_NE(SDKAsData(msg.get()), nullptr);
  EXPECT_EQ(SDKAsData(msg.get())->GetByteCount(), 1500u);
}

}  // namespace
