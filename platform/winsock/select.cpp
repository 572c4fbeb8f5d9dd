// select over Windows socket sets.
#include <new>
#include <vector>

#include "winsock/call.h"
#include "winsock/host_socket.h"
#include "winsock/socket_wait.h"

namespace zefwin {
namespace {

// The longest time-out that is still a limit: INFINITE is none.
constexpr uint64_t kLongestMs = INFINITE - 1;

// Pairs one caller's set with the event it asks about; a null set is skipped.
struct Watched {
  fd_set* set;
  unsigned wanted;
};

// 0 or the Windows code of a bad time-out; `deadline` set from it.
int ReadTimeout(const timeval* timeout, Deadline* deadline) {
  if (!timeout) {
    *deadline = Deadline::None();
    return 0;
  }
  // Checked before the casts below, which would turn a negative number into a huge wait.
  if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return WSAEINVAL;
  // Whole milliseconds, never shorter than asked.
  const uint64_t ms = static_cast<uint64_t>(timeout->tv_sec) * 1000 + (static_cast<uint64_t>(timeout->tv_usec) + 999) / 1000;
  *deadline = Deadline::After(static_cast<DWORD>(ms < kLongestMs ? ms : kLongestMs));
  return 0;
}

// Flattens the sets into one poll list, waits, then writes the result back. A socket in two sets
// has two entries and can count twice in the answer. The sets change only after the wait, so a
// failure leaves them as passed.
int Select(const Watched (&watched)[3], const Deadline& deadline) {
  std::vector<std::shared_ptr<SocketRecord>> records;
  std::vector<host::PollEntry> entries;
  for (const Watched& w : watched) {
    if (!w.set) continue;
    // Checked first because the count bounds the reads of the fixed-size array.
    if (w.set->fd_count > FD_SETSIZE) return FailCall(WSAEINVAL);
    for (u_int i = 0; i < w.set->fd_count; ++i) {
      std::shared_ptr<SocketRecord> record = LookupSocket(w.set->fd_array[i]);
      if (!record) return FailCall(WSAENOTSOCK);
      host::PollEntry entry;
      entry.fd = record->Fd();
      entry.wanted = w.wanted;
      entries.push_back(entry);
      // Keeping the record stops its descriptor from being closed, and its number reused, while
      // the poll runs.
      records.push_back(std::move(record));
    }
  }
  if (entries.empty()) return FailCall(WSAEINVAL);
  const WaitResult waited = PollUntil(entries.data(), entries.size(), deadline, [&records] {
    for (const auto& record : records) {
      if (record->Closed()) return true;
    }
    return false;
  });
  // A time-out is no failure for select: it goes on to the pass below, which empties the sets and
  // answers 0.
  if (waited.end == WaitEnd::Closed || waited.end == WaitEnd::HostError) return FailWait(waited);
  // Each set keeps the sockets that have what it asked for, in order.
  int ready = 0;
  // Runs over the entries in the order they were added, so both loops must skip the same sets.
  size_t next = 0;
  for (const Watched& w : watched) {
    if (!w.set) continue;
    u_int kept = 0;
    for (u_int i = 0; i < w.set->fd_count; ++i) {
      // The index advances for rejected sockets too. Compacting in place works because kept never
      // passes i: found 0, 1, 1 moves the second and third sockets to the front and leaves a count
      // of 2.
      if (entries[next++].found) w.set->fd_array[kept++] = w.set->fd_array[i];
    }
    w.set->fd_count = kept;
    ready += static_cast<int>(kept);
  }
  return ready;
}

}  // namespace
}  // namespace zefwin

using namespace zefwin;

// The first argument is ignored, as on Windows, since the sets carry their own counts.
int WINAPI select(int, fd_set* readable, fd_set* writable, fd_set* exceptional, const timeval* timeout) {
  if (!WinsockStarted()) return FailCall(WSANOTINITIALISED);
  Deadline deadline = Deadline::None();
  if (const int fault = ReadTimeout(timeout, &deadline)) return FailCall(fault);
  const Watched watched[3] = {
      {readable, host::kReadable}, {writable, host::kWritable}, {exceptional, host::kFailed}};
  try {
    // Both vectors may fail to grow, and an exception must not leave a Windows call.
    return Select(watched, deadline);
  } catch (const std::bad_alloc&) {
    return FailCall(WSAENOBUFS);
  }
}
