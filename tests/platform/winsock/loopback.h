// Sockets on loopback addresses for the Windows Sockets tests: each test
// starts Windows Sockets, and its last clean-up closes what it left open.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "winsock/winsock.h"

namespace zeftest {

class WinsockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override {
    zefwin::ClearHostAddresses();
    EXPECT_EQ(WSACleanup(), 0);
  }
};

inline sockaddr_in Loopback(const char* ip, u_short port = 0) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = port;
  address.sin_addr.s_addr = inet_addr(ip);
  return address;
}

inline const sockaddr* AsName(const sockaddr_in& address) { return reinterpret_cast<const sockaddr*>(&address); }

// A socket bound to `ip` on a port the system chose; listening unless asked
// not to. `address` holds where it is.
struct Listener {
  SOCKET socket = INVALID_SOCKET;
  sockaddr_in address{};
};

inline Listener Listen(const char* ip = "127.0.0.2", bool listening = true) {
  Listener listener;
  listener.socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_NE(listener.socket, INVALID_SOCKET);
  const sockaddr_in any = Loopback(ip);
  EXPECT_EQ(bind(listener.socket, AsName(any), sizeof any), 0) << WSAGetLastError();
  if (listening) {
    EXPECT_EQ(listen(listener.socket, 5), 0) << WSAGetLastError();
  }
  int length = sizeof listener.address;
  EXPECT_EQ(getsockname(listener.socket, reinterpret_cast<sockaddr*>(&listener.address), &length), 0);
  return listener;
}

// Both ends of one connection.
struct Connection {
  SOCKET client = INVALID_SOCKET;
  SOCKET server = INVALID_SOCKET;
};

inline Connection Connect(const Listener& listener) {
  Connection connection;
  connection.client = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(connect(connection.client, AsName(listener.address), sizeof listener.address), 0) << WSAGetLastError();
  connection.server = accept(listener.socket, nullptr, nullptr);
  EXPECT_NE(connection.server, INVALID_SOCKET) << WSAGetLastError();
  return connection;
}

inline Connection ConnectPair() { return Connect(Listen()); }

// Receives until `count` bytes have come or the connection ends or fails.
inline std::string ReceiveAll(SOCKET from, size_t count) {
  std::string received;
  char buffer[4096];
  while (received.size() < count) {
    const size_t want = std::min(sizeof buffer, count - received.size());
    const int got = recv(from, buffer, static_cast<int>(want), 0);
    if (got <= 0) break;
    received.append(buffer, static_cast<size_t>(got));
  }
  return received;
}

}  // namespace zeftest
