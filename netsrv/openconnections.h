// The connections the server's conversations hold, so that a stop can end
// each of them at once, whatever it waits for. Locked: conversations add and
// drop theirs on their own threads while the stop ends them from another.
#pragma once

#include <mutex>
#include <set>

#include "winsock/winsock.h"

namespace zefnetsr {

class OpenConnections {
 public:
  // A connection added after the stop is ended at once.
  void Add(SOCKET connection);
  // Called before the connection is closed, so that the number, which the
  // sockets may give out again, is never ended by mistake.
  void Drop(SOCKET connection);
  // Shuts every held connection down: each conversation's next receive
  // sees it closed.
  void EndAll();

 private:
  std::mutex lock_;
  std::set<SOCKET> held_;
  bool ended_ = false;
};

}  // namespace zefnetsr
