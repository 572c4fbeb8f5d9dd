/*
 * Carries the engine's byte units over TCP on one background thread, which accepts a connection,
 * serves it to its end and then waits for the next. The constructor binds and listens before it
 * starts that thread, so a failure reaches the caller as an exception and the port is settled once
 * construction ends. Serve reads a header and its payload at a time, and ServeData turns a data
 * message into an optional OnWrite and then one OnRead. Stop raises the signal handed to the waits
 * and reads, shuts down the current socket and joins the thread.
 */
#include "sim/tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sim/net_link.h"

namespace krvsim {
namespace {

constexpr uint8_t kShortLead = 0x03;
// A short answer without the lead byte: the start of the real one.
constexpr size_t kShortAnswerBytes = 10;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("krvsim: " + what + ": " + std::strerror(errno));
}

bool Send(int fd, const Bytes& message) { return WriteAll(fd, message.data(), message.size()); }

}  // namespace

TcpServer::TcpServer(SimScanner& scanner, const std::string& address, uint16_t port) : scanner_(scanner) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  // A malformed address gives 0 and leaves errno alone, so this case has its own message instead
  // of Fail.
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
    throw std::runtime_error("krvsim: not an IPv4 address: " + address);
  }
  listener_.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener_.Valid()) Fail("socket");
  const int on = 1;
  setsockopt(listener_.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(listener_.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
    Fail("bind " + address + ":" + std::to_string(port));
  }
  if (listen(listener_.Get(), 8) != 0) Fail("listen");
  socklen_t size = sizeof where;
  // Port 0 lets the system choose at bind, so the real number is read back.
  getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&where), &size);
  port_ = ntohs(where.sin_port);
  scanner_.Note(Channel::kTcp, Event::kLink, "listening on " + address + ":" + std::to_string(port_));
  thread_ = std::thread(&TcpServer::Run, this);
}

TcpServer::~TcpServer() { Stop(); }

void TcpServer::Stop() {
  if (!thread_.joinable()) return;
  stop_.Raise();
  {
    // A send to a peer that reads nothing would never return otherwise.
    std::lock_guard lock(connectionLock_);
    if (connection_ >= 0) shutdown(connection_, SHUT_RDWR);
  }
  thread_.join();
}

void TcpServer::Run() {
  while (WaitReadable(listener_.Get(), stop_)) {
    Fd connection(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.Valid()) continue;
    const int on = 1;
    setsockopt(connection.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    {
      std::lock_guard lock(connectionLock_);
      connection_ = connection.Get();
    }
    // An exception leaving the thread function would end the whole process; here it costs one
    // connection.
    try {
      Serve(connection.Get());
    } catch (const std::exception& e) {
      scanner_.Note(Channel::kTcp, Event::kNote, std::string("connection dropped: ") + e.what());
    }
    {
      // Cleared while the Fd still holds the descriptor, so Stop cannot shut down a number reused
      // for something else.
      std::lock_guard lock(connectionLock_);
      connection_ = -1;
    }
    scanner_.Note(Channel::kTcp, Event::kLink, "connection closed");
  }
}

void TcpServer::Serve(int fd) {
  const ReadyFault ready = scanner_.OnConnect(Channel::kTcp);
  bool silent = ready.silent;
  if (!silent) {
    Bytes status(link::kReadyPayloadSize, 0);
    status[link::kReadyByteOffset] = ready.byte;
    if (ready.shortStatus) status.resize(link::kReadyByteOffset);
    if (!Send(fd, link::Message(link::kTypeSession, link::kSubtypeOpen, status))) return;
  }
  uint8_t raw[link::kHeaderSize];
  while (ReadExact(fd, raw, sizeof raw, stop_)) {
    const std::optional<link::MessageHeader> header = link::ParseHeader(raw);
    // The length is checked before the buffer is allocated; after a bad header the start of the
    // next message is unknown, so the connection ends.
    if (!header || header->payloadLength > link::kMaxPayload) {
      scanner_.Note(Channel::kTcp, Event::kNote, "malformed link message; closing");
      return;
    }
    Bytes payload(header->payloadLength);
    if (!ReadExact(fd, payload.data(), payload.size(), stop_)) return;
    if (header->type == link::kTypeData) {
      if (!ServeData(fd, payload, silent)) return;
    } else if (header->type == link::kTypeSession && header->subtype == link::kSubtypeOpen) {
      scanner_.Note(Channel::kTcp, Event::kLink, "link session open");
      if (!silent && !Send(fd, link::Message(link::kTypeSession, link::kSubtypeOpen, Bytes{0}))) return;
    } else if (header->type == link::kTypeSession && header->subtype == link::kSubtypeClose) {
      scanner_.Note(Channel::kTcp, Event::kLink, "link session close");
    } else {
      scanner_.Note(Channel::kTcp, Event::kNote, "unknown link message ignored");
    }
  }
}

// The payload opens with two big-endian lengths: the bytes that follow for the engine, and the
// reply bytes wanted. A payload of kExtensionSize + 12 bytes must therefore give 12 first.
bool TcpServer::ServeData(int fd, const Bytes& payload, bool& silent) {
  if (payload.size() < link::kExtensionSize) {
    scanner_.Note(Channel::kTcp, Event::kNote, "data message without its lengths; closing");
    return false;
  }
  const uint32_t length = GetBigEndian32(payload.data());
  const uint32_t expected = GetBigEndian32(payload.data() + 4);
  if (length != payload.size() - link::kExtensionSize || expected > link::kMaxExpectedReply) {
    scanner_.Note(Channel::kTcp, Event::kNote, "data message lengths do not add up; closing");
    return false;
  }
  // A length of 0 is a pure read; otherwise the write comes first, since the read may be for its
  // reply.
  if (length > 0) scanner_.OnWrite(Bytes(payload.begin() + link::kExtensionSize, payload.end()), Channel::kTcp);
  const Answer answer = scanner_.OnRead(expected, Channel::kTcp);
  if (answer.link == LinkAction::kSilent) {
    scanner_.Note(Channel::kTcp, Event::kNote, "link falls silent");
    silent = true;
  }
  // A silent link still feeds the engine but sends nothing for the rest of the connection.
  if (silent) return true;
  switch (answer.link) {
    case LinkAction::kClose:
      return false;
    case LinkAction::kShort: {
      // At most ten bytes, and at least one fewer than a non-empty answer holds: 32 become 10, 6
      // become 5, 1 becomes 0.
      const size_t count = std::min(kShortAnswerBytes, answer.bytes.size() > 0 ? answer.bytes.size() - 1 : 0);
      scanner_.Note(Channel::kTcp, Event::kNote, "short answer of " + std::to_string(count) + " bytes");
      return Send(fd, link::Message(link::kTypeData, 0, Bytes(answer.bytes.begin(), answer.bytes.begin() + count)));
    }
    case LinkAction::kShort03:
      scanner_.Note(Channel::kTcp, Event::kNote, "short answer led by 03");
      if (!Send(fd, link::Message(link::kTypeData, 0, Bytes{kShortLead}))) return false;
      // The full answer follows below, so one request gets two data messages.
      break;
    case LinkAction::kNone:
    case LinkAction::kSilent:
      break;
  }
  return Send(fd, link::Message(link::kTypeData, 0, answer.bytes));
}

}  // namespace krvsim
