/*
 * Tracks sockets in a locked set and shuts them down without closing them.
 */
#include "netsrv/openconnections.h"

namespace zefnetsr {

void OpenConnections::Add(SOCKET connection) {
  const std::lock_guard<std::mutex> guard(lock_);
  // EndAll sets this under the same lock, so no late connection slips past it.
  if (ended_) {
    shutdown(connection, SD_BOTH);
    return;
  }
  held_.insert(connection);
}

void OpenConnections::Drop(SOCKET connection) {
  const std::lock_guard<std::mutex> guard(lock_);
  held_.erase(connection);
}

void OpenConnections::EndAll() {
  const std::lock_guard<std::mutex> guard(lock_);
  ended_ = true;
  for (const SOCKET connection : held_) shutdown(connection, SD_BOTH);
}

}  // namespace zefnetsr
