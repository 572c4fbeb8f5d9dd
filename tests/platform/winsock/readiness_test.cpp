// What is waiting and what is ready: FIONREAD, select, non-blocking mode, and
// the Windows socket sets.
#include <gtest/gtest.h>

#include "loopback.h"

namespace {

using Readiness = zeftest::WinsockTest;

// Selects on one socket for one kind of readiness, without waiting.
bool ReadyNow(SOCKET s, bool forWriting = false) {
  // select overwrites the set it is given, so a fresh one is built for each call and then read
  // back as part of the answer.
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  // A zero time makes select poll and return at once. A null pointer in its place would wait
  // without limit, as AwaitReadable does.
  const timeval now{0, 0};
  // Windows Sockets ignores the first argument of select, so 0 will do. The same set is passed in
  // the read or the write position, according to the question asked.
  const int result = forWriting ? select(0, nullptr, &set, nullptr, &now) : select(0, &set, nullptr, nullptr, &now);
  EXPECT_NE(result, SOCKET_ERROR) << WSAGetLastError();
  EXPECT_EQ(result, static_cast<int>(set.fd_count)) << "the set keeps what is ready";
  return result == 1 && set.fd_array[0] == s;
}

// Waits without limit until `s` is readable.
void AwaitReadable(SOCKET s) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  // A failed ASSERT in a helper returns from the helper alone, so the calling test carries on
  // after it.
  ASSERT_EQ(select(0, &set, nullptr, nullptr, nullptr), 1);
}

u_long Waiting(SOCKET s) {
  // The odd start value shows up a call that reports success without storing a count; starting
  // from 0 would hide that where 0 is expected.
  u_long count = 0xEEEE;
  EXPECT_EQ(ioctlsocket(s, FIONREAD, &count), 0) << WSAGetLastError();
  return count;
}

TEST_F(Readiness, FionreadCountsTheBytesNotYetReceived) {
  const zeftest::Connection pair = zeftest::ConnectPair();
  EXPECT_EQ(Waiting(pair.client), 0u);
  ASSERT_EQ(send(pair.server, "0123456789", 10, 0), 10);
  // send may return before the bytes can be seen at the other end, so the test waits for them
  // before it counts.
  AwaitReadable(pair.client);
  EXPECT_EQ(Waiting(pair.client), 10u);
  char buffer[4];
  ASSERT_EQ(recv(pair.client, buffer, 4, 0), 4);
  // Ten bytes arrived and four were taken, so 10 - 4 = 6 are left. FIONREAD itself removes
  // nothing.
  EXPECT_EQ(Waiting(pair.client), 6u);
}

TEST_F(Readiness, SelectFindsDataConnectionsToAcceptAndTheEnd) {
  const zeftest::Listener listener = zeftest::Listen();
  EXPECT_FALSE(ReadyNow(listener.socket));
  // Connect also accepts, so this connection no longer waits on the listener and cannot be what
  // makes it readable further down.
  const zeftest::Connection pair = zeftest::Connect(listener);
  EXPECT_FALSE(ReadyNow(pair.client)) << "nothing sent yet";
  EXPECT_TRUE(ReadyNow(pair.client, true)) << "room to send";
  ASSERT_EQ(send(pair.server, "x", 1, 0), 1);
  AwaitReadable(pair.client);
  EXPECT_TRUE(ReadyNow(pair.client));
  char byte;
  ASSERT_EQ(recv(pair.client, &byte, 1, 0), 1);
  EXPECT_FALSE(ReadyNow(pair.client)) << "all received";

  // This client connects without the helper, so that its connection stays queued. AwaitReadable
  // then returns because of the waiting connection, as no data ever arrives on a listening socket.
  const SOCKET second = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(second, zeftest::AsName(listener.address), sizeof listener.address), 0);
  AwaitReadable(listener.socket);
  EXPECT_NE(accept(listener.socket, nullptr, nullptr), INVALID_SOCKET);

  ASSERT_EQ(closesocket(pair.server), 0);
  AwaitReadable(pair.client);
  // Zero from recv means an orderly end of the stream, unlike SOCKET_ERROR. select reports that
  // end as readable because recv would not block.
  EXPECT_EQ(recv(pair.client, &byte, 1, 0), 0) << "readable because the peer closed";
}

TEST_F(Readiness, SelectKeepsOnlyTheReadySocketsOfEachSetInOrder) {
  const zeftest::Connection first = zeftest::ConnectPair();
  const zeftest::Connection second = zeftest::ConnectPair();
  ASSERT_EQ(send(second.server, "x", 1, 0), 1);
  AwaitReadable(second.client);
  fd_set readable, writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  // Three sockets are asked about and the middle one alone has data. It must end up in slot 0,
  // which shows that the set is closed up and not just marked.
  FD_SET(first.client, &readable);
  FD_SET(second.client, &readable);
  FD_SET(first.server, &readable);
  FD_SET(first.client, &writable);
  const timeval now{0, 0};
  // The result adds up the sockets left in all the sets: one readable and one writable make 2.
  EXPECT_EQ(select(0, &readable, &writable, nullptr, &now), 2);
  ASSERT_EQ(readable.fd_count, 1u);
  EXPECT_EQ(readable.fd_array[0], second.client);
  ASSERT_EQ(writable.fd_count, 1u);
  EXPECT_EQ(writable.fd_array[0], first.client);
}

TEST_F(Readiness, SelectFaultsGiveTheirWindowsCodes) {
  const zeftest::Connection pair = zeftest::ConnectPair();
  fd_set empty, unknown, good;
  FD_ZERO(&empty);
  FD_ZERO(&unknown);
  // A made-up handle value, put in the set without being opened, so select has to refuse it as no
  // socket.
  FD_SET(0x7FFFFFF0, &unknown);
  FD_ZERO(&good);
  FD_SET(pair.client, &good);
  const timeval now{0, 0};
  const timeval negative{-1, 0};
  EXPECT_EQ(select(0, &empty, &empty, &empty, &now), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL) << "no sockets at all";
  EXPECT_EQ(select(0, &unknown, nullptr, nullptr, &now), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(select(0, &good, nullptr, nullptr, &negative), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  // The count is written by hand because FD_SET stops adding at FD_SETSIZE and so could not reach
  // 65. The fault must be found from the count, before slots past the array are read.
  good.fd_count = FD_SETSIZE + 1;
  EXPECT_EQ(select(0, &good, nullptr, nullptr, &now), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL) << "a count past the array";
}

TEST_F(Readiness, NonBlockingCallsAnswerWouldBlockInsteadOfWaiting) {
  const zeftest::Listener listener = zeftest::Listen();
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(listener.socket, FIONBIO, &on), 0);
  EXPECT_EQ(accept(listener.socket, nullptr, nullptr), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  const SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(ioctlsocket(client, FIONBIO, &on), 0);
  // A non-blocking connect starts the attempt and returns at once. WSAEWOULDBLOCK here means under
  // way, and select tells how it ended: writable for success, exceptional for failure.
  EXPECT_EQ(connect(client, zeftest::AsName(listener.address), sizeof listener.address), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(client, &writable);
  ASSERT_EQ(select(0, nullptr, &writable, nullptr, nullptr), 1) << "the connect went through";

  AwaitReadable(listener.socket);
  const SOCKET server = accept(listener.socket, nullptr, nullptr);
  ASSERT_NE(server, INVALID_SOCKET);
  char byte;
  // FIONBIO was set on the listener and not on this socket, so the answer shows that accept hands
  // the mode on. Otherwise this recv would block for good, as nothing has been sent.
  EXPECT_EQ(recv(server, &byte, 1, 0), SOCKET_ERROR) << "accepted non-blocking, as the listener";
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  EXPECT_EQ(recv(client, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  u_long off = 0;
  // Without this step the recv below could run before the byte arrives and answer WSAEWOULDBLOCK.
  ASSERT_EQ(ioctlsocket(server, FIONBIO, &off), 0);
  ASSERT_EQ(send(client, "z", 1, 0), 1);
  EXPECT_EQ(recv(server, &byte, 1, 0), 1) << "blocking again: waits for the byte";
  EXPECT_EQ(byte, 'z');
}

TEST_F(Readiness, ANonBlockingConnectThatFailsIsExceptional) {
  // The socket holds its port but does not listen, so a connection attempt there is refused, and
  // no other program can be listening on that address and port.
  const zeftest::Listener bound = zeftest::Listen("127.0.0.2", false);
  const SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(client, FIONBIO, &on), 0);
  ASSERT_EQ(connect(client, zeftest::AsName(bound.address), sizeof bound.address), SOCKET_ERROR);
  ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  fd_set writable, exceptional;
  FD_ZERO(&writable);
  FD_ZERO(&exceptional);
  FD_SET(client, &writable);
  FD_SET(client, &exceptional);
  // Both sets hold the same socket, and a result of 1 shows that the failure is reported in just
  // one of them. The null time-out leaves the refusal as long as it needs to come back.
  ASSERT_EQ(select(0, nullptr, &writable, &exceptional, nullptr), 1);
  EXPECT_EQ(writable.fd_count, 0u);
  EXPECT_EQ(exceptional.fd_count, 1u);
}

TEST_F(Readiness, IoctlFaultsGiveTheirWindowsCodes) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  u_long value = 0;
  EXPECT_EQ(ioctlsocket(s, FIONREAD, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // The pointer is valid this time, so the error can come from the unknown command alone.
  EXPECT_EQ(ioctlsocket(s, 0x12345678, &value), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

// The set operations work on the structure alone, so this test uses plain TEST, without starting
// Windows Sockets.
TEST(SocketSet, AddsOnceRemovesInOrderAndHoldsAtMostSixtyFour) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(0x100, &set);
  FD_SET(0x104, &set);
  // A handle already in the set is not added again, so four calls give a count of 3.
  FD_SET(0x100, &set);
  FD_SET(0x108, &set);
  ASSERT_EQ(set.fd_count, 3u);
  // Removing the middle entry moves the later ones down a slot: 0x108 goes from slot 2 to slot 1.
  FD_CLR(0x104, &set);
  ASSERT_EQ(set.fd_count, 2u);
  EXPECT_EQ(set.fd_array[0], 0x100u);
  EXPECT_EQ(set.fd_array[1], 0x108u);
  EXPECT_TRUE(FD_ISSET(0x108, &set));
  EXPECT_FALSE(FD_ISSET(0x104, &set));
  FD_CLR(0x999, &set);
  EXPECT_EQ(set.fd_count, 2u);
  // A hundred new handles are offered to a set that already holds two. The first 62 fit, and the
  // other 38 are dropped without any error.
  for (SOCKET s = 0x1000; s < 0x1000 + 4 * 100; s += 4) FD_SET(s, &set);
  EXPECT_EQ(set.fd_count, static_cast<u_int>(FD_SETSIZE));
  EXPECT_EQ(FD_SETSIZE, 64);
}

}  // namespace
