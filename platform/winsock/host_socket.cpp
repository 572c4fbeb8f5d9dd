/*
 * Wraps the host's socket calls so that callers see plain types and a single error form. Addresses
 * are converted on the way in and out, option flags are translated to a level and name, and poll
 * events are folded into the readable, writable, failed and hung-up bits. No state is kept between
 * calls: the caller owns each descriptor and closes it. Since nothing here waits except the poll,
 * a connect or accept that cannot finish at once reports that and is completed through a later
 * poll.
 */
#include "winsock/host_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace zefwin::host {
namespace {

// Must wrap the host call directly, because another call in between could change errno.
int Result(int value) { return value < 0 ? -errno : value; }

sockaddr_in HostAddress(Address address) {
  sockaddr_in host{};
  host.sin_family = AF_INET;
  host.sin_port = address.port;
  host.sin_addr.s_addr = address.ip;
  return host;
}

Address AddressOf(const sockaddr_in& host) { return Address{host.sin_addr.s_addr, host.sin_port}; }

struct FlagOption {
  int level;
  int name;
};

FlagOption OptionOf(Flag flag) {
  switch (flag) {
    case Flag::ReuseAddress:
      return {SOL_SOCKET, SO_REUSEADDR};
    case Flag::KeepAlive:
      return {SOL_SOCKET, SO_KEEPALIVE};
    case Flag::NoDelay:
      return {IPPROTO_TCP, TCP_NODELAY};
  }
  return {SOL_SOCKET, SO_REUSEADDR};
}

// Errors and hang-ups count as readable, since a receive would then return at once. An error
// cancels writable, so that a failed connect does not look like a success: POLLOUT, POLLERR and
// POLLHUP together give 1 + 4 + 8 = 13, and a caller wanting writable or failed (6) is left with
// 4, failed.
unsigned Found(short events) {
  unsigned found = 0;
  if (events & (POLLIN | POLLHUP | POLLERR)) found |= kReadable;
  if ((events & POLLOUT) && !(events & POLLERR)) found |= kWritable;
  if (events & (POLLERR | POLLPRI)) found |= kFailed;
  if (events & POLLHUP) found |= kHungUp;
  return found;
}

}  // namespace

// Made non-blocking in the same call that creates it, so there is no moment at which it could
// block or be inherited by a started program.
int OpenStream() { return Result(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP)); }

void Close(int fd) { ::close(fd); }

int Bind(int fd, Address address) {
  const sockaddr_in host = HostAddress(address);
  return Result(::bind(fd, reinterpret_cast<const sockaddr*>(&host), sizeof host));
}

int Listen(int fd, int backlog) { return Result(::listen(fd, backlog)); }

int Connect(int fd, Address address) {
  const sockaddr_in host = HostAddress(address);
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&host), sizeof host);
  } while (result < 0 && errno == EINTR);
  return Result(result);
}

// Answers a positive errno, unlike its neighbours. Reading SO_ERROR also clears it, so the outcome
// can be fetched only once.
int ConnectResult(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return errno;
  return error;
}

int Accept(int fd, Address* peer) {
  sockaddr_in host{};
  socklen_t length = sizeof host;
  int result;
  do {
    // The flags are given again because on Linux an accepted socket does not inherit them from the
    // listener.
    result = ::accept4(fd, reinterpret_cast<sockaddr*>(&host), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  } while (result < 0 && errno == EINTR);
  if (result >= 0) *peer = AddressOf(host);
  return Result(result);
}

int LocalAddress(int fd, Address* address) {
  sockaddr_in host{};
  socklen_t length = sizeof host;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&host), &length) < 0) return -errno;
  *address = AddressOf(host);
  return 0;
}

// May take fewer bytes than offered, so the count answered matters. MSG_NOSIGNAL turns a broken
// connection into EPIPE; without it the signal would by default end the process.
long Send(int fd, const void* bytes, size_t count) {
  ssize_t result;
  do {
    result = ::send(fd, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  return result < 0 ? -errno : static_cast<long>(result);
}

// For a non-zero count, 0 means the peer has finished sending, while an empty queue gives -EAGAIN.
long Receive(int fd, void* buffer, size_t count) {
  ssize_t result;
  do {
    result = ::recv(fd, buffer, count, MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  return result < 0 ? -errno : static_cast<long>(result);
}

int Shutdown(int fd, Direction direction) {
  const int how = direction == Direction::Receive ? SHUT_RD : direction == Direction::Send ? SHUT_WR : SHUT_RDWR;
  return Result(::shutdown(fd, how));
}

int SetFlag(int fd, Flag flag, bool on) {
  const FlagOption option = OptionOf(flag);
  // The host expects these options as an int, so a bool must not be passed directly.
  const int value = on ? 1 : 0;
  return Result(::setsockopt(fd, option.level, option.name, &value, sizeof value));
}

int GetFlag(int fd, Flag flag, bool* on) {
  const FlagOption option = OptionOf(flag);
  int value = 0;
  socklen_t length = sizeof value;
  if (::getsockopt(fd, option.level, option.name, &value, &length) < 0) return -errno;
  *on = value != 0;
  return 0;
}

int BytesWaiting(int fd, uint32_t* count) {
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) < 0) return -errno;
  *count = static_cast<uint32_t>(waiting);
  return 0;
}

int Poll(PollEntry* entries, size_t count, int timeoutMs) {
  std::vector<pollfd> polled(count);
  for (size_t i = 0; i < count; ++i) {
    polled[i].fd = entries[i].fd;
    // Hang-up needs no request bit, because poll reports it unasked.
    polled[i].events = static_cast<short>(((entries[i].wanted & kReadable) ? POLLIN : 0) |
                                          ((entries[i].wanted & kWritable) ? POLLOUT : 0) |
                                          ((entries[i].wanted & kFailed) ? POLLPRI : 0));
  }
  const int result = ::poll(polled.data(), polled.size(), timeoutMs);
  // A signal cuts the wait short and is answered like a poll that found nothing, not as a failure.
  if (result < 0) return errno == EINTR ? 0 : -errno;
  int ready = 0;
  for (size_t i = 0; i < count; ++i) {
    // Masked so that an entry counts only for what it asked: a hang-up alone gives readable and
    // hung-up, which is nothing to an entry wanting writable.
    entries[i].found = Found(polled[i].revents) & entries[i].wanted;
    if (entries[i].found) ++ready;
  }
  // Errors and hang-ups are reported whether asked for or not.
  if (result > 0 && ready == 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  return ready;
}

}  // namespace zefwin::host
