// The chained-module bridge: what a kit chain sends its callback module
// reaches the stage's queue as pipeline messages.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <numeric>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/filtmini.h"
#include "include/sdkmsg.h"
#include "include/sdkqueue.h"
#include "kit/lk1.h"

namespace {

using MsgPtr = std::unique_ptr<SDKMsgC>;

// Exercises the bridge module that turns calls on a kit module's entry point into messages on a
// pipeline queue. The fixture opens a module on SDKMiniFilterFunc and connects it to a target that
// names the queue. Send then calls the module's entry the way a chain would, and Drain takes out
// what arrived. The tests share no state, since gtest builds a new fixture for each. The last two
// tests in the file build their own bridges, because they check closing and two bridges at once.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module must be open before it can be connected, because the connect call works on the
    // record that the open call fills. A failed assert leaves SetUp at once and the test body is
    // skipped.
    ASSERT_EQ(LkOpenModule(SDKMiniFilterFunc, nullptr, &bridge_, 1), 0);
    ASSERT_EQ(LkConnectModule(&bridge_, 0, &target_), 0);
  }
  void TearDown() override {
    // gtest calls TearDown before it destroys the fixture, so target_ and queue_ still exist while
    // the bridge closes.
    SDKCloseMiniFilter(bridge_);
  }
  long Send(long code, long p1, void* p2) { return bridge_.entry(bridge_.context, code, p1, p2); }
  // Empties the queue and hands ownership of the messages to the caller, in arrival order. Since
  // nothing stays behind, a test can send, drain and check several times over on one bridge.
  std::vector<MsgPtr> Drain() {
    std::vector<MsgPtr> out;
    while (!queue_.IsEmpty()) out.emplace_back(queue_.Get(0, nullptr, 0));
    return out;
  }

  SDKQueueC queue_;
  // Holds the address of queue_, so queue_ has to stay declared above it: members are built in
  // declaration order and destroyed in reverse.
  SDKMiniTargetC target_{0, &queue_};
  LkModuleRecord bridge_{};
};

TEST_F(BridgeTest, EachHostMessageBecomesItsPipelineMessage) {
  struct Case {
    long code;
    long type;
  };
  // Pairs what the host sends with the type expected in the queue. The two numbers need not have
  // similar names: ZEF_DRV_NZONE comes out as SDK_MSG_WINDOW_START.
  const Case cases[] = {
      {ZEF_DRV_NZONE, SDK_MSG_WINDOW_START},          {ZEF_DRV_NEXTPAGE, SDK_MSG_NEXTPAGE},
      {SDK_MSG_BARDATA_READY, SDK_MSG_BARDATAREADY},  {SDK_MSG_ENDORSER_START, SDK_MSG_ENDORSER_DATA_START},
      {SDK_MSG_ENDORSER_READY, SDK_MSG_ENDORSER_DATA_READY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.code, 0, nullptr), 0);
    std::vector<MsgPtr> out = Drain();
    // An assert rather than an expect, because the next line reads out[0].
    ASSERT_EQ(out.size(), 1u) << std::hex << c.code;
    EXPECT_EQ(out[0]->GetType(), c.type) << std::hex << c.code;
    // The window start also carries a number. It is 1 here because this row is the first window
    // the bridge sees.
    if (c.type == SDK_MSG_WINDOW_START) {
      EXPECT_EQ(static_cast<SDKMsgWindowStartC&>(*out[0]).window, 1u);
    }
  }
  // Messages without a row and the ones answered at the bridge queue nothing.
  for (const long code : {ZEF_DRV_EZONE, ZEF_DRV_FORWARD, ZEF_DRV_EXTRADRIVER, ZEF_DRV_EXTRAZONE}) {
    EXPECT_EQ(Send(code, 0, nullptr), 0);
    EXPECT_TRUE(Drain().empty()) << std::hex << code;
  }
}

TEST_F(BridgeTest, TagMessagesCarryTheirTagAndValue) {
  long pair[2] = {300, 1};
  char text[] = "Scanner";
  // The value travels in the pointer parameter itself, so -3 is cast to a pointer and not stored
  // anywhere. The tag is cut to its low 16 bits: 0x10000 | 277 is 65813 and arrives as 277.
  Send(ZEF_TAG_SET_LONG, 0x10000 | 277, reinterpret_cast<void*>(-3));
  Send(0x10000 | ZEF_TAG_SET_LONG, 1730, reinterpret_cast<void*>(12));  // only the low 16 bits decide
  // A rational does not fit in the pointer parameter, so it goes by address: pair[0] becomes the
  // numerator 300 and pair[1] the denominator 1.
  Send(ZEF_TAG_SET_RATIONAL, 282, pair);
  Send(ZEF_TAG_SET_ASCII, 1735, text);
  text[0] = 'X';  // the message keeps its own copy
  std::vector<MsgPtr> out = Drain();
  ASSERT_EQ(out.size(), 4u);
  // The static_cast below checks nothing at run time, so the type is asserted first, here and for
  // the other messages.
  ASSERT_EQ(out[0]->GetType(), SDK_MSG_TAG_LONG);
  EXPECT_EQ(static_cast<SDKMsgTagLongC&>(*out[0]).tag, 277);
  EXPECT_EQ(static_cast<SDKMsgTagLongC&>(*out[0]).value, -3);
  ASSERT_EQ(out[1]->GetType(), SDK_MSG_TAG_LONG);
  EXPECT_EQ(static_cast<SDKMsgTagLongC&>(*out[1]).tag, 1730);
  EXPECT_EQ(static_cast<SDKMsgTagLongC&>(*out[1]).value, 12);
  ASSERT_EQ(out[2]->GetType(), SDK_MSG_TAG_RAT);
  EXPECT_EQ(static_cast<SDKMsgTagRatC&>(*out[2]).numerator, 300);
  EXPECT_EQ(static_cast<SDKMsgTagRatC&>(*out[2]).denominator, 1);
  ASSERT_EQ(out[3]->GetType(), SDK_MSG_TAG_ASCII);
  EXPECT_STREQ(static_cast<SDKMsgTagAsciiC&>(*out[3]).GetText(), "Scanner");
}

TEST_F(BridgeTest, DataIsCutIntoPiecesOfAtMost4096Bytes) {
  struct Case {
    long p1;
    std::vector<uint32_t> pieces;
  };
  // Only the low 16 bits of p1 count as the length. 0x10000 | 5000 therefore means 5000 bytes, cut
  // into 4096 and 904. The largest length, 65535, gives 15 pieces of 4096 (61440 bytes) and one of
  // 4095. Length 0 queues no message.
  const Case cases[] = {
      {0, {}}, {1, {1}}, {4096, {4096}}, {4097, {4096, 1}}, {0x10000 | 5000, {4096, 904}},
      {65535, [] {
         std::vector<uint32_t> most(15, 4096);
         most.push_back(4095);
         return most;
       }()}};
  // Large enough for each row, since a length cut to 16 bits cannot pass 65535.
  std::vector<uint8_t> bytes(65535);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  for (const Case& c : cases) {
    EXPECT_EQ(Send(ZEF_DRV_DATA, c.p1, bytes.data()), 0);
    std::vector<MsgPtr> out = Drain();
    const std::vector<uint32_t>& pieces = c.pieces;
    ASSERT_EQ(out.size(), pieces.size()) << c.p1;
    // Offset of the current piece in the source. It grows by each piece's size, so the pieces must
    // be contiguous and in order.
    size_t at = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      const SDKMsgDataBaseC* data = SDKAsData(out[i].get());
      ASSERT_NE(data, nullptr);
      // The capacity is that of a full piece even when the piece holds a single byte, as the
      // second one does for 4097.
      EXPECT_EQ(data->GetCapacity(), SDK_MINI_PIECE_SIZE);
      EXPECT_EQ(data->GetPlaneCode(), 0);
      ASSERT_EQ(data->GetByteCount(), pieces[i]) << c.p1 << " piece " << i;
      EXPECT_EQ(std::memcmp(data->GetData(), bytes.data() + at, pieces[i]), 0) << c.p1 << " piece " << i;
      at += pieces[i];
    }
  }
}

TEST_F(BridgeTest, ModuleInstanceIsAnsweredAtTheBridge) {
  // Starts as a made-up handle, so the comparison below shows that the bridge wrote through the
  // pointer.
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x1234);
  EXPECT_EQ(Send(SDK_MSG_GET_INSTANCE, 0, &instance), 0);
  EXPECT_EQ(instance, SDKDriverBaseC::GetInstance());
  EXPECT_TRUE(Drain().empty());
}

// Runs a real kit transfer from an in-memory image through the bridge, where the tests above call
// the entry by hand. It checks the order of the messages and that the pixels come out complete.
TEST_F(BridgeTest, KitTransferArrivesAsAWindowOfMessages) {
  constexpr long kWidth = 100, kLength = 90;  // 9000 bytes: three pieces
  std::vector<uint8_t> pixels(kWidth * kLength);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
  void* image = nullptr;
  ASSERT_EQ(LkCreateImage(&image), 0);
  // The resolution, tag 282, is packed into one long: 0x1012C has 1 in the high word and 0x12C,
  // which is 300, in the low word. It is expected to arrive as the rational 300/1.
  const std::pair<long, long> attributes[] = {{256, kWidth}, {257, kLength}, {258, 8}, {277, 1},
                                              {262, 1},      {259, 1},       {284, 1}, {282, 0x1012C}};
  for (const auto& [tag, value] : attributes) LkSetImageAttribute(image, tag, value);
  LkAppendImageData(image, pixels.data(), long(pixels.size()));
  LkFinishImage(image);
  LkModuleRecord source{};
  ASSERT_EQ(LkOpenModule(nullptr, "FROMZEFM", &source, 0), 0);
  ASSERT_EQ(LkConnectModule(&source, 0, image), 0);
  // Links the source to the bridge by passing the address of the bridge's record in the long
  // parameter. This has to happen before the transfer runs, or its messages would not reach the
  // bridge.
  ASSERT_EQ(source.entry(source.context, ZEF_DRV_SETNEXT, reinterpret_cast<long>(&bridge_), nullptr), 0);
  std::vector<uint8_t> buffer(8192);
  ASSERT_EQ(LkRunTransfer(&source, buffer.data(), long(buffer.size())), 0);
  // The source is closed and the image released before the queue is read, so the checks below
  // cannot lean on either of them.
  LkCloseModule(&source);
  LkReleaseImage(image);

  std::vector<MsgPtr> out = Drain();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front()->GetType(), SDK_MSG_WINDOW_START);
  std::vector<uint8_t> delivered;
  std::map<long, long> longs;
  bool resolution = false;
  for (const MsgPtr& msg : out) {
    // SDKAsData gives null for a message that is not data, which sends tags and the rest on to the
    // type checks below.
    if (const SDKMsgDataBaseC* data = SDKAsData(msg.get())) {
      EXPECT_LE(data->GetByteCount(), SDK_MINI_PIECE_SIZE);
      delivered.insert(delivered.end(), data->GetData(), data->GetData() + data->GetByteCount());
    } else if (msg->GetType() == SDK_MSG_TAG_LONG) {
      EXPECT_TRUE(delivered.empty()) << "attributes come before the data";
      longs[static_cast<SDKMsgTagLongC&>(*msg).tag] = static_cast<SDKMsgTagLongC&>(*msg).value;
    } else if (msg->GetType() == SDK_MSG_TAG_RAT) {
      const auto& rat = static_cast<SDKMsgTagRatC&>(*msg);
      if (rat.tag == 282) resolution = rat.numerator == 300 && rat.denominator == 1;
    }
  }
  EXPECT_EQ(delivered, pixels);
  // Indexing the map yields 0 for a tag that never came, so a missing attribute fails against
  // these nonzero values.
  EXPECT_EQ(longs[256], kWidth);
  EXPECT_EQ(longs[257], kLength);
  EXPECT_EQ(longs[258], 8);
  EXPECT_TRUE(resolution);
}

}  // namespace

namespace {

// Closes a connected bridge, then sends through a second bridge that was never connected. The
// second one must not inherit the first one's target, so the first queue has to stay empty.
TEST(BridgeClose, AClosedBridgesQueueGetsNoLaterMessage) {
  auto queue = std::make_unique<SDKQueueC>();
  SDKMiniTargetC target{0, queue.get()};
  LkModuleRecord first{};
  ASSERT_EQ(LkOpenModule(SDKMiniFilterFunc, nullptr, &first, 1), 0);
  ASSERT_EQ(LkConnectModule(&first, 0, &target), 0);
  SDKCloseMiniFilter(first);
  // Closing clears the record's entry pointer, so a closed record cannot be called any more.
  EXPECT_EQ(first.entry, nullptr);
  // A bridge not yet connected only passes its messages to the default
  // handling.
  LkModuleRecord second{};
  ASSERT_EQ(LkOpenModule(SDKMiniFilterFunc, nullptr, &second, 1), 0);
  EXPECT_EQ(second.entry(second.context, ZEF_DRV_NZONE, 0, nullptr), 0);
  EXPECT_TRUE(queue->IsEmpty());
  SDKCloseMiniFilter(second);
}

}  // namespace

// Two image stages of two driver instances running at once, each with a
// bridge of its own.
TEST(BridgesSideBySideTest, EachBridgeQueuesIntoItsOwnTarget) {
  SDKQueueC queues[2];
  SDKMiniTargetC targets[2] = {{0, &queues[0]}, {0, &queues[1]}};
  LkModuleRecord bridges[2] = {};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(LkOpenModule(SDKMiniFilterFunc, nullptr, &bridges[k], 1), 0);
    ASSERT_EQ(LkConnectModule(&bridges[k], 0, &targets[k]), 0);
  }
  // Sends the bridge's own index as the tag's value. A message that lands in the wrong queue then
  // shows a value different from that queue's index.
  const auto send = [&](int k, long tag) {
    bridges[k].entry(bridges[k].context, ZEF_TAG_SET_LONG, tag, reinterpret_cast<void*>(static_cast<long>(k)));
  };
  // The first one's closing leaves the second one's target in place.
  send(0, 1);
  send(1, 2);
  SDKCloseMiniFilter(bridges[0]);
  send(1, 3);
  // Tag 1 went through bridge 0. Tags 2 and 3 went through bridge 1, one before and one after
  // bridge 0 was closed.
  const struct {
    int queue;
    std::vector<long> tags;
  } expected[] = {{0, {1}}, {1, {2, 3}}};
  for (const auto& e : expected) {
    std::vector<long> tags;
    while (!queues[e.queue].IsEmpty()) {
      const MsgPtr msg(queues[e.queue].Get(0, nullptr, 0));
      ASSERT_EQ(msg->GetType(), SDK_MSG_TAG_LONG);
      const auto& tag = static_cast<SDKMsgTagLongC&>(*msg);
      EXPECT_EQ(tag.value, e.queue);
      tags.push_back(tag.tag);
    }
    EXPECT_EQ(tags, e.tags) << "queue " << e.queue;
  }
  SDKCloseMiniFilter(bridges[1]);
}
