/*
 * Lets blocking socket reads be ended from elsewhere: ReadExact goes through WaitReadable before
 * each recv, and that polls the socket together with the StopSignal's pipe. Raise writes a byte
 * that is not read back here, so later waits return at once too. Fd closes the pipe ends and
 * whatever other descriptor it holds.
 */
#include "sim/fd_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace krvsim {

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int Fd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

StopSignal::StopSignal() {
  int ends[2];
  if (pipe(ends) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  read_.Reset(ends[0]);
  write_.Reset(ends[1]);
}

void StopSignal::Raise() {
  const uint8_t byte = 1;
  // The pipe only has to become readable; a full pipe already is.
  (void)!write(write_.Get(), &byte, 1);
}

bool WaitReadable(int fd, const StopSignal& stop) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop.WaitFd(), POLLIN, 0}};
  for (;;) {
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    // Stop is tested first and so wins even when fd has bytes waiting.
    if (ready < 0 || (fds[1].revents & POLLIN)) return false;
    // Any event counts, also a hang-up without POLLIN, so that recv can report it.
    if (fds[0].revents) return true;
  }
}

bool ReadExact(int fd, uint8_t* out, size_t count, const StopSignal& stop) {
  size_t done = 0;
  while (done < count) {
    if (!WaitReadable(fd, stop)) return false;
    const ssize_t got = recv(fd, out + done, count - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    // MSG_NOSIGNAL makes a vanished peer an error return instead of a SIGPIPE.
    const ssize_t sent = send(fd, data + done, count - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace krvsim
