/*
 * Carries SCSI requests to a target process over Unix stream sockets. Run encodes the request,
 * takes an idle connection or opens a new one, writes the request, then reads the fixed header and
 * the data it announces. A connection goes back to the idle list only after a complete exchange
 * that was not refused. The lock guards that list alone and is not held during the exchange, so
 * concurrent requests each use their own connection.
 */
#include "aspi/socket_target.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace zefwin {
namespace {

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would by default
    // end the process. A send may be partial, hence the loop.
    const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool ReadExact(int fd, uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t got = recv(fd, bytes, size, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the peer closed before all the bytes came, which is a failure here.
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// An idle connection has nothing to read; anything there (the peer's end
// among it) means it can serve no request.
bool StillSound(int fd) {
  pollfd watch{fd, POLLIN, 0};
  // The zero timeout makes this a check without waiting. A hangup also counts as an event, so it
  // too gives false.
  return poll(&watch, 1, 0) == 0;
}

int Connect(const std::string& name) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  // The copy has no bound of its own: the name must have passed ValidSocketName, which also rules
  // out an empty one.
  std::memcpy(where.sun_path, name.data(), name.size());
  const bool abstract = name[0] == '@';
  // A leading NUL selects the abstract namespace, where the address length marks the end of the
  // name: "@bus" counts 4 bytes, while the path "/tmp/b" counts 6 plus its NUL.
  if (abstract) where.sun_path[0] = 0;
  // An abstract name has no terminating NUL; a path has one.
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 0 : 1));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int result;
  do {
    result = connect(fd, reinterpret_cast<const sockaddr*>(&where), size);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool ValidSocketName(const std::string& name) {
  const bool abstract = !name.empty() && name[0] == '@';
  // An abstract name may fill sun_path completely; a path gives up one byte for its NUL. With
  // Linux's 108 bytes that is 108 against 107.
  const size_t room = sizeof(sockaddr_un::sun_path) - (abstract ? 0 : 1);
  return name.size() > (abstract ? 1u : 0u) && name.size() <= room && name.find('\0') == std::string::npos;
}

SocketTarget::~SocketTarget() { Reset(); }

void SocketTarget::Reset() {
  std::vector<int> idle;
  {
    std::lock_guard guard(lock_);
    // Swapping the list out keeps the close calls outside the lock.
    idle.swap(idle_);
  }
  for (int fd : idle) close(fd);
}

int SocketTarget::TakeConnection() {
  {
    std::lock_guard guard(lock_);
    // Tries the most recently returned connection first and discards stale ones until a usable one
    // turns up or the list is empty.
    while (!idle_.empty()) {
      const int fd = idle_.back();
      idle_.pop_back();
      if (StillSound(fd)) return fd;
      close(fd);
    }
  }
  return Connect(name_);
}

void SocketTarget::GiveBack(int fd) {
  std::lock_guard guard(lock_);
  idle_.push_back(fd);
}

BusOutcome SocketTarget::Run(const ScsiRequest& request) {
  std::vector<uint8_t> bytes;
  if (!scsibus::EncodeRequest(request, bytes)) return {BusOutcome::Link::kLost, {}};
  const int fd = TakeConnection();
  if (fd < 0) return {BusOutcome::Link::kUnreachable, {}};
  uint8_t header[scsibus::kAnswerHeaderSize];
  scsibus::AnswerHeader decoded;
  BusOutcome outcome;
  if (!WriteAll(fd, bytes.data(), bytes.size()) || !ReadExact(fd, header, sizeof header) ||
      !scsibus::DecodeAnswerHeader(header, request.dataInRoom, decoded)) {
    // After a partial exchange the position in the stream is unknown, so the connection cannot be
    // reused.
    close(fd);
    return {BusOutcome::Link::kLost, {}};
  }
  // The decoder has already limited this length to the request's room and kMaxTransfer, so the
  // peer cannot force a larger allocation.
  outcome.answer.dataIn.resize(decoded.dataInLength);
  if (!ReadExact(fd, outcome.answer.dataIn.data(), decoded.dataInLength)) {
    close(fd);
    return {BusOutcome::Link::kLost, {}};
  }
  outcome.answer.bus = decoded.bus;
  outcome.answer.status = decoded.status;
  outcome.answer.sense = std::move(decoded.sense);
  // The target closes a connection after refusing a request on it.
  if (decoded.bus == scsibus::BusStatus::kRefused) {
    close(fd);
  } else {
    GiveBack(fd);
  }
  return outcome;
}

}  // namespace zefwin
