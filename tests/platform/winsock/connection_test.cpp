// Connecting, exchanging bytes both ways, refusals, a peer that closes, and
// socket handles used on other threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "support/run_thread.h"
#include "win32/clock.h"
#include "loopback.h"

namespace {

using Connection = zeftest::WinsockTest;

TEST_F(Connection, ExchangesBytesBothWays) {
  const zeftest::Listener listener = zeftest::Listen("127.0.0.2");
  const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The client's own address, so that accept's answer is known.
  const sockaddr_in local = zeftest::Loopback("127.0.0.3");
  ASSERT_EQ(bind(client, zeftest::AsName(local), sizeof local), 0);
  // The listener's queue completes the connection before accept is called, so one thread can play
  // both sides.
  ASSERT_EQ(connect(client, zeftest::AsName(listener.address), sizeof listener.address), 0) << WSAGetLastError();
  sockaddr_in peer{};
  // Goes in as the room available and comes back as the length written.
  int peerLength = sizeof peer;
  const SOCKET server = accept(listener.socket, reinterpret_cast<sockaddr*>(&peer), &peerLength);
  ASSERT_NE(server, INVALID_SOCKET) << WSAGetLastError();
  EXPECT_EQ(peerLength, static_cast<int>(sizeof peer));
  EXPECT_EQ(peer.sin_family, AF_INET);
  EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.3");

  // The length is given because the text contains a zero byte; without it the string would end
  // after three characters.
  const std::string hello("IS\x20\x00 hello", 10);
  ASSERT_EQ(send(client, hello.data(), static_cast<int>(hello.size()), 0), static_cast<int>(hello.size()));
  EXPECT_EQ(zeftest::ReceiveAll(server, hello.size()), hello);

  // More than the host buffers hold: the blocking send waits for the reader.
  std::string large(8 << 20, '\0');
  // The term i * 7 alone repeats every 256 bytes; i / 4096 shifts the pattern by one for each 4
  // KiB. Byte 0 is 0 and byte 4096 is 1, so a lost or swapped block shows.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  int sent = 0;
  auto sender = [&]() -> DWORD {
    sent = send(server, large.data(), static_cast<int>(large.size()), 0);
    return 0;
  };
  // Sent from a second thread, because this one has to read meanwhile; on a single thread the send
  // would wait for ever.
  HANDLE thread = zeftest::RunThread(sender);
  // Compared inside EXPECT_TRUE, so that a failure does not print two strings of 8 MiB.
  EXPECT_TRUE(zeftest::ReceiveAll(client, large.size()) == large);
  zeftest::JoinThreads({thread});
  EXPECT_EQ(sent, static_cast<int>(large.size()));
}

TEST_F(Connection, ToAPortWithoutListenerIsRefused) {
  // Bound but not listening, so that nothing else takes the port meanwhile.
  const zeftest::Listener bound = zeftest::Listen("127.0.0.2", false);
  const SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(connect(client, zeftest::AsName(bound.address), sizeof bound.address), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
}

TEST_F(Connection, APeerThatClosesEndsReceivingAndThenSending) {
  const zeftest::Connection pair = zeftest::ConnectPair();
  ASSERT_EQ(closesocket(pair.server), 0);
  char buffer[16];
  // Zero is the end of the stream and not an error: the peer closed with nothing left to read.
  EXPECT_EQ(recv(pair.client, buffer, sizeof buffer, 0), 0);
  // The first send may still be taken; the peer's reset fails the next. A
  // SIGPIPE would end the test program here.
  int result = 0;
  // The number of tries is bounded, so a send that never fails ends in the assertion below and not
  // in an endless loop.
  for (int attempt = 0; attempt < 100 && result != SOCKET_ERROR; ++attempt) result = send(pair.client, "x", 1, 0);
  ASSERT_EQ(result, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST_F(Connection, SendingAfterShuttingDownSendingFails) {
  const zeftest::Connection pair = zeftest::ConnectPair();
  // Closes only the client's sending direction; the checks below show the server still able to
  // send to it.
  ASSERT_EQ(shutdown(pair.client, SD_SEND), 0);
  char byte;
  EXPECT_EQ(recv(pair.server, &byte, 1, 0), 0) << "the peer sees the end";
  EXPECT_EQ(send(pair.client, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
  EXPECT_EQ(send(pair.server, "y", 1, 0), 1) << "the other way stays open";
  EXPECT_EQ(recv(pair.client, &byte, 1, 0), 1);
  EXPECT_EQ(byte, 'y');
}

TEST_F(Connection, AHandlePassedAsANumberWorksOnAnotherThread) {
  const zeftest::Connection pair = zeftest::ConnectPair();
  // As a tag carries it: a signed 32-bit value.
  const long tag = static_cast<long>(pair.server);
  // The handle must survive as a positive signed number, or it could not be carried in such a tag.
  ASSERT_GT(tag, 0);
  std::string received;
  auto server = [&]() -> DWORD {
    // The step through uint32_t keeps just the low 32 bits, so a sign extension in a wider long
    // could not alter the handle.
    const SOCKET adopted = static_cast<SOCKET>(static_cast<uint32_t>(tag));
    received = zeftest::ReceiveAll(adopted, 4);
    return send(adopted, "pong", 4, 0) == 4 ? 0 : 1;
  };
  HANDLE thread = zeftest::RunThread(server);
  ASSERT_EQ(send(pair.client, "ping", 4, 0), 4);
  EXPECT_EQ(zeftest::ReceiveAll(pair.client, 4), "pong");
  zeftest::JoinThreads({thread});
  // Written by the other thread, hence compared only after the join.
  EXPECT_EQ(received, "ping");
}

TEST_F(Connection, ClosingASocketEndsAReceiveBlockedOnAnotherThread) {
  const zeftest::Connection pair = zeftest::ConnectPair();
  // A time-out on a virtual clock that never moves, only so that the test
  // can see the receive waiting.
  zefwin::ScopedVirtualClock clock(0);
  const DWORD timeout = 60000;
  ASSERT_EQ(setsockopt(pair.client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout),
            0);
  int result = 0;
  int error = 0;
  auto receiver = [&]() -> DWORD {
    char byte;
    result = recv(pair.client, &byte, 1, 0);
    // The last error belongs to the thread that made the call, so the body has to fetch it itself;
    // the test's thread would read its own.
    error = WSAGetLastError();
    return 0;
  };
  HANDLE thread = zeftest::RunThread(receiver);
  // Returns once a receive is waiting. Without it the close could come before recv, which would
  // then fail on a dead handle with WSAENOTSOCK instead of being interrupted.
  zefwin::AwaitSocketWaiters(1);
  ASSERT_EQ(closesocket(pair.client), 0);
  zeftest::JoinThreads({thread});
  EXPECT_EQ(result, SOCKET_ERROR);
  EXPECT_EQ(error, WSAEINTR);
  EXPECT_EQ(send(pair.client, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(Connection, FaultsGiveTheirWindowsCodes) {
  const zeftest::Listener listener = zeftest::Listen("127.0.0.2");
  const zeftest::Connection pair = zeftest::Connect(listener);
  // Stays unbound and unconnected through the table: the bind and connect cases on it must all
  // fail, since "receive unconnected" relies on that later.
  const SOCKET fresh = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in same = listener.address;
  // A usable address in all but the family, so that nothing else can be the reason for the
  // refusal.
  sockaddr_in otherFamily = zeftest::Loopback("127.0.0.2");
  otherFamily.sin_family = 23;
  char buffer[4];
  // Half of the 16 bytes of a sockaddr_in, too little for accept to store the peer.
  int shortLength = 8;
  sockaddr_in peer{};
  // The calls are stored as functions and run one by one in the loop, after the last error has
  // been cleared.
  struct Case {
    const char* what;
    std::function<int()> call;
    int error;
  } cases[] = {
      {"unknown handle", [&] { return send(0x7FFFFFF0, "x", 1, 0); }, WSAENOTSOCK},
      {"invalid handle", [&] { return recv(INVALID_SOCKET, buffer, 1, 0); }, WSAENOTSOCK},
      {"never a handle", [&] { return closesocket(0x4); }, WSAENOTSOCK},
      {"address in use", [&] { return bind(fresh, zeftest::AsName(same), sizeof same); }, WSAEADDRINUSE},
      {"short address", [&] { return connect(fresh, zeftest::AsName(same), 8); }, WSAEFAULT},
      {"other family", [&] { return connect(fresh, zeftest::AsName(otherFamily), sizeof otherFamily); },
       WSAEAFNOSUPPORT},
      {"no room for the peer",
       [&] {
         // accept answers a SOCKET, so its failure value is turned into SOCKET_ERROR to fit the
         // common check.
         return accept(listener.socket, reinterpret_cast<sockaddr*>(&peer), &shortLength) == INVALID_SOCKET
                    ? SOCKET_ERROR
                    : 0;
       },
       WSAEFAULT},
      {"receive unconnected", [&] { return recv(fresh, buffer, 1, 0); }, WSAENOTCONN},
      {"send flags", [&] { return send(pair.client, "x", 1, 1); }, WSAEOPNOTSUPP},
      {"negative length", [&] { return recv(pair.client, buffer, -1, 0); }, WSAEFAULT},
      {"shutdown how", [&] { return shutdown(pair.client, 7); }, WSAEINVAL},
      {"accept on a connection", [&] { return accept(pair.client, nullptr, nullptr) == INVALID_SOCKET ? -1 : 0; },
       WSAEINVAL},
  };
  for (const Case& c : cases) {
    // Neighbouring cases expect the same code, so without this a call that sets none could pass on
    // what the previous one left.
    WSASetLastError(0);
    EXPECT_EQ(c.call(), SOCKET_ERROR) << c.what;
    EXPECT_EQ(WSAGetLastError(), c.error) << c.what;
  }
}

TEST_F(Connection, OnlyIpv4StreamSocketsAreMade) {
  // Each row spoils one argument and keeps those before it valid, so the error names the argument
  // at fault.
  struct Case {
    int family, type, protocol, error;
  } cases[] = {
      {23, SOCK_STREAM, 0, WSAEAFNOSUPPORT},
      {AF_INET, 2, 0, WSAESOCKTNOSUPPORT},
      {AF_INET, SOCK_STREAM, 17, WSAEPROTONOSUPPORT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(socket(c.family, c.type, c.protocol), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), c.error) << c.family << " " << c.type << " " << c.protocol;
  }
}

}  // namespace
