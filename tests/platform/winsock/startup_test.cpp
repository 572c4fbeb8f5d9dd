// Start-up and clean-up: the version rule, counting, and calls made while
// Windows Sockets is not started.
#include <gtest/gtest.h>

#include <functional>

#include "win32/error.h"
#include "winsock/winsock.h"

namespace {

// MAKEWORD takes the major version first and puts it in the low byte. Requests from 1.1 to 2.2 are
// granted as asked, and higher ones come down to 2.2: asking for 2.3 or 9.9 gives 2.2.
TEST(WinsockStartup, GrantsTheRequestedVersionUpTo22AndRefusesBelow11) {
  struct Case {
    WORD requested;
    int result;
    WORD granted;
  } cases[] = {
      {MAKEWORD(0, 0), WSAVERNOTSUPPORTED, 0}, {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
      {MAKEWORD(1, 0), WSAVERNOTSUPPORTED, 0}, {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
      {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)},     {MAKEWORD(2, 1), 0, MAKEWORD(2, 1)},
      {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},     {MAKEWORD(2, 3), 0, MAKEWORD(2, 2)},
      {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},     {MAKEWORD(9, 9), 0, MAKEWORD(2, 2)},
  };
  for (const Case& c : cases) {
    WSADATA data{};
    // A value no case expects to be granted, so the checks can tell a record that was written from
    // one left alone.
    data.wVersion = 0xEEEE;
    EXPECT_EQ(WSAStartup(c.requested, &data), c.result) << std::hex << c.requested;
    if (c.result != 0) {
      EXPECT_EQ(data.wVersion, 0xEEEE) << "a refusal leaves the record alone";
      // Nothing was counted.
      EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
      EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
      continue;
    }
    EXPECT_EQ(data.wVersion, c.granted) << std::hex << c.requested;
    // The highest version supported is reported as 2.2 whatever was granted, even when 1.1 was
    // asked for.
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    // Each granted start-up is undone here, so the count is back at zero for the next case. A
    // refused case relies on that when it expects WSACleanup to fail.
    EXPECT_EQ(WSACleanup(), 0);
  }
}

TEST(WinsockStartup, NoRecordIsAFault) { EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT); }

// The count goes 1, 2, 1, 0. Sockets work while it is above zero, whichever versions were asked
// for, and a clean-up at zero is an error that leaves nothing to undo.
TEST(WinsockStartup, CallsFailUntilStartedAsOftenAsCleanedUp) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  ASSERT_EQ(WSACleanup(), 0);
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(s, INVALID_SOCKET) << "one start-up is still in force";
  ASSERT_EQ(WSACleanup(), 0);
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST(WinsockStartup, TheLastCleanUpClosesOpenSockets) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(WSACleanup(), 0);
  // Windows Sockets has to be started again before the old handle is tried. Otherwise closesocket
  // would fail with WSANOTINITIALISED and say nothing about the socket.
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(WSACleanup(), 0);
}

// This needs a start-up count of zero on entry, so the other tests in the program must balance
// their start-ups and clean-ups.
TEST(WinsockStartup, EveryCallBeforeStartUpFailsWithNotInitialised) {
  // No socket was opened under this value. The start-up check therefore has to come before the
  // handle is looked up, or the calls would answer WSAENOTSOCK.
  const SOCKET s = 0x100;
  char byte = 0;
  u_long count = 0;
  DWORD value = 1000;
  int length = sizeof value;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  const sockaddr* name = reinterpret_cast<const sockaddr*>(&address);
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval now{0, 0};
  struct Case {
    const char* call;
    // Each call is wrapped to answer whether it failed, because the failure value differs:
    // INVALID_SOCKET, SOCKET_ERROR or a null pointer.
    std::function<bool()> fails;
  } cases[] = {
      {"socket", [] { return socket(AF_INET, SOCK_STREAM, 0) == INVALID_SOCKET; }},
      {"bind", [&] { return bind(s, name, sizeof address) == SOCKET_ERROR; }},
      {"connect", [&] { return connect(s, name, sizeof address) == SOCKET_ERROR; }},
      {"listen", [&] { return listen(s, 5) == SOCKET_ERROR; }},
      {"accept", [&] { return accept(s, nullptr, nullptr) == INVALID_SOCKET; }},
      {"send", [&] { return send(s, &byte, 1, 0) == SOCKET_ERROR; }},
      {"recv", [&] { return recv(s, &byte, 1, 0) == SOCKET_ERROR; }},
      {"shutdown", [&] { return shutdown(s, SD_BOTH) == SOCKET_ERROR; }},
      {"closesocket", [&] { return closesocket(s) == SOCKET_ERROR; }},
      {"setsockopt",
       [&] {
         return setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&value), sizeof value) ==
                SOCKET_ERROR;
       }},
      {"getsockopt",
       [&] {
         return getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&value), &length) == SOCKET_ERROR;
       }},
      {"ioctlsocket", [&] { return ioctlsocket(s, FIONREAD, &count) == SOCKET_ERROR; }},
      {"select", [&] { return select(0, &set, nullptr, nullptr, &now) == SOCKET_ERROR; }},
      {"gethostbyname", [] { return gethostbyname("localhost") == nullptr; }},
  };
  for (const Case& c : cases) {
    // Every case expects the same code, so without this reset one case's error could stand in for
    // the next one's.
    WSASetLastError(0);
    EXPECT_TRUE(c.fails()) << c.call;
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED) << c.call;
  }
  // Byte order and addresses need no start-up.
  EXPECT_EQ(inet_addr("127.0.0.1"), htonl(INADDR_LOOPBACK));
}

// Both pairs of functions share one value for each thread. It is written through one pair and read
// through the other, in both directions.
TEST(WinsockLastError, IsTheThreadsLastError) {
  WSASetLastError(WSAECONNRESET);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNRESET));
  SetLastError(WSAETIMEDOUT);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
}

}  // namespace
