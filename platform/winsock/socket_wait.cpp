#include "winsock/socket_wait.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

#include "win32/clock.h"
#include "winsock/socket_table.h"

namespace zefwin {
namespace {

// How long one host poll may last: it bounds how late a wait notices its
// deadline on a virtual clock, or a closesocket on another thread.
constexpr DWORD kSliceMs = 10;

// The waits with a time-out that are pending, each with the tick count it
// saw last. Process-wide, under its mutex; never destroyed, as the clock's.
struct Watchers {
  std::mutex mutex;
  std::condition_variable looked;
  std::list<DWORD> seen;
};

Watchers& AllWatchers() {
  static Watchers& watchers = *new Watchers;
  return watchers;
}

// One pending wait with a time-out, in the list while it lasts.
class Watcher {
 public:
  Watcher() {
    Watchers& watchers = AllWatchers();
    const DWORD now = GetTickCount();
    std::lock_guard<std::mutex> lock(watchers.mutex);
    entry_ = watchers.seen.insert(watchers.seen.end(), now);
    watchers.looked.notify_all();
  }
  ~Watcher() {
    Watchers& watchers = AllWatchers();
    std::lock_guard<std::mutex> lock(watchers.mutex);
    watchers.seen.erase(entry_);
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // After each look at the clock. GetTickCount runs outside the watchers'
  // mutex, so that the clock's lock is never taken under it.
  void Looked(DWORD now) {
    Watchers& watchers = AllWatchers();
    std::lock_guard<std::mutex> lock(watchers.mutex);
    *entry_ = now;
    watchers.looked.notify_all();
  }

 private:
  std::list<DWORD>::iterator entry_;
};

}  // namespace

Deadline::Deadline(bool limited, DWORD ms) : limited_(limited), start_(limited ? GetTickCount() : 0), ms_(ms) {}

DWORD Deadline::LeftAt(DWORD now) const {
  const DWORD passed = now - start_;
  return passed >= ms_ ? 0 : ms_ - passed;
}

WaitResult PollUntil(host::PollEntry* entries, size_t count, const Deadline& deadline,
                     const std::function<bool()>& closed) {
  std::unique_ptr<Watcher> watcher;
  if (deadline.Limited()) watcher = std::make_unique<Watcher>();
  for (;;) {
    if (closed()) return {WaitEnd::Closed};
    DWORD slice = kSliceMs;
    if (deadline.Limited()) {
      const DWORD now = GetTickCount();
      const DWORD left = deadline.LeftAt(now);
      watcher->Looked(now);
      if (left == 0) {
        // The moment it passed may still have brought what was wanted.
        const int ready = host::Poll(entries, count, 0);
        if (ready < 0) return {WaitEnd::HostError, -ready};
        return {ready > 0 ? WaitEnd::Ready : WaitEnd::TimedOut};
      }
      slice = std::min(slice, left);
    }
    const int ready = host::Poll(entries, count, static_cast<int>(slice));
    if (ready < 0) return {WaitEnd::HostError, -ready};
    if (ready > 0) return {WaitEnd::Ready};
  }
}

WaitResult WaitForSocket(const SocketRecord& record, unsigned wanted, const Deadline& deadline) {
  host::PollEntry entry;
  entry.fd = record.Fd();
  entry.wanted = wanted;
  return PollUntil(&entry, 1, deadline, [&record] { return record.Closed(); });
}

void AwaitSocketWaiters(int count) {
  Watchers& watchers = AllWatchers();
  for (;;) {
    // The clock is read outside the watchers' mutex; a watcher that looks
    // later notifies, and the timed wait covers a move of the clock alone.
    const DWORD now = GetTickCount();
    std::unique_lock<std::mutex> lock(watchers.mutex);
    if (std::count(watchers.seen.begin(), watchers.seen.end(), now) >= count) return;
    watchers.looked.wait_for(lock, std::chrono::milliseconds(kSliceMs));
  }
}

}  // namespace zefwin
