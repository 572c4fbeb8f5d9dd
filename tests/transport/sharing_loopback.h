// Sharing conversations over TCP in one test program, on a loopback address
// of its own: Windows Sockets started around each test, a listening socket
// on a port of the system's choosing and the connection text that names it,
// the serving program's part of the opening, and a thread for the other end.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "support/raised_code.h"
#include "include/sdksocket.h"
#include "winsock/winsock.h"

namespace zeftest {

constexpr const char* kSharingAddress = "127.0.0.40";

// Windows Sockets started for the life of the object.
class WinsockScope {
 public:
  WinsockScope() {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  ~WinsockScope() { WSACleanup(); }
  WinsockScope(const WinsockScope&) = delete;
  WinsockScope& operator=(const WinsockScope&) = delete;
};

inline sockaddr_in SharingAddress(u_short portField = 0) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = portField;
  address.sin_addr.s_addr = inet_addr(kSharingAddress);
  return address;
}

// A socket listening on the sharing address. Its port is given as the
// sharing endpoints configure one: the number that the socket address's
// port field holds as it is.
class LoopbackListener {
 public:
  explicit LoopbackListener(u_short portField = 0) {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(socket_, INVALID_SOCKET);
    // A fixed port may still be held by a connection of an earlier run.
    const BOOL reuse = TRUE;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
    const sockaddr_in any = SharingAddress(portField);
    EXPECT_EQ(bind(socket_, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0) << WSAGetLastError();
    EXPECT_EQ(listen(socket_, 5), 0) << WSAGetLastError();
    int length = sizeof address_;
    EXPECT_EQ(getsockname(socket_, reinterpret_cast<sockaddr*>(&address_), &length), 0);
  }
  ~LoopbackListener() { Close(); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  uint32_t ConfiguredPort() const { return address_.sin_port; }
  // "127.0.0.40:<port>\<share>".
  std::string ConnectionText(const std::string& share) const {
    return std::string(kSharingAddress) + ":" + std::to_string(ConfiguredPort()) + "\\" + share;
  }
  // Ends a blocked Accept too.
  void Close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  SOCKET Accept() { return accept(socket_, nullptr, nullptr); }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  sockaddr_in address_{};
};

// What a client asked for in its Connection.
struct ConnectionRequest {
  std::string share;
  std::string user;
};

// The serving program's part of an opening: it accepts a client, shakes
// hands, reads the Connection and answers it with `answer`. Answers the
// connected socket, which the caller then owns.
inline SOCKET AcceptConversation(LoopbackListener& listener, ConnectionRequest& request, int32_t answer = 0) {
  CSDKWindowsSocket program;
  program.SetHandle(listener.Accept());
  program.ServerHandshake();
  CSocketPacketConnection connection;
  program.ReceiveTyped(connection);
  request = {connection.GetShareName(), connection.GetUserName()};
  CSocketPacketResponse response(answer);
  program.SendTyped(&response, SocketPacketType::Reply, SDK_PACKET_PLAIN);
  const SOCKET handle = program.GetHandle();
  program.SetHandle(INVALID_SOCKET);
  return handle;
}

// The other end of a conversation, on its own thread; Join answers the
// code it ended with (0 when none).
class PeerThread {
 public:
  explicit PeerThread(std::function<void()> body)
      : thread_([this, run = std::move(body)] { code_ = RaisedCode(run); }) {}
  ~PeerThread() {
    if (thread_.joinable()) thread_.join();
  }
  PeerThread(const PeerThread&) = delete;
  PeerThread& operator=(const PeerThread&) = delete;

  long Join() {
    thread_.join();
    return code_;
  }

 private:
  long code_ = 0;
  std::thread thread_;
};

}  // namespace zeftest
