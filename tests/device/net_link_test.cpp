// The network link's messages and its buffered reads, over a scripted
// socket: what the link sends, byte for byte, and how it hands out what
// the scanner's messages carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "device/krv400link.h"
#include "device/scanner_replies.h"

namespace {

using zeftest::RaisedCode;

// A link whose socket is a script: sends are recorded, receives are served
// from the scripted incoming bytes at most `piece` bytes at a time, and a
// receive with nothing scripted is a connection the scanner closed.
class ScriptedLink : public DeviceNetSocketC {
 public:
  // Each call adds one entry, so a test can see from the size of `sent` that header and data went
  // out in a single send. The full length is returned, as if the socket had taken everything.
  long SendRaw(std::span<const uint8_t> bytes) override {
    sent.emplace_back(bytes.begin(), bytes.end());
    return static_cast<long>(bytes.size());
  }
  long RecvRaw(std::span<uint8_t> buffer) override {
    // Counted before the check below, so even a receive that raises is included. Tests compare
    // this count to show that a read was served from the link's buffer.
    ++receives;
    if (incoming.empty()) SDKThrow(KRV_ERR_NOT_RESPONDING);
    // The smallest of three limits: the room in the buffer, what is left of the script, and the
    // piece size. With a piece of 5, a 12-byte header arrives as 5, 5 and 2 bytes.
    const size_t count = std::min({buffer.size(), incoming.size(), piece});
    std::copy_n(incoming.begin(), count, buffer.begin());
    incoming.erase(incoming.begin(), incoming.begin() + static_cast<long>(count));
    return static_cast<long>(count);
  }
  // A message from the scanner with this payload.
  void Incoming(const std::vector<uint8_t>& payload) {
    // The length goes into bytes 6 to 9, highest byte first, as in the messages the link sends.
    const auto n = static_cast<uint32_t>(payload.size());
    const uint8_t header[] = {'I',        'S', 0x20, 0, 0, 0x0C, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8),
                              uint8_t(n), 0,   0};
    incoming.insert(incoming.end(), std::begin(header), std::end(header));
    incoming.insert(incoming.end(), payload.begin(), payload.end());
  }

  std::vector<std::vector<uint8_t>> sent;
  std::deque<uint8_t> incoming;
  // Larger than any message scripted here, so nothing is split unless a test lowers it.
  size_t piece = 1 << 20;
  int receives = 0;
};

std::vector<uint8_t> Counting(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> bytes(n);
  // Neighbouring bytes differ, so data copied from the wrong offset shows up. Values wrap from 255
  // to 0.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

TEST(NetLinkMessages, AnEmptyDataMessageOnlyAsksForTheReply) {
  ScriptedLink link;
  // Has to be set before the send, since the length travels in the last four bytes of this
  // message: 64 is 0x40. The payload is then 8 bytes long, two lengths and no data.
  link.SetExpectedReplyLength(64);
  EXPECT_EQ(link.SendCommand(NETLINK_TYPE_DATA, {}), 0);
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], (std::vector<uint8_t>{0x49, 0x53, 0x20, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x08,
                                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40}));
}

TEST(NetLinkMessages, ADataMessageCarriesItsLengthsThenTheData) {
  ScriptedLink link;
  // Four different bytes make a wrong byte order visible. The payload length is 0x14, or 20: two
  // lengths of 4 bytes and the 12 bytes of data.
  link.SetExpectedReplyLength(0x01020304);
  link.SendCommand(NETLINK_TYPE_DATA, zeftest::AsBytes("PARAx0000064"));
  std::vector<uint8_t> expected = {0x49, 0x53, 0x20, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x14,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x02, 0x03, 0x04};
  const std::vector<uint8_t> data = zeftest::AsBytes("PARAx0000064");
  expected.insert(expected.end(), data.begin(), data.end());
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], expected);
}

TEST(NetLinkMessages, SessionOpenAndClose) {
  ScriptedLink link;
  // No incoming bytes are scripted, so a receive in either call would raise. Both messages have
  // 0x21 in byte 2, where data messages have 0x20, and byte 3 tells open (0) from close (1).
  link.OpenSession();
  link.CloseSession();
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[0], (std::vector<uint8_t>{0x49, 0x53, 0x21, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,
                                                0x01, 0xA0, 0x04, 0x00, 0x00, 0x01, 0x2C}));
  EXPECT_EQ(link.sent[1],
            (std::vector<uint8_t>{0x49, 0x53, 0x21, 0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  // Neither waits for an answer.
  EXPECT_EQ(link.receives, 0);
}

TEST(NetLinkReads, ALongMessageIsHandedOutFromItsBuffer) {
  ScriptedLink link;
  const std::vector<uint8_t> payload = Counting(100);
  link.Incoming(payload);
  std::vector<uint8_t> first(64);
  EXPECT_EQ(link.Read(first), 64);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), payload.begin()));
  // Remembered to show that the last 36 bytes come from the buffer without another receive.
  const int receivesAfterFirst = link.receives;

  // More than is left: refused, and the buffer not touched.
  std::vector<uint8_t> tooMuch(40, 0xEE);
  // 36 bytes are left and 40 are asked for. The refusal is returned, not raised, and the 36 remain
  // available to the next read.
  EXPECT_EQ(link.Read(tooMuch), NETLINK_FAILED);
  EXPECT_EQ(tooMuch, std::vector<uint8_t>(40, 0xEE));

  std::vector<uint8_t> rest(36);
  EXPECT_EQ(link.Read(rest), 36);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), payload.begin() + 64));
  EXPECT_EQ(link.receives, receivesAfterFirst);

  // Used up: the next read takes a new message.
  link.Incoming(Counting(4, 0x80));
  std::vector<uint8_t> next(4);
  EXPECT_EQ(link.Read(next), 4);
  EXPECT_EQ(next, Counting(4, 0x80));
}

TEST(NetLinkReads, AnEmptyReadTakesAnEmptyAnswerAndKeepsAFullOne) {
  ScriptedLink link;
  link.Incoming({});
  EXPECT_EQ(link.Read({}), 0);
  // The header of the empty message was consumed even though the caller asked for no bytes.
  EXPECT_TRUE(link.incoming.empty());

  // A message with content is also received by an empty read, but it stays in the buffer. The
  // following read gets all 8 bytes with no further receive.
  link.Incoming(Counting(8));
  EXPECT_EQ(link.Read({}), 0);
  std::vector<uint8_t> kept(8);
  const int receives = link.receives;
  EXPECT_EQ(link.Read(kept), 8);
  EXPECT_EQ(kept, Counting(8));
  EXPECT_EQ(link.receives, receives);
}

TEST(NetLinkReads, AShortAnswerGivesItsBytesAndACode) {
  struct Case {
    uint8_t first;
    long code;
  };
  // Both answers are 10 bytes for a 64-byte buffer; the first byte alone decides the code, 0x03
  // for a short reply and 0x04 for out of order.
  for (const Case c : {Case{0x03, KRV_ERR_SHORT_REPLY}, Case{0x04, SDK_ERR_OUT_OF_ORDER}}) {
    ScriptedLink link;
    link.Incoming(Counting(10, c.first));
    link.Incoming(Counting(2, 0x70));
    std::vector<uint8_t> buffer(64, 0);
    EXPECT_EQ(link.Read(buffer), c.code);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 10, Counting(10, c.first).begin()));
    // The short message is gone: the next read is served by the next one.
    std::vector<uint8_t> next(2);
    EXPECT_EQ(link.Read(next), 2);
    EXPECT_EQ(next, Counting(2, 0x70));
  }
}

TEST(NetLinkReads, AMessageArrivingInPiecesIsReadWhole) {
  ScriptedLink link;
  // Neither the 12-byte header nor the 64-byte payload is a multiple of 5, so both end in a
  // partial piece.
  link.piece = 5;
  link.Incoming(Counting(64));
  std::vector<uint8_t> buffer(64);
  EXPECT_EQ(link.Read(buffer), 64);
  EXPECT_EQ(buffer, Counting(64));
}

TEST(NetLinkReads, AnOversizedPayloadIsRefusedBeforeItIsRead) {
  ScriptedLink link;
  // The length field reads 0x10000001, one more than 2 to the power of 28. The single byte put
  // after the header must still be there afterwards, which shows that the refusal came from the
  // header alone.
  const uint8_t header[] = {'I', 'S', 0x20, 0, 0, 0x0C, 0x10, 0x00, 0x00, 0x01, 0, 0};
  link.incoming.assign(std::begin(header), std::end(header));
  link.incoming.push_back(0x55);
  std::vector<uint8_t> buffer(64);
  EXPECT_EQ(RaisedCode([&] { link.Read(buffer); }), SDK_ERR_OUT_OF_ORDER);
  EXPECT_EQ(link.incoming.size(), 1u);
}

TEST(NetLinkReads, OnlyThePayloadLengthOfAHeaderIsRead) {
  ScriptedLink link;
  // Apart from the length in bytes 6 to 9, which is 2, the header differs from a regular one
  // wherever it can be told apart. The last two values, 0xAB and 0xCD, are already the payload.
  const uint8_t header[] = {'x', 'y', 0x77, 9, 9, 0x30, 0x00, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xAB, 0xCD};
  link.incoming.assign(std::begin(header), std::end(header));
  std::vector<uint8_t> buffer(2);
  EXPECT_EQ(link.Read(buffer), 2);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{0xAB, 0xCD}));
}

}  // namespace
