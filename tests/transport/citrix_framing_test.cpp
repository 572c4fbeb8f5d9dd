// The framing of the Citrix virtual channel: a message goes out as its
// length word and pieces of at most the maximum write size, arriving pieces
// are put together again with every announced length checked first, and the
// incoming queue gives out a message's bytes exactly as asked.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "citrix_bytes.h"
#include "transport/sdkcitrixbase.h"
#include "win32/clock.h"

namespace {

using Bytes = std::vector<uint8_t>;
using zeftest::CitrixLengthWord;
using zeftest::CitrixPattern;

// A channel that is open without a carrier: the test takes the outgoing
// pieces and puts the incoming messages.
class OpenChannel : public CCitrixBase {
 public:
  explicit OpenChannel(uint16_t maximum) {
    SetMaximumWriteSize(maximum);
    // Send and Receive both answer SDK_ERR_NET_RECEIVE on a channel that isn't open, so the flag
    // has to be set by hand here, where no carrier does it.
    SetOpen(true);
  }
  using CCitrixBase::PopOutgoing;
  // Takes the queue empty, oldest piece first, so a second call returns only what was sent since
  // the first.
  std::vector<Bytes> Outgoing() {
    std::vector<Bytes> pieces;
    while (std::optional<CBufferNode> node = PopOutgoing()) pieces.push_back(node->bytes);
    return pieces;
  }
};

// ---- Sending ----

struct SplitCase {
  uint32_t length;
  uint16_t maximum;
  std::vector<size_t> pieces;  // after the length word
};

TEST(CitrixSend, AMessageGoesAsItsLengthWordThenPiecesOfAtMostTheMaximumWriteSize) {
  // 10000 bytes at 1596 make six full pieces (9576 bytes) and a rest of 424. The 10 byte case
  // divides evenly and must not be followed by an empty piece.
  const SplitCase cases[] = {
      {10000, 1596, {1596, 1596, 1596, 1596, 1596, 1596, 424}},
      {1, 5, {1}},
      {10, 5, {5, 5}},
      {11, 5, {5, 5, 1}},
  };
  for (const SplitCase& c : cases) {
    OpenChannel channel(c.maximum);
    const Bytes message = CitrixPattern(c.length);
    EXPECT_EQ(channel.Send(message), static_cast<long>(c.length));
    const std::vector<Bytes> pieces = channel.Outgoing();
    // This has to be an ASSERT: the lines below index pieces[0] and c.pieces[i - 1], which is in
    // range only when the counts agree. The extra one is the length word, which travels as a piece
    // of its own.
    ASSERT_EQ(pieces.size(), c.pieces.size() + 1) << c.length << "/" << c.maximum;
    EXPECT_EQ(pieces[0], CitrixLengthWord(c.length));
    Bytes joined;
    for (size_t i = 1; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].size(), c.pieces[i - 1]) << c.length << "/" << c.maximum << " piece " << i;
      joined.insert(joined.end(), pieces[i].begin(), pieces[i].end());
    }
    EXPECT_EQ(joined, message);
  }
}

TEST(CitrixSend, AClosedChannelOrAMessageTheFrameCannotCarryIsRefused) {
  CCitrixBase closed;
  EXPECT_EQ(closed.Send(CitrixPattern(3)), SDK_ERR_NET_RECEIVE);
  OpenChannel channel(100);
  // An empty message has its own error code, different from that of a closed channel, and is
  // refused before anything is queued: not even a length word of 0 may go out.
  EXPECT_EQ(channel.Send({}), SDK_ERR_NET_BAD_LENGTH);
  EXPECT_TRUE(channel.Outgoing().empty());
}

// ---- Receiving ----

TEST(CitrixReceive, ReadsThatAddUpToTheMessageConsumeItExactly) {
  OpenChannel channel(100);
  const Bytes message = CitrixPattern(20);
  const Bytes next = CitrixPattern(3);
  channel.PutIncoming(message);
  channel.PutIncoming(next);
  Bytes head(4);
  Bytes rest(message.size() - 4);
  // The reads of 4 and 16 bytes end exactly at the end of the 20 byte message, so the 3 bytes of
  // the next one stay separate. The time-out of 0 keeps an empty queue from blocking the test.
  EXPECT_EQ(channel.Receive(head, 0), 4);
  EXPECT_EQ(channel.Receive(rest, 0), static_cast<long>(rest.size()));
  Bytes joined = head;
  joined.insert(joined.end(), rest.begin(), rest.end());
  EXPECT_EQ(joined, message);
  Bytes second(next.size());
  EXPECT_EQ(channel.Receive(second, 0), static_cast<long>(next.size()));
  EXPECT_EQ(second, next);
  EXPECT_EQ(channel.Receive(second, 0), 0) << "nothing is left";
}

TEST(CitrixReceive, AReadLongerThanTheMessageDropsItWithAnError) {
  OpenChannel channel(100);
  channel.PutIncoming(CitrixPattern(20));
  Bytes tooLong(21);
  // One byte more than the 20 that are there is an error, not a short read, and the whole message
  // goes with it. The following read of one byte therefore finds an empty queue and gets 0.
  EXPECT_EQ(channel.Receive(tooLong, 0), SDK_ERR_NET_RECEIVE);
  Bytes one(1);
  EXPECT_EQ(channel.Receive(one, 0), 0) << "the message is gone";
}

TEST(CitrixReceive, AClosedOrStoppedChannelGivesNothing) {
  CCitrixBase closed;
  Bytes buffer(4);
  EXPECT_EQ(closed.Receive(buffer, 0), SDK_ERR_NET_RECEIVE);
  OpenChannel stopped(100);
  stopped.Stop();
  // The wait has no limit, so a Receive that missed an earlier Stop would hang the test here.
  EXPECT_EQ(stopped.Receive(buffer, INFINITE), SDK_ERR_NET_RECEIVE);
}

TEST(CitrixReceive, AStopEndsAReceiveThatWaitsWithoutLimit) {
  OpenChannel channel(100);
  long answer = 0;
  // The thread may reach Receive before or after the Stop below. Both orders must give the same
  // error, so nothing needs to synchronise them. The answer is read only after the join.
  std::thread receiver([&] {
    Bytes buffer(4);
    answer = channel.Receive(buffer, INFINITE);
  });
  channel.Stop();
  receiver.join();
  EXPECT_EQ(answer, SDK_ERR_NET_RECEIVE);
}

TEST(CitrixReceive, AReceiveWithATimeOutGivesUpOnTheVirtualClock) {
  zefwin::ScopedVirtualClock clock(0, true);
  OpenChannel channel(100);
  Bytes buffer(4);
  // Running out of time gives 0, the same answer as an empty queue without a wait, and not an
  // error code.
  EXPECT_EQ(channel.Receive(buffer, 3000), 0);
  EXPECT_GE(GetTickCount(), 3000u);
}

// ---- Putting pieces together ----

struct UnpackCase {
  const char* what;
  std::vector<Bytes> pieces;
  std::vector<bool> complete;  // Add's answer for each piece
};

TEST(CitrixUnpacker, PiecesMakeTheAnnouncedMessageAndEverythingElseIsPassedOver) {
  const Bytes data = CitrixPattern(10);
  const Bytes first(data.begin(), data.begin() + 4);
  const Bytes second(data.begin() + 4, data.end());
  const Bytes ten = CitrixLengthWord(10);
  // In the overflow case 4 of 10 bytes are in, and 7 more would make 11. Only that piece is passed
  // over: the 4 bytes stay, and the right 6 still complete the message.
  const UnpackCase cases[] = {
      {"in pieces", {ten, first, second}, {false, false, true}},
      {"in one piece", {ten, data}, {false, true}},
      {"a piece before any length word", {CitrixPattern(6), ten, data}, {false, false, true}},
      {"length 0", {CitrixLengthWord(0), ten, data}, {false, false, true}},
      {"a length past the limit", {CitrixLengthWord(SDK_CITRIX_MAX_MESSAGE + 1), ten, data}, {false, false, true}},
      {"a piece that would overflow", {ten, first, CitrixPattern(7), second}, {false, false, false, true}},
  };
  for (const UnpackCase& c : cases) {
    CDataUnpacker unpacker;
    ASSERT_EQ(c.pieces.size(), c.complete.size()) << c.what;
    for (size_t i = 0; i < c.pieces.size(); ++i)
      EXPECT_EQ(unpacker.Add(c.pieces[i]), c.complete[i]) << c.what << " " << i;
    EXPECT_EQ(unpacker.Take(), data) << c.what;
    EXPECT_FALSE(unpacker.InMessage()) << c.what;
  }
}

TEST(CitrixUnpacker, TheLongestMessageMayBeAnnouncedAndGrowsWithWhatArrives) {
  CDataUnpacker unpacker;
  // The limit itself is still allowed; one more is passed over in the cases above.
  EXPECT_FALSE(unpacker.Add(CitrixLengthWord(SDK_CITRIX_MAX_MESSAGE)));
  EXPECT_TRUE(unpacker.InMessage());
  EXPECT_FALSE(unpacker.Add(CitrixPattern(100)));
  // Take also works on an unfinished message, and its size follows the 100 bytes that arrived, not
  // the length announced.
  EXPECT_EQ(unpacker.Take().size(), 100u);
}

}  // namespace
