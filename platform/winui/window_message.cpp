/*
 * Carries messages to window procedures, either directly or across threads. A send looks up the
 * window's thread, then calls the procedure at once or queues a shared SentMessage and waits for
 * its stage to reach answered. Posted messages take the other path: they are queued, fetched by
 * GetMessageA and handed to the procedure by DispatchMessageA. The user lock covers just the
 * lookups and the stored texts and is released before a procedure runs, while the separate wait
 * lock guards the stages and the waiting.
 */
#include "winui/window_message.h"

#include <new>

#include "win32/clock.h"
#include "win32/kobject.h"
#include "win32/thread.h"
#include "winui/text_copy.h"
#include "winui/thread_queue.h"
#include "winui/timer.h"
#include "winui/user_errors.h"
#include "winui/window_pos.h"
#include "winui/window_table.h"

namespace zefwin {
namespace {

// The window's thread; 0 for the desktop, whose procedure runs anywhere.
// False for a window that does not exist.
bool ThreadOfWindow(HWND window, DWORD& thread) {
  std::unique_lock<std::mutex> lock = LockUser();
  const Window* found = FindWindowObject(window);
  if (!found) return false;
  thread = found->thread;
  return true;
}

// Waits for the window thread's answer, handling what is sent to the
// calling thread meanwhile (so that two threads sending to each other do
// not wait for ever).
LRESULT AwaitAnswer(const std::shared_ptr<SentMessage>& sent) {
  ThreadMessageQueue& own = ThreadMessageQueue::Current();
  const DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps past zero.
    const DWORD waited = GetTickCount() - start;
    std::unique_lock<std::mutex> lock = LockWaits();
    const bool taken = sent->stage != SentMessage::Stage::kWaiting;
    // The time limit counts for an untaken message alone: after 1200 ms the wait is bounded by
    // 3800 ms, after 5000 ms or more by 0. Once it is taken there is no limit.
    const DWORD bound = taken ? INFINITE : (waited >= kSendTimeoutMs ? 0 : kSendTimeoutMs - waited);
    // Being taken also ends the wait, so that the next round can replace the time limit with
    // INFINITE.
    const bool ready = WaitUntilReady(
        lock, bound, [&] { return sent->stage == SentMessage::Stage::kAnswered || own.HasSent() ||
                                  (!taken && sent->stage == SentMessage::Stage::kTaken); });
    if (sent->stage == SentMessage::Stage::kAnswered) return sent->result;
    // The stage is tested again under the wait lock, so a message taken at the last moment is not
    // withdrawn while its receiver is using the sender's memory.
    if (!ready && sent->stage == SentMessage::Stage::kWaiting) {
      sent->stage = SentMessage::Stage::kWithdrawn;
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
    // Procedures run by AnswerSent may send messages themselves and so come back to LockWaits;
    // holding the lock here would block this thread on itself.
    lock.unlock();
    own.AnswerSent();
  }
}

LRESULT SendToOtherThread(DWORD thread, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<ThreadMessageQueue> queue = ThreadMessageQueue::Of(thread);
  // Shared between the sender and the queue, because a sender that times out returns while the
  // queue may still hold the message.
  auto sent = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam});
  if (!queue || !queue->Send(sent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return AwaitAnswer(sent);
}

void SendMoveAndSize(HWND window, const WINDOWPOS& position) {
  // WM_MOVE and WM_SIZE come from the default handling of WM_WINDOWPOSCHANGED, so a procedure that
  // keeps that message to itself gets neither from here.
  if (!(position.flags & SWP_NOMOVE)) SendMessageA(window, WM_MOVE, 0, MAKELPARAM(position.x, position.y));
  if (!(position.flags & SWP_NOSIZE)) {
    RECT client{};
    GetClientRect(window, &client);
    // The client rectangle starts at (0, 0), so right and bottom are the width and height. A size
    // of 800 by 600 is packed as 0x02580320, with the width in the low word.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
}

LRESULT SetText(HWND window, LPCSTR text) {
  std::unique_lock<std::mutex> lock = LockUser();
  Window* found = FindWindowObject(window);
  if (!found) return FALSE;
  // A null text clears the window's text.
  found->text = text ? text : "";
  return TRUE;
}

std::string TextOf(HWND window) {
  std::unique_lock<std::mutex> lock = LockUser();
  const Window* found = FindWindowObject(window);
  return found ? found->text : std::string();
}

// The title of CreateWindowExA may be an ordinal (0xFF and a WORD), which
// is no text.
bool IsOrdinalTitle(LPCSTR name) { return name && static_cast<unsigned char>(name[0]) == 0xFF; }

}  // namespace

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer is copied out under the lock and called after the inner block has released it.
  // Procedures call functions that take the same non-recursive lock, so calling with it held would
  // deadlock.
  WNDPROC procedure = nullptr;
  {
    std::unique_lock<std::mutex> lock = LockUser();
    const Window* found = FindWindowObject(window);
    if (found) procedure = found->procedure;
  }
  if (!procedure) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return procedure(window, message, wParam, lParam);
}

}  // namespace zefwin

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD thread = 0;
  if (!zefwin::ThreadOfWindow(window, thread)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  try {
    // The window may vanish after its thread was looked up; CallWindowProcedure looks again and
    // reports that case itself.
    if (thread == 0 || thread == GetCurrentThreadId()) {
      return zefwin::CallWindowProcedure(window, message, wParam, lParam);
    }
    return zefwin::SendToOtherThread(thread, window, message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
  DWORD thread = 0;
  // The desktop has thread 0 and so no queue to post to, though SendMessageA can still reach it.
  if (!zefwin::ThreadOfWindow(window, thread) || thread == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return zefwin::PostToThread(thread, window, message, wParam, lParam, ERROR_INVALID_WINDOW_HANDLE);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // An ordinal title leaves the text empty, and creation goes on with TRUE either way.
      if (create && create->lpszName && !zefwin::IsOrdinalTitle(create->lpszName)) {
        zefwin::SetText(window, create->lpszName);
      }
      return TRUE;
    }
    case WM_SETTEXT:
      return zefwin::SetText(window, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
      return zefwin::CopyText(zefwin::TextOf(window), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(zefwin::TextOf(window).size());
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_WINDOWPOSCHANGED:
      if (lParam) zefwin::SendMoveAndSize(window, *reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    default:
      return 0;
  }
}

LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  // Tested before the window, so a timer that belongs to no window still gets its procedure
  // called.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  DWORD thread = 0;
  if (!zefwin::ThreadOfWindow(msg->hwnd, thread)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A procedure must run on its window's own thread, so a message fetched elsewhere is refused;
  // the desktop's thread 0 is exempt.
  if (thread != 0 && thread != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  return zefwin::CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
  // The exit code travels as wParam, where the message loop finds it once GetMessageA has answered
  // FALSE.
  PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL WINAPI WaitMessage(void) {
  zefwin::ThreadMessageQueue& own = zefwin::ThreadMessageQueue::Current();
  for (;;) {
    // Sent messages are answered in each round but do not end the wait; a posted message or a due
    // timer does.
    own.AnswerSent();
    const DWORD untilTimer = zefwin::TimeToNextTimer();
    if (untilTimer == 0) return TRUE;
    std::unique_lock<std::mutex> lock = zefwin::LockWaits();
    // When the timer's time runs out first, the loop goes round and TimeToNextTimer is asked
    // again.
    const bool ready = zefwin::WaitUntilReady(lock, untilTimer, [&] { return own.HasPosted() || own.HasSent(); });
    if (ready && own.HasPosted()) return TRUE;
  }
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  while (!PeekMessageA(msg, window, first, last, PM_REMOVE)) WaitMessage();
  // WM_QUIT is copied to the caller like other messages, so its wParam can be read after the
  // FALSE.
  return msg->message != WM_QUIT;
}
