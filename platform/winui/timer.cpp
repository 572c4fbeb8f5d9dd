/*
 * Keeps a list of timers for each thread and makes their WM_TIMER messages on demand; nothing is
 * queued when a timer runs out. DueTimer builds the message when a retrieval asks, and
 * TimeToNextTimer tells how long a wait may last before that. SetTimer adds or replaces entries,
 * KillTimer and KillWindowTimers remove them. The list is thread-local and needs no lock; SetTimer
 * takes the user lock just to look up the window.
 */
#include "winui/timer.h"

#include <algorithm>
#include <vector>

#include "win32/clock.h"
#include "win32/thread.h"
#include "winui/user_errors.h"
#include "winui/window_message.h"
#include "winui/window_table.h"

namespace zefwin {
namespace {

// Ids of timers without a window start here, far from the ids windows pick.
constexpr UINT_PTR kFirstThreadTimerId = 0x7F00;

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC procedure;
  DWORD start;  // tick count when it was set or last gave WM_TIMER
};

struct ThreadTimers {
  std::vector<Timer> timers;
  UINT_PTR nextThreadId = kFirstThreadTimerId;
};

thread_local ThreadTimers tTimers;  // per thread: a thread sees only its own timers

// The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x00000010 is
// 32 ms.
bool IsDue(const Timer& timer, DWORD now) { return now - timer.start >= timer.elapse; }

}  // namespace

std::optional<MSG> DueTimer(const MessageFilter& filter, bool remove) {
  if (tTimers.timers.empty()) return std::nullopt;
  const DWORD now = GetTickCount();
  for (Timer& timer : tTimers.timers) {
    const MSG message{timer.window,
                      WM_TIMER,
                      timer.id,
                      reinterpret_cast<LPARAM>(timer.procedure),
                      now,
                      POINT{0, 0}};
    if (!IsDue(timer, now) || !filter.Matches(message)) continue;
    // Counting restarts at now, so missed periods merge: a 100 ms timer first looked at after 350
    // ms gives one message, not three.
    if (remove) timer.start = now;
    return message;
  }
  return std::nullopt;
}

DWORD TimeToNextTimer() {
  if (tTimers.timers.empty()) return INFINITE;
  const DWORD now = GetTickCount();
  DWORD next = INFINITE;
  // The subtraction cannot go below zero, since a timer that is not due has run for less than
  // elapse.
  for (const Timer& timer : tTimers.timers) next = std::min<DWORD>(next, IsDue(timer, now) ? 0 : timer.elapse - (now - timer.start));
  return next;
}

void KillWindowTimers(HWND window) {
  auto& timers = tTimers.timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& timer) { return timer.window == window; }),
               timers.end());
}

}  // namespace zefwin

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  if (window) {
    std::unique_lock<std::mutex> lock = zefwin::LockUser();
    const zefwin::Window* found = zefwin::FindWindowOrFail(window);
    if (!found) return 0;
    if (found->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  auto& timers = zefwin::tTimers.timers;
  // The caller's id is dropped without a window; the number returned is the one KillTimer needs.
  if (!window) id = zefwin::tTimers.nextThreadId++;
  const DWORD now = GetTickCount();
  const auto existing = std::find_if(timers.begin(), timers.end(), [&](const zefwin::Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  if (existing != timers.end()) {
    *existing = zefwin::Timer{window, id, elapse, procedure, now};
  } else {
    timers.push_back(zefwin::Timer{window, id, elapse, procedure, now});
  }
  // 0 means failure, so a window timer with id 0 answers 1. It is still stored, and killed, under
  // id 0.
  return window && id == 0 ? 1 : id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  auto& timers = zefwin::tTimers.timers;
  const auto found = std::find_if(timers.begin(), timers.end(), [&](const zefwin::Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  if (found == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(found);
  return TRUE;
}
