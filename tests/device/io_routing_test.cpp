// The device I/O routing: reads and writes as GenericCDB requests served
// by the instance that owns the device, and over the scanner's network link
// with its session and its repeated short reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/krv400.h"
#include "device/loopback_peer.h"
#include "device/scanner_replies.h"
#include "transport/sdkgeneric.h"
#include "win32/clock.h"

namespace {

using zeftest::AsBytes;
using zeftest::LoopbackPeer;
using zeftest::PeerConnection;
using zeftest::RaisedCode;

// Exercises KRV400IoC in two ways. The first tests hand it requests with no scanner attached, or
// with state flag 1 set; the LinkRoutingTest ones connect it to a LoopbackPeer that plays a script
// on its own thread. A link test calls Serve, then Connect, then reads or writes, and joins the
// peer before it looks at the received messages, because the peer's thread fills that list.
// RaisedCode makes an exception comparable as a number, with 0 for a call that raised nothing.
std::vector<uint8_t> Request(uint32_t operation) { return {0, 0, 0, static_cast<uint8_t>(operation)}; }

TEST(GenericRequests, AReadWithNoDeviceReportsNotResponding) {
  KRV400IoC io;
  std::vector<uint8_t> data(100, 0);
  io.ServeGenericCDB(Request(SDK_GENERIC_READ), data, SRB_DIR_IN);
  EXPECT_EQ(data, std::vector<uint8_t>(100, KRV_UNREAD_FILL));
  std::vector<uint8_t> result(8, 0x77);
  // The outcome is kept between requests, so the same object must serve both. 65536 - 4710 is
  // 60826, or 0xED9A, and 0xFFFF in front carries the sign; the 100 is the size of the read's
  // data.
  io.ServeGenericCDB(Request(SDK_GENERIC_REPORT_RESULT), result, SRB_DIR_IN);
  // -4710 and 100, big-endian.
  EXPECT_EQ(result, (std::vector<uint8_t>{0xFF, 0xFF, 0xED, 0x9A, 0x00, 0x00, 0x00, 0x64}));
}

TEST(GenericRequests, AReportFillsAtMostItsData) {
  KRV400IoC io;
  std::vector<uint8_t> data(10, 0);
  io.ServeGenericCDB(Request(SDK_GENERIC_READ), data, SRB_DIR_IN);
  std::vector<uint8_t> shortResult(3, 0x77);
  // The report is cut, not refused: the first three bytes of the same code arrive and its last
  // byte, 0x9A, is dropped.
  io.ServeGenericCDB(Request(SDK_GENERIC_REPORT_RESULT), shortResult, SRB_DIR_IN);
  EXPECT_EQ(shortResult, (std::vector<uint8_t>{0xFF, 0xFF, 0xED}));
}

TEST(GenericRequests, ReadsAndWritesThroughMessagesRaiseTheResult) {
  KRV400IoC io;
  std::vector<uint8_t> buffer(16, 0x11);
  EXPECT_EQ(RaisedCode([&] { io.Read(buffer); }), KRV_ERR_NOT_RESPONDING);
  EXPECT_EQ(RaisedCode([&] { io.Write(AsBytes("INFOx0000000")); }), KRV_ERR_NOT_RESPONDING);
}

TEST(GenericRequests, ASimulatedDeviceReadsZerosAndAcceptsWrites) {
  KRV400IoC io;
  io.SetStateFlag(1);
  std::vector<uint8_t> buffer(16, 0x11);
  // The return is 0 although 16 bytes were filled; over the network link the same call returns the
  // byte count. The 0x11 put in beforehand shows that the zeros come from the read.
  EXPECT_EQ(io.Read(buffer), 0u);
  EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0));
  EXPECT_EQ(RaisedCode([&] { io.Write(AsBytes("INFOx0000000")); }), 0);
}

TEST(GenericRequests, AStandardInquiryIsNotCarriedOut) {
  KRV400IoC io;
  io.SetStateFlag(1);
  // The two commands differ only in their length byte, 0x24 (36) here and 0x60 (96) below, and
  // that alone decides whether the buffer is touched.
  const std::vector<uint8_t> inquiry = {0x12, 0x00, 0x00, 0x00, 0x24, 0x00};
  std::vector<uint8_t> data(36, 0x42);
  io.PassThrough(inquiry, data, SRB_DIR_IN);
  EXPECT_EQ(data, std::vector<uint8_t>(36, 0x42));
  // Any other command is served: a simulated device's data in are zeros.
  const std::vector<uint8_t> longer = {0x12, 0x00, 0x00, 0x00, 0x60, 0x00};
  io.PassThrough(longer, data, SRB_DIR_IN);
  EXPECT_EQ(data, std::vector<uint8_t>(36, 0));
}

TEST(StatusCheck, AFailedCommandIsAnInputOutputError) {
  KRV400IoC io;
  EXPECT_EQ(RaisedCode([&] { io.CheckStatus(SDK_ERR_COMMAND_FAILED, nullptr); }), KRV_ERR_IO);
  // Busy keeps its own code; the general failure above is the one that is replaced.
  EXPECT_EQ(RaisedCode([&] { io.CheckStatus(SDK_ERR_DEVICE_BUSY, nullptr); }), SDK_ERR_DEVICE_BUSY);
  EXPECT_EQ(RaisedCode([&] { io.CheckStatus(0, nullptr); }), 0);
}

TEST(StillImageDevices, TheFamilyTitleStartsTheName) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // The comparison ignores case and accepts anything after the title, so "#2 (USB)" passes, while
  // a title one character short is refused. A null name is refused too.
  for (const Case c :
       {Case{"TOVAK KR-2400/3400/4400", true}, Case{"tovak kr-2400/3400/4400 #2 (USB)", true},
        Case{"TOVAK KR-2400", false}, Case{"TOVAK KR-2400/3400/440", false}, Case{"", false}, Case{nullptr, false}})
    EXPECT_EQ(KRV400IoC::AcceptsStiDeviceName(c.name), c.accepted) << (c.name ? c.name : "null");
}

// The I/O part connected to a scripted scanner over the network link.
class LinkRoutingTest : public ::testing::Test {
 protected:
  // Serve has to come first, because until then no thread accepts the connection or sends the
  // ready message.
  void Connect() { io_.Connect(peer_.Address().c_str()); }

  // Members are destroyed in reverse order: the I/O part goes first, and the peer, whose
  // destructor ends a script that still waits, goes last.
  LoopbackPeer peer_;
  zefwin::ScopedVirtualClock clock_{0};
  KRV400IoC io_;
};

TEST_F(LinkRoutingTest, TheFirstWriteOpensTheSession) {
  peer_.Serve([](PeerConnection& c) {
    c.Send(zeftest::ReadyPayload());
    zeftest::PeerMessage message;
    c.Receive(message);
    // This answers the session open, the first message to arrive. The data messages after it are
    // collected without an answer.
    c.Send({0x06});
    c.ReceiveUntilClosed();
  });
  Connect();
  // This write produces two messages, the session open and its own data. The next one adds only
  // its data.
  io_.Write(AsBytes("\x1CX"));
  io_.Write(AsBytes("INFOx0000000"));
  io_.ReleaseNetworkLink();
  io_.ReleaseNetworkLink();
  io_.Disconnect();
  // The script runs until the connection ends, so joining before Disconnect would wait forever.
  peer_.Join();
  const auto& received = peer_.Connection().Received();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].header[2], NETLINK_TYPE_SESSION);
  EXPECT_EQ(received[0].header[3], NETLINK_SESSION_OPEN);
  EXPECT_EQ(received[1].Data(), AsBytes("\x1CX"));
  EXPECT_EQ(received[2].Data(), AsBytes("INFOx0000000"));
  // The session closes once.
  EXPECT_EQ(received[3].header[2], NETLINK_TYPE_SESSION);
  EXPECT_EQ(received[3].header[3], NETLINK_SESSION_CLOSE);
}

TEST_F(LinkRoutingTest, ANewConnectionOpensASessionOfItsOwn) {
  // Both rounds use the same io_. If the open session were remembered across Disconnect, the
  // second round would send one message instead of two.
  for (int round = 0; round < 2; ++round) {
    peer_.Serve([](PeerConnection& c) {
      c.Send(zeftest::ReadyPayload());
      zeftest::PeerMessage message;
      c.Receive(message);
      c.Send({0x06});
      c.ReceiveUntilClosed();
    });
    Connect();
    io_.Write(AsBytes("FIN x0000000"));
    io_.Disconnect();
    peer_.Join();
    const auto& received = peer_.Connection().Received();
    ASSERT_EQ(received.size(), 2u) << round;
    EXPECT_EQ(received[0].header[2], NETLINK_TYPE_SESSION) << round;
  }
}

TEST_F(LinkRoutingTest, AShortCancelReplyIsReadAgainAndReported) {
  const std::vector<uint8_t> header = zeftest::ReplyHeader("IMG ", 'x', "0000000", "#pen");
  peer_.Serve([&header](PeerConnection& c) {
    c.Send(zeftest::ReadyPayload());
    // The single byte 0x03 is the short answer; the full header follows as a message of its own,
    // and the repeated read must fetch it into the same buffer.
    c.Send({0x03});
    c.Send(header);
    c.ReceiveUntilClosed();
  });
  Connect();
  std::vector<uint8_t> buffer(64);
  // The code comes back as the return value, not as an exception, and the buffer is filled all the
  // same.
  EXPECT_EQ(static_cast<int32_t>(io_.Read(buffer)), KRV_ERR_SHORT_REPLY);
  EXPECT_EQ(buffer, header);
}

TEST_F(LinkRoutingTest, AReadPastTheBufferedMessageIsOutOfOrder) {
  peer_.Serve([](PeerConnection& c) {
    c.Send(zeftest::ReadyPayload());
    c.Send(std::vector<uint8_t>(100, 0x31));
    c.ReceiveUntilClosed();
  });
  Connect();
  std::vector<uint8_t> buffer(64);
  EXPECT_EQ(io_.Read(buffer), 64u);
  std::vector<uint8_t> tooMuch(40);
  // After 64 of 100 bytes 36 are left, so a request for 40 cannot be met.
  EXPECT_EQ(RaisedCode([&] { io_.Read(tooMuch); }), SDK_ERR_OUT_OF_ORDER);
}

TEST_F(LinkRoutingTest, NoScannerToConnectToIsNotResponding) {
  const std::string address = zeftest::UnusedLoopbackAddress();
  EXPECT_EQ(RaisedCode([&] { io_.Connect(address.c_str()); }), KRV_ERR_NOT_RESPONDING);
  EXPECT_FALSE(io_.IsNetworkLinkInUse());
}

TEST_F(LinkRoutingTest, ABusyScannerIsAskedOnceMoreAfterAPause) {
  peer_.Serve(
      [](PeerConnection& c) {
        c.Send({0x00, 0x00, 0x01});
        c.ReceiveUntilClosed();
      },
      2);
  const DWORD start = GetTickCount();
  EXPECT_EQ(RaisedCode([&] { Connect(); }), SDK_ERR_DEVICE_BUSY);
  // Two connections are served and the virtual clock moves by exactly one pause; a further retry
  // would show up as a longer time.
  EXPECT_EQ(GetTickCount() - start, KRV_RECONNECT_WAIT_MS);
  EXPECT_FALSE(io_.IsNetworkLinkInUse());
}

}  // namespace
