// Socket plumbing shared by the attachments: an owned descriptor, a stop
// signal that wakes every wait, and whole reads and writes that end early
// when the peer closes or the signal is raised.
#pragma once

#include <cstddef>
#include <cstdint>

namespace krvsim {

// Owns one file descriptor and closes it.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// A pipe whose read end becomes readable, for good, once Raise was called.
class StopSignal {
 public:
  StopSignal();  // throws std::system_error when no pipe can be made
  void Raise();
  int WaitFd() const { return read_.Get(); }

 private:
  Fd read_;
  Fd write_;
};

// Waits until fd has bytes (or end of file) to read; false once stop is raised.
bool WaitReadable(int fd, const StopSignal& stop);
// Reads exactly count bytes; false on end of file, an error or stop.
bool ReadExact(int fd, uint8_t* out, size_t count, const StopSignal& stop);
// Writes all count bytes; false when the peer is gone.
bool WriteAll(int fd, const uint8_t* data, size_t count);

}  // namespace krvsim
