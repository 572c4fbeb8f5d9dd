// How the blocking socket calls wait: in short real slices, with the time
// limit read on the clock in force, so that a virtual clock ends it.
#pragma once

#include <cstddef>
#include <functional>

#include "win32/types.h"
#include "winsock/host_socket.h"

namespace zefwin {

class SocketRecord;

// A time limit on GetTickCount, from the moment it is made.
class Deadline {
 public:
  static Deadline None() { return Deadline(false, 0); }
  static Deadline After(DWORD ms) { return Deadline(true, ms); }

  bool Limited() const { return limited_; }
  // Milliseconds left at tick count `now`, 0 once passed.
  DWORD LeftAt(DWORD now) const;

 private:
  Deadline(bool limited, DWORD ms);

  bool limited_;
  DWORD start_;
  DWORD ms_;
};

enum class WaitEnd { Ready, TimedOut, Closed, HostError };

struct WaitResult {
  WaitEnd end;
  int error = 0;  // the errno value of a HostError
};

// Polls until an entry has what it wants (Ready, with `found` filled), the
// deadline passes, or `closed` answers true.
WaitResult PollUntil(host::PollEntry* entries, size_t count, const Deadline& deadline,
                     const std::function<bool()>& closed);
// The same for one socket, ending also when it is closed.
WaitResult WaitForSocket(const SocketRecord& record, unsigned wanted, const Deadline& deadline);

}  // namespace zefwin
