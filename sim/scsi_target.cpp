/*
 * Accepts initiators on a Unix socket and runs their requests on one SCSI device. The constructor
 * binds the socket and starts the accepting thread, which gives a new connection its own record
 * and thread. That thread reads a header, then its data, and writes the answer, until the stream
 * ends or an exchange fails. Finished threads are joined when the next initiator arrives, the rest
 * in Stop.
 */
#include "sim/scsi_target.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace krvsim {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("krvsim: " + what + ": " + std::strerror(errno));
}

}  // namespace

ScsiTarget::ScsiTarget(SimScanner& scanner, const std::string& socketName, uint8_t target)
    : scanner_(scanner), device_(scanner, target) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  if (socketName.empty() || socketName.size() >= sizeof where.sun_path) {
    throw std::runtime_error("krvsim: bad SCSI socket name: " + socketName);
  }
  std::memcpy(where.sun_path, socketName.data(), socketName.size());
  // The leading '@' becomes a NUL byte, which marks an abstract name on Linux. The size passed to
  // bind counts 4 bytes for "@krv" and 7 for "/tmp/k".
  const bool abstract = socketName[0] == '@';
  if (abstract) {
    where.sun_path[0] = 0;
  } else {
    path_ = socketName;
    // A socket file left from an earlier run would make bind fail.
    unlink(path_.c_str());
  }
  // An abstract name has no terminating NUL; a path has one.
  const socklen_t size =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketName.size() + (abstract ? 0 : 1));
  listener_.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener_.Valid()) Fail("socket");
  if (bind(listener_.Get(), reinterpret_cast<sockaddr*>(&where), size) != 0) Fail("bind " + socketName);
  if (listen(listener_.Get(), 8) != 0) Fail("listen");
  scanner_.Note(Channel::kScsi, Event::kLink, "target " + std::to_string(target) + " on " + socketName);
  // Started last, because an exception thrown with the thread running would destroy a joinable
  // std::thread and end the process.
  acceptor_ = std::thread(&ScsiTarget::Accept, this);
}

ScsiTarget::~ScsiTarget() { Stop(); }

void ScsiTarget::Stop() {
  // After the first call the thread is no longer joinable, so the destructor may call this again.
  if (!acceptor_.joinable()) return;
  stop_.Raise();
  // Joined first, so that no connection is added after the list is taken.
  acceptor_.join();
  std::list<std::unique_ptr<Connection>> connections;
  {
    std::lock_guard lock(connectionsLock_);
    connections.swap(connections_);
    // A send to a peer that reads nothing would never return otherwise.
    for (auto& c : connections) shutdown(c->fd.Get(), SHUT_RDWR);
  }
  for (auto& c : connections) c->thread.join();
  if (!path_.empty()) unlink(path_.c_str());
}

void ScsiTarget::JoinFinished() {
  std::lock_guard lock(connectionsLock_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void ScsiTarget::Accept() {
  while (WaitReadable(listener_.Get(), stop_)) {
    Fd fd(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd.Valid()) continue;
    JoinFinished();
    try {
      scanner_.Note(Channel::kScsi, Event::kLink, "initiator connected");
      std::lock_guard lock(connectionsLock_);
      connections_.push_back(std::make_unique<Connection>());
      // The list holds pointers, so this reference stays valid while other entries come and go.
      Connection& link = *connections_.back();
      link.fd = std::move(fd);
      try {
        link.thread = std::thread(&ScsiTarget::Serve, this, std::ref(link));
      } catch (...) {
        // An entry without a thread must not stay: it would never be done, and Stop would join a
        // thread that does not exist.
        connections_.pop_back();
        throw;
      }
    } catch (const std::exception& e) {
      scanner_.Note(Channel::kScsi, Event::kNote, std::string("cannot serve another initiator: ") + e.what());
    }
  }
}

void ScsiTarget::Serve(Connection& link) {
  // An exception leaving a thread's function would end the whole process.
  try {
    ServeRequests(link.fd.Get());
  } catch (const std::exception& e) {
    scanner_.Note(Channel::kScsi, Event::kNote, std::string("initiator dropped: ") + e.what());
  }
  // The peer sees the end now; the descriptor closes when the thread is joined.
  shutdown(link.fd.Get(), SHUT_RDWR);
  scanner_.Note(Channel::kScsi, Event::kLink, "initiator gone");
  link.done = true;
}

void ScsiTarget::ServeRequests(int fd) {
  uint8_t raw[scsibus::kRequestHeaderSize];
  while (ReadExact(fd, raw, sizeof raw, stop_)) {
    scsibus::RequestHeader request;
    Bytes dataOut;
    Bytes reply;
    // After a malformed header the start of the next request is unknown, so the connection is
    // answered and given up.
    if (!scsibus::DecodeRequestHeader(raw, request)) {
      scanner_.Note(Channel::kScsi, Event::kNote, "malformed bus request; closing");
      scsibus::EncodeAnswer(scsibus::Answer{scsibus::BusStatus::kRefused, 0, {}, {}}, reply);
      WriteAll(fd, reply.data(), reply.size());
      break;
    }
    dataOut.resize(request.dataOutLength);
    if (!ReadExact(fd, dataOut.data(), dataOut.size(), stop_)) break;
    const scsibus::Answer answer = device_.Execute(request, dataOut);
    if (!scsibus::EncodeAnswer(answer, reply) || !WriteAll(fd, reply.data(), reply.size())) break;
  }
}

}  // namespace krvsim
