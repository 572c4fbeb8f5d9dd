// The calling thread's timers (window_message.h: SetTimer). Each thread
// keeps its own: only a window's own thread sets, kills and sees its timers.
#pragma once

#include <optional>

#include "winui/thread_queue.h"

namespace zefwin {

// The WM_TIMER of the first due timer that passes the filter; with
// `remove`, that timer starts counting again.
std::optional<MSG> DueTimer(const MessageFilter& filter, bool remove);
// Milliseconds until the next timer is due (0 when one is); INFINITE
// without timers.
DWORD TimeToNextTimer();
// The window is being destroyed: its timers go.
void KillWindowTimers(HWND window);

}  // namespace zefwin
