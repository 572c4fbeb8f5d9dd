// The serving program's part of one sharing conversation, for tests that
// share a scanner of the SCSI bus between driver instances of one process:
// it accepts a client, hands the conversation to a serving instance with
// the name of the local device to serve, and has the instance serve until
// the client closes. Runs on the peer thread that stands for the program.
#pragma once

#include "device/krv400.h"
#include "transport/sharing_loopback.h"

namespace zeftest {

inline void ServeOneConversation(KRV400DriverC& server, LoopbackListener& listener, const char* device) {
  ConnectionRequest request;
  const SOCKET conversation = AcceptConversation(listener, request);
  server.Open(0);
  server.FindTagByName("NetworkSocketHandle")->SetLong(0, static_cast<long>(conversation));
  server.FindTagByName("NetworkConnectionInfo")->SetAscii(device);
  server.ServeAttach();
  server.ServeClient();
}

}  // namespace zeftest
