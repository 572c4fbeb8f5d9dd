#include "netsrv/netserver.h"

#include <cstdio>

#include "include/sdk.h"
#include "netsrv/servingsession.h"

namespace zefnetsr {

NetServer::~NetServer() {
  Stop();
  // Closed by the stop already: the endpoint must not close the number again.
  listener_.SetHandle(INVALID_SOCKET);
}

uint32_t NetServer::Listen(uint32_t port) {
  listener_.Listen(port);
  listening_ = listener_.GetHandle();
  sockaddr_in name{};
  int length = sizeof name;
  if (getsockname(listening_, reinterpret_cast<sockaddr*>(&name), &length) != 0) SDKThrow(SDK_ERR_NET_LISTEN);
  // The socket's port field holds the number as configured.
  return name.sin_port;
}

void NetServer::AcceptClients() {
  while (!stopping_) {
    SOCKET accepted = INVALID_SOCKET;
    try {
      accepted = listener_.Accept();
    } catch (const SDKErrorC&) {
      // The stop closes the listening socket; anything else is a client
      // that went before it was taken.
      if (stopping_) break;
      continue;
    }
    ReapEnded();
    auto conversation = std::make_unique<Conversation>();
    Conversation& started = *conversation;
    conversations_.push_back(std::move(conversation));
    // Runs on the conversation's own thread.
    started.thread = std::thread([this, accepted, &started] {
      ServingSession session(accepted, moduleFolder_, connections_, stopping_);
      const long code = session.Run();
      if (code != 0 && code != SDK_ERR_NET_CLOSED) fprintf(stderr, "zefnetsr: a conversation ended with %ld\n", code);
      started.done = true;
    });
  }
  for (const std::unique_ptr<Conversation>& conversation : conversations_) conversation->thread.join();
  conversations_.clear();
}

void NetServer::ReapEnded() {
  for (auto it = conversations_.begin(); it != conversations_.end();) {
    if (!(*it)->done) {
      ++it;
      continue;
    }
    (*it)->thread.join();
    it = conversations_.erase(it);
  }
}

void NetServer::Stop() {
  {
    const std::lock_guard<std::mutex> guard(stopLock_);
    if (stopped_) return;
    stopped_ = true;
  }
  stopping_ = true;
  // Ends the accepting thread's wait.
  if (listening_ != INVALID_SOCKET) closesocket(listening_);
  connections_.EndAll();
}

}  // namespace zefnetsr
