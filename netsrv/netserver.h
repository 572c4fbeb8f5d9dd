// The networking server: listens on its port, gives every accepted client
// a conversation on a thread of its own, and stops cleanly: no new client
// is taken, every conversation is ended and waited for.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "include/sdksocket.h"
#include "netsrv/openconnections.h"

namespace zefnetsr {

class NetServer {
 public:
  explicit NetServer(std::string moduleFolder) : moduleFolder_(std::move(moduleFolder)) {}
  ~NetServer();
  NetServer(const NetServer&) = delete;
  NetServer& operator=(const NetServer&) = delete;

  // Listens on every address at the port number as the peers configure
  // it (0: any free port); answers the number that clients then use.
  // Raises the socket's code when it cannot listen.
  uint32_t Listen(uint32_t port);
  // Takes clients until Stop, then waits for every conversation to end.
  // Runs on the server's accepting thread.
  void AcceptClients();
  // Ends listening and every conversation; the accepting thread then
  // returns once they have ended. Called from any thread but the
  // conversations'; the destructor stops too.
  void Stop();

 private:
  struct Conversation {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  // Joins the conversations that have ended.
  void ReapEnded();

  std::string moduleFolder_;
  CSDKWindowsSocket listener_;
  SOCKET listening_ = INVALID_SOCKET;
  std::atomic<bool> stopping_{false};
  OpenConnections connections_;
  // Touched by the accepting thread only.
  std::list<std::unique_ptr<Conversation>> conversations_;
  std::mutex stopLock_;
  bool stopped_ = false;
};

}  // namespace zefnetsr
