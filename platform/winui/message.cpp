/*
 * Puts messages into thread queues, takes them out and makes character messages from key messages.
 * PostToThread stamps a message with the tick count and gives it to the target thread's queue;
 * PeekMessageA looks in the calling thread's queue and then at its timers. TranslateMessage posts
 * to the calling thread's queue, so the character is found by a later peek. Running out of memory
 * is caught in each of them and not thrown to the caller.
 */
#include "winui/message.h"

#include <new>

#include "win32/clock.h"
#include "win32/error.h"
#include "winui/keyboard.h"
#include "winui/thread_queue.h"
#include "winui/timer.h"

namespace zefwin {
namespace {

MSG MessageOf(HWND window, UINT number, WPARAM wParam, LPARAM lParam) {
  return MSG{window, number, wParam, lParam, GetTickCount(), POINT{0, 0}};
}

// The character message that a key going down gives; WM_NULL for none.
UINT CharacterMessageOf(UINT keyMessage) {
  switch (keyMessage) {
    case WM_KEYDOWN:
      return WM_CHAR;
    case WM_SYSKEYDOWN:
      return WM_SYSCHAR;
    default:
      return WM_NULL;
  }
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

}  // namespace

// The caller picks the error for a thread without a queue; a queue that refuses the message gives
// ERROR_NOT_ENOUGH_QUOTA.
BOOL PostToThread(DWORD thread, HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD noQueueError) {
  try {
    // Posting is a message call of the poster's as well: it gets its queue.
    ThreadMessageQueue::Current();
    const std::shared_ptr<ThreadMessageQueue> queue = ThreadMessageQueue::Of(thread);
    if (!queue) {
      SetLastError(noQueueError);
      return FALSE;
    }
    if (!queue->Post(MessageOf(window, message, wParam, lParam))) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return FALSE;
    }
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // namespace zefwin

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    zefwin::ThreadMessageQueue& queue = zefwin::ThreadMessageQueue::Current();
    // Runs on each peek, before the search and even if nothing is then found.
    queue.AnswerSent();
    const zefwin::MessageFilter filter{window, first, last};
    const bool take = (remove & PM_REMOVE) != 0;
    std::optional<MSG> found = queue.Peek(filter, take);
    // A timer is considered only when the queue has no message that passes the filter.
    if (!found) found = zefwin::DueTimer(filter, take);
    if (!found) return FALSE;
    *msg = *found;
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI PostThreadMessageA(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam) {
  return zefwin::PostToThread(thread, nullptr, message, wParam, lParam, ERROR_INVALID_THREAD_ID);
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || !zefwin::IsKeyMessage(msg->message)) return FALSE;
  const UINT character = zefwin::CharacterMessageOf(msg->message);
  const std::optional<char> typed = zefwin::CharacterOfKey(msg->wParam);
  // Key-up messages and keys without a character post nothing, yet the answer is TRUE for every
  // key message.
  if (character != WM_NULL && typed) {
    try {
      zefwin::ThreadMessageQueue::Current().Post(
          zefwin::MessageOf(msg->hwnd, character, static_cast<unsigned char>(*typed), msg->lParam));
    } catch (const std::bad_alloc&) {
      // The key stays untranslated, as with a full queue.
    }
  }
  return TRUE;
}

