// One client's conversation on the networking server: the serving end's
// handshake, the share the client asks for, and a driver instance of the
// share's module that is handed the connection and serves the client until
// it closes. The instance is closed again when the conversation ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "netsrv/openconnections.h"
#include "winsock/winsock.h"

namespace zefnetsr {

// A client refused before any instance serves it: no share of that name,
// or its driver module cannot be loaded.
constexpr long kNoSuchShare = -4646;
constexpr long kNoDriverModule = -4538;

// The code a client receives for a driver's status: the code in the high
// half of an error status, or the plain code itself; 0 for 0.
int32_t RefusalCode(long status);

class ServingSession {
 public:
  // `connection` is the accepted connection, which the session owns;
  // `moduleFolder` holds the driver modules; `stopping` is the server's
  // stop request, which ends serving at the client's next request.
  ServingSession(SOCKET connection, std::string moduleFolder, OpenConnections& connections,
                 const std::atomic<bool>& stopping)
      : connection_(connection), moduleFolder_(std::move(moduleFolder)), connections_(connections),
        stopping_(stopping) {}

  // The whole conversation: 0 when the client closed it, else the code
  // that ended it. Runs on the conversation's own thread.
  long Run();

 private:
  std::string ModulePath(const std::string& driver) const;

  SOCKET connection_;
  std::string moduleFolder_;
  OpenConnections& connections_;
  const std::atomic<bool>& stopping_;
};

}  // namespace zefnetsr
