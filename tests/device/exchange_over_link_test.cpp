// The command exchange over the scanner's network link: what each data
// message tells the scanner to answer with, and the empty messages that
// fetch a reply data block and take the answer to a command header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/krv400.h"
#include "device/loopback_peer.h"
#include "device/scanner_replies.h"
#include "win32/clock.h"

namespace {

using zeftest::AsBytes;
using zeftest::ReplyHeader;

class ExchangeOverLinkTest : public ::testing::Test {
 protected:
  zeftest::LoopbackPeer peer_;
  zefwin::ScopedVirtualClock clock_{0};
  KRV400DriverC driver_;
};

TEST_F(ExchangeOverLinkTest, EachWriteCarriesTheLengthOfItsAnswer) {
  const std::string info(16, 'i');
  peer_.Serve(zeftest::AnswerInTurn({
      {0x06},               // the link session
      ReplyHeader("FIN "),  // a finish, so that the next command opens a session
      {KRV_ACK_ACCEPT},     // the command session
      ReplyHeader("INFO", 'x', "0000010"),
      AsBytes(info),
      {},  // the header of a command with data
      ReplyHeader("PARA"),
  }));
  driver_.Connect(peer_.Address().c_str());
  std::string reply;
  driver_.SendFinish();
  driver_.Command('X', "INFO", reply);
  EXPECT_EQ(reply, info);
  driver_.Exchange('X', "PARA", reply, AsBytes("#ADF"));
  EXPECT_EQ(reply, zeftest::AsText(ReplyHeader("PARA")));
  driver_.Disconnect();
  peer_.Join();

  const auto& received = peer_.Connection().Received();
  ASSERT_EQ(received.size(), 7u);
  std::vector<uint32_t> expected;
  std::vector<std::string> data;
  for (size_t i = 1; i < received.size(); ++i) {
    expected.push_back(received[i].ExpectedReplyLength());
    data.push_back(zeftest::AsText(received[i].Data()));
  }
  EXPECT_EQ(expected, (std::vector<uint32_t>{64, 1, 64, 16, 0, 64}));
  EXPECT_EQ(data, (std::vector<std::string>{"FIN x0000000", "\x1CX", "INFOx0000000", "", "PARAx0000004", "#ADF"}));
}

TEST_F(ExchangeOverLinkTest, TheDriverEndClosesTheLinkSession) {
  peer_.Serve(zeftest::AnswerInTurn({{0x06}, ReplyHeader("FIN ")}));
  driver_.Connect(peer_.Address().c_str());
  driver_.SendFinish();
  driver_.OnEndDriver();
  driver_.Disconnect();
  peer_.Join();
  const auto& received = peer_.Connection().Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[2].header, (std::vector<uint8_t>{0x49, 0x53, 0x21, 0x01, 0x00, 0x0C, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
