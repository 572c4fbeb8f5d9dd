// The sharing endpoint over TCP on a loopback address: a client and a
// serving end shake hands, ports travel with their bytes exchanged, and a
// silent or closing peer ends a receive with its code, on the stand-in's
// virtual clock where time matters.
#include <gtest/gtest.h>

#include <string>

#include "include/sdksocket.h"
#include "sharing_loopback.h"
#include "win32/clock.h"

namespace zeftest {
namespace {

// Real loopback sockets are used here, with Windows Sockets started before each test's body and
// ended after its sockets are gone. Most tests connect a client to a LoopbackListener and act for
// both ends on one thread; where a handshake would block waiting for the other side, one end runs
// on a PeerThread. Tests about waiting put a virtual clock in place after the listener exists and
// judge elapsed time by GetTickCount.
class SharingTcp : public ::testing::Test {
 protected:
  WinsockScope winsock_;
};

// A client endpoint connected to `listener`, and the serving end's socket.
struct Pair {
  CSDKWindowsSocket client;
  CSDKWindowsSocket server;
};

// Connecting before accepting works on one thread because the system completes a connection to a
// listening socket and queues it until Accept takes it.
void ConnectPair(LoopbackListener& listener, Pair& pair) {
  pair.client.Connect(inet_addr(kSharingAddress), listener.ConfiguredPort());
  pair.server.SetHandle(listener.Accept());
  ASSERT_NE(pair.server.GetHandle(), INVALID_SOCKET);
}

TEST_F(SharingTcp, AClientAndAServingEndShakeHandsAndTheServingEndReadsTheConnection) {
  LoopbackListener listener;
  ConnectionRequest request;
  // AcceptConversation hands over an open socket, so it is closed here. The request is written on
  // this thread and may be read only after Join.
  PeerThread server([&] { closesocket(AcceptConversation(listener, request)); });
  CSDKWindowsSocket client;
  client.Connect(inet_addr(kSharingAddress), listener.ConfiguredPort());
  client.ClientHandshake("SCAN", "anna");
  EXPECT_EQ(server.Join(), 0);
  EXPECT_EQ(request.share, "SCAN");
  EXPECT_EQ(request.user, "anna");
}

TEST_F(SharingTcp, APortIsUsedWithItsTwoBytesExchanged) {
  // The configured number 5000 (0x1388) is TCP port 34835 (0x8813).
  LoopbackListener listener(htons(34835));
  CSDKWindowsSocket client;
  // The number goes into the address's port field as it is, without htons, and so matches the
  // listener's field, where htons(34835) also gives 5000.
  client.Connect(inet_addr(kSharingAddress), 5000);
  const SOCKET accepted = listener.Accept();
  EXPECT_NE(accepted, INVALID_SOCKET);
  client.Close();
  closesocket(accepted);
}

TEST_F(SharingTcp, ConnectingWhereNothingListensFails) {
  uint32_t port = 0;
  {
    // The system picks a free port, and leaving the block closes the listener, so the number is
    // known but nobody listens on it.
    LoopbackListener gone;
    port = gone.ConfiguredPort();
  }
  CSDKWindowsSocket client;
  EXPECT_EQ(RaisedCode([&] { client.Connect(inet_addr(kSharingAddress), port); }), SDK_ERR_NET_CONNECT);
  EXPECT_EQ(client.GetHandle(), INVALID_SOCKET);
}

TEST_F(SharingTcp, AListeningEndpointAcceptsAClientAndRefusesAPortInUse) {
  uint32_t port = 0;
  {
    LoopbackListener probe;
    port = probe.ConfiguredPort();
  }
  CSDKWindowsSocket listening;
  listening.Listen(port);
  CSDKWindowsSocket client;
  client.Connect(inet_addr(kSharingAddress), port);
  CSDKWindowsSocket served;
  served.SetHandle(listening.Accept());
  client.SendString("x");
  CSocketPacketData data;
  served.ReceivePacket(data);
  EXPECT_EQ(data.Item(0).GetText(), "x");
  CSDKWindowsSocket second;
  // The first endpoint is still listening, so the port cannot be bound again.
  EXPECT_EQ(RaisedCode([&] { second.Listen(port); }), SDK_ERR_NET_BIND);
}

TEST_F(SharingTcp, AnEndpointWithoutAConnectionSendsAndReceivesNothing) {
  CSDKWindowsSocket none;
  uint8_t byte = 0;
  // The missing socket is reported before any waiting, with a time-out of 0 as with one of 3
  // seconds.
  EXPECT_EQ(RaisedCode([&] { none.SendBytes({&byte, 1}); }), SDK_ERR_NET_NO_SOCKET);
  EXPECT_EQ(RaisedCode([&] { none.ReceiveBytes({&byte, 1}, 0); }), SDK_ERR_NET_NO_SOCKET);
  EXPECT_EQ(RaisedCode([&] { none.ReceiveBytes({&byte, 1}, 3); }), SDK_ERR_NET_NO_SOCKET);
}

TEST_F(SharingTcp, ASilentPeerEndsAReceiveWithATimeOutJustPastIt) {
  LoopbackListener listener;
  Pair pair;
  ConnectPair(listener, pair);
  zefwin::ScopedVirtualClock clock(5000);
  uint8_t buffer[4];
  EXPECT_EQ(RaisedCode([&] { pair.client.ReceiveBytes(buffer, 3); }), SDK_ERR_NET_TIMEOUT);
  // The clock started at 5000 and nothing else advances it, so the difference is what the receive
  // itself waited.
  const DWORD waited = GetTickCount() - 5000;
  EXPECT_GT(waited, 3000u);
  EXPECT_LE(waited, 4000u) << "one look a second after the first second";
}

TEST_F(SharingTcp, BytesAlreadyWaitingAreReceivedWithoutWaiting) {
  LoopbackListener listener;
  Pair pair;
  ConnectPair(listener, pair);
  const uint8_t sent[] = {1, 2, 3, 4, 5};
  pair.server.SendBytes(sent);
  zefwin::ScopedVirtualClock clock(0);
  uint8_t buffer[8] = {};
  // TCP may deliver the five bytes in pieces, so the loop adds up what each call gives and
  // continues behind it.
  uint32_t got = 0;
  while (got < sizeof sent) got += pair.client.ReceiveBytes(std::span<uint8_t>(buffer).subspan(got), 3);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(buffer[4], 5);
  EXPECT_EQ(GetTickCount(), 0u);
}

TEST_F(SharingTcp, APeerThatClosesIsSeenAtOnceAlsoDuringAWaitWithATimeOut) {
  LoopbackListener listener;
  Pair pair;
  ConnectPair(listener, pair);
  pair.server.Close();
  zefwin::ScopedVirtualClock clock(0);
  uint8_t buffer[4];
  EXPECT_EQ(RaisedCode([&] { pair.client.ReceiveBytes(buffer, 3); }), SDK_ERR_NET_CLOSED);
  // No time has passed, so the close was noticed without using up any of the 3 seconds.
  EXPECT_EQ(GetTickCount(), 0u);
}

TEST_F(SharingTcp, APeerThatClosesDuringAnExactReceiveEndsIt) {
  LoopbackListener listener;
  Pair pair;
  ConnectPair(listener, pair);
  const uint8_t half[] = {1, 2};
  pair.server.SendBytes(half);
  pair.server.Close();
  uint8_t buffer[4];
  // Two of the four bytes have arrived; the close ends the receive with an error instead of a
  // short result.
  EXPECT_EQ(RaisedCode([&] { pair.client.ReceiveExact(buffer, 0); }), SDK_ERR_NET_CLOSED);
}

TEST_F(SharingTcp, ASilentServingEndEndsTheClientsHandshakeAtTheReplyLimit) {
  LoopbackListener listener;
  zefwin::ScopedVirtualClock clock(0);
  CSDKWindowsSocket client;
  client.Connect(inet_addr(kSharingAddress), listener.ConfiguredPort());
  const SOCKET silent = listener.Accept();
  PeerThread handshake([&] { client.ClientHandshake("SCAN", ""); });
  const DWORD limit = SDK_NET_REPLY_TIMEOUT * 1000;
  // The clock may move only once the handshake is waiting on its socket; moved earlier, the wait
  // would begin later and the limit would not be reached.
  zefwin::AwaitSocketWaiters(1);
  zefwin::AdvanceVirtualClock(limit - 1);
  // One millisecond before the limit the client must still be waiting; the last step then ends it.
  zefwin::AwaitSocketWaiters(1);
  zefwin::AdvanceVirtualClock(1);
  EXPECT_EQ(handshake.Join(), SDK_ERR_NET_TIMEOUT);
  closesocket(silent);
}

}  // namespace
}  // namespace zeftest
