// Tick count, sleeping, the one timed wait of the stand-in, and the virtual
// clock that tests install.
//
// Real clock: GetTickCount is the monotonic clock in milliseconds, cut to
// 32 bits (it wraps after 49.7 days); Sleep sleeps; a timed wait ends at a
// steady-clock deadline.
//
// Virtual clock: InstallVirtualClock(start) makes GetTickCount answer start
// plus the virtual milliseconds that have passed since, wrapping past
// 0xFFFFFFFF. Virtual time moves only
//   - by Sleep(n) on any thread: the clock moves on by n at once and Sleep
//     returns (Sleep(0) only yields);
//   - by AdvanceVirtualClock(n);
//   - in auto-advance mode, by a timed wait that is not satisfied at once: it
//     moves the clock to its own deadline and times out right away, so that
//     a 30-second time-out passes in microseconds.
// A wait with a time-out ends when what it waits for happens or when virtual
// time reaches its deadline; every move of the clock wakes the waiters.
// INFINITE waits and waits with a time-out of 0 behave alike on both clocks.
// A wait keeps the clock it began on, except that a virtual wait still
// pending when the clock is removed goes on for the rest of its time on the
// real clock. Virtual time never runs backwards, also across a removal and a
// new installation.
#pragma once

#include <functional>
#include <mutex>

#include "win32/types.h"

ZEFWIN_API DWORD WINAPI GetTickCount(void);
ZEFWIN_API void WINAPI Sleep(DWORD milliseconds);

namespace zefwin {

ZEFWIN_EXPORT void InstallVirtualClock(DWORD startTick, bool autoAdvance = false);
ZEFWIN_EXPORT void SetVirtualClockAutoAdvance(bool autoAdvance);
// Moves the virtual clock on and wakes the waiters; nothing without one.
ZEFWIN_EXPORT void AdvanceVirtualClock(DWORD milliseconds);
ZEFWIN_EXPORT void RemoveVirtualClock();

// Blocks until at least `count` timed waits sleep on the virtual clock after
// having looked at its present time: after each move of the clock only the
// waits that have seen the new time count. So a test knows that a waiter is
// in place, or that a move did not end its wait, without real waiting.
// INFINITE waits are not counted.
ZEFWIN_EXPORT void AwaitVirtualWaiters(int count);

// Holds a virtual clock for one scope (a test).
class ScopedVirtualClock {
 public:
  explicit ScopedVirtualClock(DWORD startTick = 0, bool autoAdvance = false) {
    InstallVirtualClock(startTick, autoAdvance);
  }
  ~ScopedVirtualClock() { RemoveVirtualClock(); }
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
};

// Sleeps on WaitCondition() with the wait lock held until `ready` answers
// true (then true) or the time-out in milliseconds has passed on the clock in
// force (then false). `ready` runs with the wait lock held, first before any
// sleeping, and may acquire what it found signalled.
ZEFWIN_EXPORT bool WaitUntilReady(std::unique_lock<std::mutex>& waitLock, DWORD timeoutMs,
                                  const std::function<bool()>& ready);

}  // namespace zefwin
