// A stopped queue: every wait ends with -4526, what the queue holds is still
// handed out, and clearing the stop makes the queue wait again.
#include <gtest/gtest.h>

#include "include/sdk.h"
#include "include/sdkqueue.h"
#include "pipeline_test_support.h"
#include "win32/clock.h"

namespace {

using zeftest::MsgPtr;
using zeftest::RaisedCode;

TEST(QueueStop, AStopWakesTheReaderTheWriterOverBudgetAndTheWriterAtTheGate) {
  zefwin::ScopedVirtualClock clock(0);
  SDKQueueC readerQueue;
  SDKMaxByteQueueC budgetQueue;
  budgetQueue.SetMaxBytes(1000);
  budgetQueue.SetWriteTimeout(60000);
  SDKScanQueueC gateQueue;  // a gate of one window

  long readerCode = 1, budgetCode = 1, gateCode = 1;
  auto reader = [&]() -> DWORD {
    readerCode = RaisedCode([&] { readerQueue.Get(60000, nullptr, 16); });
    return 0;
  };
  auto budgetWriter = [&]() -> DWORD {
    budgetCode = RaisedCode([&] { budgetQueue.Put(zeftest::NewData(1500)); });
    return 0;
  };
  auto gateWriter = [&]() -> DWORD {
    gateCode = RaisedCode([&] { gateQueue.Put(new SDKMsgWindowDoneC); });
    return 0;
  };
  HANDLE threads[3] = {zeftest::RunThread(reader), zeftest::RunThread(budgetWriter), zeftest::RunThread(gateWriter)};
  zefwin::AwaitVirtualWaiters(2);                                  // the reader and the writer over budget wait
  EXPECT_EQ(zeftest::Take(gateQueue)->GetType(), SDK_MSG_WINDOW_DONE);  // the gate writer is at its gate
  readerQueue.Stop();
  budgetQueue.Stop();
  gateQueue.Stop();
  // A timed wait that the stop missed times out now; one it reached has seen
  // the stop first.
  zefwin::AdvanceVirtualClock(61000);
  zeftest::JoinThreads({threads[0], threads[1], threads[2]});
  EXPECT_EQ(readerCode, SDK_ERR_CANCELLED);
  EXPECT_EQ(budgetCode, SDK_ERR_CANCELLED);
  EXPECT_EQ(gateCode, SDK_ERR_CANCELLED);
  EXPECT_FALSE(budgetQueue.IsEmpty()) << "the message stays queued";
}

TEST(QueueStop, AStoppedQueueHandsOutWhatItHoldsAndThenRefusesToWait) {
  zefwin::ScopedVirtualClock clock(0, true);  // a wait that the stop missed times out at once
  SDKMaxByteQueueC queue;
  queue.SetMaxBytes(0xFFFFFFFFu);
  queue.SetWriteTimeout(5000);
  queue.Put(new SDKMsgWindowStartC(1));
  queue.Stop();
  EXPECT_TRUE(queue.IsStopped());
  queue.Put(zeftest::NewData(10));  // within budget: a Put does not wait, so the stop does not touch it
  EXPECT_EQ(zeftest::Take(queue)->GetType(), SDK_MSG_WINDOW_START);
  EXPECT_EQ(zeftest::Take(queue)->GetType(), SDK_MSG_DATA);
  EXPECT_EQ(RaisedCode([&] { queue.Get(5000, nullptr, 16); }), SDK_ERR_CANCELLED);
  queue.SetMaxBytes(0);
  EXPECT_EQ(RaisedCode([&] { queue.Put(zeftest::NewData(10)); }), SDK_ERR_CANCELLED) << "over budget";
  EXPECT_FALSE(queue.IsEmpty());
}

TEST(QueueStop, ClearingTheStopMakesTheQueueWaitAgain) {
  zefwin::ScopedVirtualClock clock(0, true);
  SDKScanQueueC queue;
  queue.Stop();
  queue.ClearStop();
  EXPECT_FALSE(queue.IsStopped());
  EXPECT_EQ(queue.Get(300, nullptr, 16), nullptr) << "the wait times out rather than ending at once";
  queue.SetMaxBytes(0);
  queue.SetWriteTimeout(1000);
  EXPECT_EQ(RaisedCode([&] { queue.Put(zeftest::NewData(10)); }), SDK_ERR_QUEUE_TIMEOUT);
}

}  // namespace
