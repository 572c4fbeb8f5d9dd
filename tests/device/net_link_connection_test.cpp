// The network link over real loopback connections to a scripted scanner:
// the connect with its ready message and its 30-second budget, name
// resolution, and the codes of a connection that closes or falls silent.
// Every wait runs on the virtual clock.
#include <gtest/gtest.h>

#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "device/krv400link.h"
#include "device/loopback_peer.h"
#include "device/scanner_replies.h"
#include "win32/clock.h"

namespace {

using zeftest::LoopbackPeer;
using zeftest::PeerConnection;
using zeftest::RaisedCode;

// Checks the codes DeviceNetSocketC returns or raises. Each test gives the peer its script before
// it connects. Where a wait has to run out while the peer stays silent, the blocking call goes to
// a second thread; the test waits until that thread is blocked on its socket and then moves the
// clock. A scanner that cannot be reached makes Connect return NETLINK_FAILED, whereas a busy,
// malformed or missing ready message raises a code.
class NetLinkConnectionTest : public ::testing::Test {
 protected:
  // The peer outlives the link, whose Windows Sockets it shares.
  LoopbackPeer peer_;
  zefwin::ScopedVirtualClock clock_{5000};
  DeviceNetSocketC link_;
};

TEST_F(NetLinkConnectionTest, TheReadyMessageCompletesTheConnect) {
  peer_.Serve([](PeerConnection& c) {
    c.Send(zeftest::ReadyPayload());
    c.Send({0x11, 0x22});
    c.ReceiveUntilClosed();
  });
  EXPECT_EQ(link_.Connect(peer_.Address().c_str()), 0);
  EXPECT_TRUE(link_.IsConnected());
  std::vector<uint8_t> bytes(2);
  // Connect has already consumed the ready message, so the first read gets the one after it.
  EXPECT_EQ(link_.Read(bytes), 2);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x11, 0x22}));
}

TEST_F(NetLinkConnectionTest, AHostNameIsResolvedByName) {
  // The name must be known before Connect looks it up; it is removed again at the end of the test.
  ASSERT_TRUE(zefwin::SetHostAddress("scanner.office", peer_.Address().c_str()));
  peer_.Serve([](PeerConnection& c) {
    c.Send(zeftest::ReadyPayload());
    c.ReceiveUntilClosed();
  });
  EXPECT_EQ(link_.Connect("scanner.office"), 0);
  zefwin::ClearHostAddresses();
}

struct ReadyCase {
  std::vector<uint8_t> payload;
  long code;
};

void PrintTo(const ReadyCase& c, std::ostream* out) {
  *out << c.payload.size() << " bytes";
  // The cast prints each byte as a number; a uint8_t would be written as a character.
  for (const uint8_t byte : c.payload) *out << " " << int(byte);
}

class ReadyMessageTest : public NetLinkConnectionTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(ReadyMessageTest, WhatTheScannerSaysFirstDecides) {
  const std::vector<uint8_t> payload = GetParam().payload;
  // The payload is captured by value because the peer's thread can still be running when the test
  // body has returned.
  peer_.Serve([payload](PeerConnection& c) {
    c.Send(payload);
    c.ReceiveUntilClosed();
  });
  EXPECT_EQ(RaisedCode([&] { link_.Connect(peer_.Address().c_str()); }), GetParam().code);
}

// The third byte decides: 05 07 00 connects although its first two bytes are not zero, and 00 00
// 01 is busy. Payloads of two bytes or none are too short to hold it and count as out of order.
INSTANTIATE_TEST_SUITE_P(Payloads, ReadyMessageTest,
                         ::testing::Values(ReadyCase{{0x05, 0x07, 0x00}, 0},
                                           ReadyCase{{0x00, 0x00, 0x01}, SDK_ERR_DEVICE_BUSY},
                                           ReadyCase{{0x00, 0x00}, SDK_ERR_OUT_OF_ORDER},
                                           ReadyCase{{}, SDK_ERR_OUT_OF_ORDER}));

TEST_F(NetLinkConnectionTest, AReadyMessageThatDoesNotComeEndsWithTheBudget) {
  peer_.Serve([](PeerConnection& c) { c.ReceiveUntilClosed(); });
  auto connect =
      std::async(std::launch::async, [&] { return RaisedCode([&] { link_.Connect(peer_.Address().c_str()); }); });
  // Without this the clock could move before the connect starts to wait; its budget would then
  // count from the later time and get() would never return.
  zefwin::AwaitSocketWaiters(1);
  zefwin::AdvanceVirtualClock(NETLINK_CONNECT_BUDGET_MS - 1);
  // One millisecond short of the budget the connect must be waiting again, and the check below
  // only looks without blocking. The last millisecond then ends it.
  zefwin::AwaitSocketWaiters(1);
  EXPECT_EQ(connect.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  zefwin::AdvanceVirtualClock(1);
  EXPECT_EQ(connect.get(), SDK_ERR_QUEUE_TIMEOUT);
}

TEST_F(NetLinkConnectionTest, NoScannerAtTheAddressGivesUpAfterTheBudget) {
  const std::string address = zeftest::UnusedLoopbackAddress();
  const DWORD start = GetTickCount();
  EXPECT_EQ(link_.Connect(address.c_str()), NETLINK_FAILED);
  // The test never moves the clock itself, so the time that has passed comes from the link's own
  // waits.
  EXPECT_GE(GetTickCount() - start, NETLINK_CONNECT_BUDGET_MS);
  EXPECT_FALSE(link_.IsConnected());
}

TEST_F(NetLinkConnectionTest, AnAddressThatCannotBeHadFailsAtOnce) {
  const DWORD start = GetTickCount();
  EXPECT_EQ(link_.Connect("no-such-scanner"), NETLINK_FAILED);
  EXPECT_EQ(link_.Connect(std::string(NETLINK_ADDRESS_MAX + 1, '1').c_str()), NETLINK_FAILED);
  // Neither the unknown name nor the address one character over the limit may use up any of the
  // budget.
  EXPECT_EQ(GetTickCount(), start);
}

TEST_F(NetLinkConnectionTest, AConnectionTheScannerClosedIsNotResponding) {
  peer_.Serve([](PeerConnection& c) {
    c.Send(zeftest::ReadyPayload());
    c.Close();
  });
  ASSERT_EQ(link_.Connect(peer_.Address().c_str()), 0);
  // Makes sure the peer has closed its end before the read begins.
  peer_.Join();
  std::vector<uint8_t> bytes(64);
  EXPECT_EQ(RaisedCode([&] { link_.Read(bytes); }), KRV_ERR_NOT_RESPONDING);
  // Writing to it and reading again give the same code, never a hang.
  EXPECT_EQ(RaisedCode([&] {
              // The first send after the other end has closed may still succeed locally, so the
              // write and the read share one check: whichever of them notices must raise this
              // code.
              link_.SendCommand(NETLINK_TYPE_DATA, zeftest::AsBytes("INFOx0000000"));
              link_.Read(bytes);
            }),
            KRV_ERR_NOT_RESPONDING);
}

TEST_F(NetLinkConnectionTest, ASilentScannerTimesOutAfterTheTransferTimeOut) {
  peer_.Serve([](PeerConnection& c) {
    c.Send(zeftest::ReadyPayload());
    c.ReceiveUntilClosed();
  });
  ASSERT_EQ(link_.Connect(peer_.Address().c_str()), 0);
  // The read blocks until the clock moves, so it cannot run on the thread that moves it.
  auto read = std::async(std::launch::async, [&] {
    std::vector<uint8_t> bytes(64);
    return RaisedCode([&] { link_.Read(bytes); });
  });
  zefwin::AwaitSocketWaiters(1);
  zefwin::AdvanceVirtualClock(NETLINK_TRANSFER_TIMEOUT_MS);
  EXPECT_EQ(read.get(), SDK_ERR_QUEUE_TIMEOUT);
}

}  // namespace
