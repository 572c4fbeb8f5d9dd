// The scanner's network link from the driver's side of the socket: the
// exact messages in both directions, one answer of exactly the expected
// length per data message, the link faults, and what a broken message does.
#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"
#include "support/para.h"

namespace simtest {
namespace {

const Bytes kSessionOpen = {0x49, 0x53, 0x21, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x07,
                            0x00, 0x00, 0x01, 0xA0, 0x04, 0x00, 0x00, 0x01, 0x2C};
const Bytes kSessionClose = {0x49, 0x53, 0x21, 0x01, 0x00, 0x0C, 0, 0, 0, 0, 0, 0};

Bytes Whole(const std::optional<LinkMessage>& m) {
  if (!m) return Text("<closed>");
  Bytes all = m->header;
  all.insert(all.end(), m->payload.begin(), m->payload.end());
  return all;
}

Bytes Answer(uint8_t type, const Bytes& payload) {
  const uint32_t n = static_cast<uint32_t>(payload.size());
  Bytes m = {0x49, 0x53, type, 0x00, 0x00, 0x0C, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 0, 0};
  m.reserve(m.size() + payload.size());
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}

class LinkTest : public ::testing::Test {
 protected:
  LinkTest() {
    setup_ = SetupFor("KR-3400");
    setup_.listen = "127.0.0.2";
    setup_.port = 0;
  }
  void Start() { sim_ = std::make_unique<krvsim::Sim>(setup_); }
  LinkTransport Connect() { return LinkTransport("127.0.0.2", sim_->Port()); }

  krvsim::SimSetup setup_;
  std::unique_ptr<krvsim::Sim> sim_;
};

TEST_F(LinkTest, MessagesInBothDirectionsAreExact) {
  Start();
  LinkTransport link = Connect();
  EXPECT_EQ(Whole(link.Receive()), Answer(0x21, {0, 0, 0, 0}));
  link.SendRaw(kSessionOpen);
  EXPECT_EQ(Whole(link.Receive()), Answer(0x21, {0x00}));
  link.SendRaw(DataMessage({0x1C, 'X'}, 1));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, {0x06}));
  // A header with a data block gets an empty answer, the block the reply header.
  link.SendRaw(DataMessage(Text("PARAx0000004"), 0));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, {}));
  link.SendRaw(DataMessage(Text("#ADF"), 64));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, ReplyBytes("PARA", 0)));
  // RESA's data block comes with an empty data message asking for it.
  link.SendRaw(DataMessage(Text("RESAx0000000"), 64));
  const std::string counters = "#FB CNT i0003310#ADFSCNTi0041200#ADFDCNTi0017750#ADFRKITi0058950";
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, ReplyBytes("RESA", 0x40)));
  link.SendRaw(DataMessage({}, 64));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, Text(counters)));
  // The session close has no answer: the next message answers FIN.
  link.SendRaw(kSessionClose);
  link.SendRaw(DataMessage(Text("FIN x0000000"), 64));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, ReplyBytes("FIN ", 0)));
}

TEST_F(LinkTest, BrokenMessagesCloseTheConnectionAndTheNextOneIsServed) {
  Start();
  Bytes badMagic = DataMessage(Text("INFOx0000000"), 64);
  badMagic[0] = 'J';
  Bytes lengthsDisagree = DataMessage(Text("INFOx0000000"), 64);
  lengthsDisagree[15] = 11;  // data length 11 in a 12-byte payload
  const Bytes hugePayload = {0x49, 0x53, 0x20, 0x00, 0x00, 0x0C, 0x10, 0x00, 0x00, 0x01, 0, 0};
  const Bytes noLengths = {0x49, 0x53, 0x20, 0x00, 0x00, 0x0C, 0, 0, 0, 4, 0, 0, 1, 2, 3, 4};
  for (const Bytes& broken : {badMagic, lengthsDisagree, hugePayload, noLengths}) {
    LinkTransport link = Connect();
    ASSERT_TRUE(link.Receive());
    link.SendRaw(broken);
    EXPECT_FALSE(link.Receive());
  }
  LinkTransport next = Connect();
  EXPECT_TRUE(next.Receive());
}

TEST_F(LinkTest, OneConnectionIsServedAtATime) {
  Start();
  auto first = std::make_unique<LinkTransport>(Connect());
  ASSERT_TRUE(first->Receive());
  LinkTransport second = Connect();
  first->SendRaw(kSessionOpen);
  ASSERT_TRUE(first->Receive());
  first.reset();
  // The second is greeted only now that the first is gone.
  EXPECT_EQ(Whole(second.Receive()), Answer(0x21, {0, 0, 0, 0}));
}

TEST_F(LinkTest, ReadyMessageFaults) {
  setup_.faults = {"ready=01", "ready=short", "silent"};
  Start();
  LinkTransport busy = Connect();
  EXPECT_EQ(Whole(busy.Receive()), Answer(0x21, {0, 0, 0x01, 0}));
  busy.ShutdownWrite();
  EXPECT_FALSE(busy.Receive());
  LinkTransport cut = Connect();
  EXPECT_EQ(Whole(cut.Receive()), Answer(0x21, {0, 0}));
  cut.ShutdownWrite();
  EXPECT_FALSE(cut.Receive());
  LinkTransport silent = Connect();
  silent.SendRaw(kSessionOpen);
  silent.SendRaw(DataMessage({0x1C, 'X'}, 1));
  silent.ShutdownWrite();
  EXPECT_FALSE(silent.Receive()) << "a silent scanner sends nothing at all";
  // Each fault was for one connection.
  LinkTransport normal = Connect();
  EXPECT_EQ(Whole(normal.Receive()), Answer(0x21, {0, 0, 0, 0}));
}

TEST_F(LinkTest, ShortAnswers) {
  setup_.faults = {"short03=STAT", "short=CAN"};
  Start();
  LinkTransport link = Connect();
  ASSERT_TRUE(link.Receive());
  link.SendRaw(kSessionOpen);
  ASSERT_TRUE(link.Receive());
  // Led by 03, then the real answer follows for the driver's second read.
  link.SendRaw(DataMessage(Text("STATx0000000"), 64));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, {0x03}));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, ReplyBytes("STAT", 0)));
  // Without it, the start of the answer is all that comes.
  link.SendRaw(DataMessage(Text("CAN x0000000"), 64));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, Text("CAN x00000")));
  link.SendRaw(DataMessage(Text("FIN x0000000"), 64));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, ReplyBytes("FIN ", 0)));
}

TEST_F(LinkTest, SilentFromACommandOn) {
  setup_.faults = {"silent=TRDT"};
  Start();
  LinkTransport link = Connect();
  ASSERT_TRUE(link.Receive());
  link.SendRaw(DataMessage(Text("STATx0000000"), 64));
  EXPECT_EQ(Whole(link.Receive()), Answer(0x20, ReplyBytes("STAT", 0)));
  link.SendRaw(DataMessage(Text("TRDTx0000000"), 64));
  link.SendRaw(DataMessage(Text("FIN x0000000"), 64));
  link.ShutdownWrite();
  EXPECT_FALSE(link.Receive());
}

TEST_F(LinkTest, ConnectionClosesInTheMiddleOfAPage) {
  setup_.faults = {"close=1,2"};
  setup_.options.chunkBytes = 1000;
  Start();
  {
    LinkTransport link = Connect();
    ASSERT_TRUE(link.ReadyMessage());
    ScriptedDriver driver(link);
    ParaFields fields;
    fields.source = "#ADF";
    fields.width = 800;
    fields.length = 40;
    driver.Exchange('X', "PARA", BuildPara(fields));
    driver.Exchange('X', "TRDT");
    const Reply first = driver.Command("IMG ");
    EXPECT_TRUE(first.Has("#pst")) << first.Tokens();
    link.SetExpected(64);
    link.Write(Text("IMG x0000000"));
    EXPECT_FALSE(link.Receive()) << "the second IMG reply never comes";
  }
  // The scanner takes the driver's next connection.
  LinkTransport again = Connect();
  EXPECT_TRUE(again.Receive());
}

}  // namespace
}  // namespace simtest
