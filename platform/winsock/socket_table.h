// The process-wide table of SOCKET handles and the host socket behind each.
#pragma once

#include <atomic>
#include <memory>

#include "winsock/winsock.h"

namespace zefwin {

// One open socket. Calls on several threads may use it at once: its settings
// are atomic. The host socket is closed when the last user lets go, so a
// closesocket on one thread never pulls the descriptor from under a call
// that is still waiting on another; that call sees Closed() instead.
class SocketRecord {
 public:
  explicit SocketRecord(int fd) : fd_(fd) {}
  ~SocketRecord();
  SocketRecord(const SocketRecord&) = delete;
  SocketRecord& operator=(const SocketRecord&) = delete;

  int Fd() const { return fd_; }

  bool NonBlocking() const { return non_blocking_; }
  void SetNonBlocking(bool on) { non_blocking_ = on; }
  // Milliseconds; 0 is no limit.
  DWORD ReceiveTimeout() const { return receive_timeout_; }
  void SetReceiveTimeout(DWORD ms) { receive_timeout_ = ms; }
  DWORD SendTimeout() const { return send_timeout_; }
  void SetSendTimeout(DWORD ms) { send_timeout_ = ms; }
  // Sending was shut down on this side.
  bool SendShutDown() const { return send_shut_down_; }
  void SetSendShutDown() { send_shut_down_ = true; }
  bool Closed() const { return closed_; }
  void SetClosed() { closed_ = true; }

 private:
  const int fd_;
  std::atomic<bool> non_blocking_{false};
  std::atomic<DWORD> receive_timeout_{0};
  std::atomic<DWORD> send_timeout_{0};
  std::atomic<bool> send_shut_down_{false};
  std::atomic<bool> closed_{false};
};

// Gives the record a handle. May throw std::bad_alloc.
SOCKET InsertSocket(std::shared_ptr<SocketRecord> record);
// Null for a handle that names no open socket.
std::shared_ptr<SocketRecord> LookupSocket(SOCKET socket);
// Takes the socket out of the table and marks it closed; null when unknown.
std::shared_ptr<SocketRecord> RemoveSocket(SOCKET socket);
void RemoveAllSockets();

}  // namespace zefwin
