// What every queue does: first in, first out across threads; a null message
// is a failed allocation; the queue owns what it holds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "include/sdk.h"
#include "include/sdkqueue.h"
#include "pipeline_test_support.h"

namespace {

using zeftest::MsgPtr;
using zeftest::RaisedCode;

// Each test runs the same checks on a fresh queue of every kind, built by the factories in
// QueueKinds. Numbered and NumberOf form a pair: one hides a sequence number in a message and the
// other reads it back, so order can be checked after the messages have crossed threads. Ownership
// goes into the queue with Put and out to the reader with Get, which CountedMsg makes visible by
// counting live objects.
struct QueueKind {
  const char* name;
  std::function<std::unique_ptr<SDKQueueC>()> make;
};

// The three queues, the budgeted ones with a budget small enough that the
// writer waits for the reader now and then.
std::vector<QueueKind> QueueKinds() {
  // A budget of 3 * 4096 is 12288 bytes, while the order test sends 1500 data messages with room
  // for 4096 bytes each.
  return {
      {"SDKQueueC", [] { return std::make_unique<SDKQueueC>(); }},
      {"SDKMaxByteQueueC",
       [] {
         auto queue = std::make_unique<SDKMaxByteQueueC>();
         queue->SetMaxBytes(3 * 4096);
         return queue;
       }},
      {"SDKScanQueueC",
       [] {
         auto queue = std::make_unique<SDKScanQueueC>();
         queue->SetMaxBytes(3 * 4096);
         return queue;
       }},
  };
}

// Message i of a sequence: data messages and tag messages in turn, each
// carrying i.
SDKMsgC* Numbered(long i) {
  // Odd numbers travel as the value of a tag, even ones as the plane code of a data message.
  if (i % 2) return new SDKMsgTagLongC(256, i);
  auto* data = new SDKMsgDataC<4096>;
  data->SetPlaneCode(static_cast<int32_t>(i));
  return data;
}

// This works only on messages made by Numbered, as whatever is not data is cast to a long tag
// unchecked.
long NumberOf(const SDKMsgC& msg) {
  if (auto* data = SDKAsData(&msg)) return data->GetPlaneCode();
  return static_cast<const SDKMsgTagLongC&>(msg).value;
}

TEST(Queue, MessagesComeOutInTheOrderTheyWerePutAcrossThreads) {
  constexpr long kCount = 3000;
  for (const QueueKind& kind : QueueKinds()) {
    std::unique_ptr<SDKQueueC> queue = kind.make();
    auto body = [&]() -> DWORD {
      for (long i = 0; i < kCount; ++i) queue->Put(Numbered(i));
      return 0;
    };
    HANDLE writer = zeftest::RunThread(body);
    // Counting the mismatches gives one failure for each kind of queue instead of up to 3000.
    long mismatches = 0;
    // The reader must take all messages before it joins the writer, which may be waiting for room
    // in the queue.
    for (long i = 0; i < kCount; ++i) {
      MsgPtr msg = zeftest::Take(*queue);
      if (NumberOf(*msg) != i) ++mismatches;
    }
    zeftest::JoinThreads({writer});
    EXPECT_EQ(mismatches, 0) << kind.name;
    EXPECT_TRUE(queue->IsEmpty()) << kind.name;
  }
}

TEST(Queue, IsEmptyFollowsPutAndGet) {
  for (const QueueKind& kind : QueueKinds()) {
    std::unique_ptr<SDKQueueC> queue = kind.make();
    EXPECT_TRUE(queue->IsEmpty()) << kind.name;
    queue->Put(new SDKMsgNextPageC);
    queue->Put(new SDKMsgScanDoneC);
    EXPECT_FALSE(queue->IsEmpty()) << kind.name;
    EXPECT_EQ(zeftest::Take(*queue)->GetType(), SDK_MSG_NEXTPAGE) << kind.name;
    EXPECT_FALSE(queue->IsEmpty()) << kind.name;
    EXPECT_EQ(zeftest::Take(*queue)->GetType(), SDK_MSG_SCAN_DONE) << kind.name;
    EXPECT_TRUE(queue->IsEmpty()) << kind.name;
    queue->Put(new SDKMsgScanDoneC);
    EXPECT_FALSE(queue->IsEmpty()) << kind.name << ": a queue emptied takes messages again";
  }
}

TEST(Queue, ANullMessageIsAFailedAllocation) {
  for (const QueueKind& kind : QueueKinds()) {
    std::unique_ptr<SDKQueueC> queue = kind.make();
    // The error must leave nothing behind, so the queue is still empty afterwards.
    EXPECT_EQ(RaisedCode([&] { queue->Put(nullptr); }), SDK_ERR_OUT_OF_MEMORY) << kind.name;
    EXPECT_TRUE(queue->IsEmpty()) << kind.name;
  }
}

// Counts the messages alive.
class CountedMsg final : public SDKMsgC {
 public:
  // The message refers to the caller's counter, which therefore has to outlive it.
  explicit CountedMsg(int& alive) : alive_(alive) { ++alive_; }
  ~CountedMsg() override { --alive_; }
  long GetType() const override { return SDK_MSG_NEXTPAGE; }
  // A clone goes through the same constructor, so it is counted too.
  SDKMsgC* Clone() const override { return SDKNew<CountedMsg>(alive_); }

 private:
  int& alive_;
};

TEST(Queue, AQueueDeletesTheMessagesItStillHolds) {
  for (const QueueKind& kind : QueueKinds()) {
    int alive = 0;
    // Declared outside the inner block, the taken message outlives the queue; declared after the
    // counter, it is destroyed before it.
    MsgPtr taken;
    {
      std::unique_ptr<SDKQueueC> queue = kind.make();
      for (int i = 0; i < 3; ++i) queue->Put(new CountedMsg(alive));
      taken = zeftest::Take(*queue);
      // Taking a message does not destroy it: two are queued and one is held here.
      EXPECT_EQ(alive, 3) << kind.name;
    }
    EXPECT_EQ(alive, 1) << kind.name << ": the one taken belongs to the reader";
  }
}

}  // namespace
