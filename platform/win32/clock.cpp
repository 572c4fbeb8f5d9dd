#include "win32/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "win32/kobject.h"

namespace zefwin {
namespace {

// The virtual clock, process-wide. `installed` is read without a lock on the
// real-clock path; it and everything else change only under the wait lock,
// so that a waiter that looks at the time under that lock cannot miss a move.
struct VirtualClock {
  std::atomic<bool> installed{false};
  bool autoAdvance = false;
  DWORD offset = 0;      // tick count = offset + elapsed, cut to 32 bits
  uint64_t elapsed = 0;  // virtual milliseconds; never runs backwards
  // Timed waits asleep that have seen the clock as it is now; every change
  // of the clock starts a new generation with none.
  uint64_t generation = 0;
  int sleepers = 0;
};

VirtualClock& Virtual() {
  static VirtualClock clock;
  return clock;
}

// Wakes AwaitVirtualWaiters. Used with the wait lock; never destroyed, as
// the wait condition.
std::condition_variable& SleepersChanged() {
  static std::condition_variable& condition = *new std::condition_variable;
  return condition;
}

// With the wait lock held, after any change of the clock.
void Changed(VirtualClock& clock) {
  ++clock.generation;
  clock.sleepers = 0;
  NotifyWaiters();
}

DWORD RealTicks() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// With the wait lock held.
void MoveTo(VirtualClock& clock, uint64_t elapsed) {
  if (elapsed <= clock.elapsed) return;
  clock.elapsed = elapsed;
  Changed(clock);
}

// Moves an installed virtual clock on by `ms`; false on the real clock.
bool AdvanceIfVirtual(DWORD ms) {
  VirtualClock& clock = Virtual();
  if (!clock.installed.load()) return false;
  std::unique_lock<std::mutex> lock = LockWaits();
  if (!clock.installed.load()) return false;
  MoveTo(clock, clock.elapsed + ms);
  return true;
}

}  // namespace

void InstallVirtualClock(DWORD startTick, bool autoAdvance) {
  VirtualClock& clock = Virtual();
  std::unique_lock<std::mutex> lock = LockWaits();
  clock.offset = static_cast<DWORD>(startTick - clock.elapsed);
  clock.autoAdvance = autoAdvance;
  clock.installed = true;
  Changed(clock);
}

void SetVirtualClockAutoAdvance(bool autoAdvance) {
  VirtualClock& clock = Virtual();
  std::unique_lock<std::mutex> lock = LockWaits();
  clock.autoAdvance = autoAdvance;
  Changed(clock);
}

void AdvanceVirtualClock(DWORD milliseconds) { AdvanceIfVirtual(milliseconds); }

void RemoveVirtualClock() {
  VirtualClock& clock = Virtual();
  std::unique_lock<std::mutex> lock = LockWaits();
  clock.installed = false;
  Changed(clock);
}

void AwaitVirtualWaiters(int count) {
  VirtualClock& clock = Virtual();
  std::unique_lock<std::mutex> lock = LockWaits();
  SleepersChanged().wait(lock, [&] { return clock.sleepers >= count; });
}

bool WaitUntilReady(std::unique_lock<std::mutex>& waitLock, DWORD timeoutMs, const std::function<bool()>& ready) {
  if (ready()) return true;
  if (timeoutMs == 0) return false;
  std::condition_variable& condition = WaitCondition();
  if (timeoutMs == INFINITE) {
    condition.wait(waitLock, ready);
    return true;
  }
  VirtualClock& clock = Virtual();
  if (clock.installed.load()) {
    const uint64_t deadline = clock.elapsed + timeoutMs;
    while (clock.installed.load()) {
      if (clock.elapsed >= deadline) return false;
      if (clock.autoAdvance) {
        MoveTo(clock, deadline);
        return false;
      }
      const uint64_t generation = clock.generation;
      ++clock.sleepers;
      SleepersChanged().notify_all();
      condition.wait(waitLock);
      if (clock.generation == generation) --clock.sleepers;
      if (ready()) return true;
    }
    timeoutMs = static_cast<DWORD>(deadline - clock.elapsed);
  }
  return condition.wait_until(waitLock, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs),
                              ready);
}

}  // namespace zefwin

DWORD WINAPI GetTickCount(void) {
  zefwin::VirtualClock& clock = zefwin::Virtual();
  if (clock.installed.load()) {
    std::unique_lock<std::mutex> lock = zefwin::LockWaits();
    if (clock.installed.load()) return static_cast<DWORD>(clock.offset + clock.elapsed);
  }
  return zefwin::RealTicks();
}

void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds != INFINITE && zefwin::AdvanceIfVirtual(milliseconds)) {
    // Let the threads the move woke run, as a real sleep would.
    std::this_thread::yield();
    return;
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}
