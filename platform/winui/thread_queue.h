// The message queues: one per thread, made when the thread first uses a
// message call and gone when the thread ends. Messages posted to a thread
// wait in its queue, in order, until that thread takes them.
//
// Only thread messages (no window) are posted so far; a queued message
// keeps its window so that the window stand-in can post, filter and
// dispatch window messages through the same queues.
#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "winui/message.h"

namespace zefwin {

// Which queued messages a retrieval takes.
struct MessageFilter {
  HWND window;  // null: every message; kThreadMessagesOnly: those without a window
  UINT first;   // first and last both 0: every message number
  UINT last;

  bool Matches(const MSG& message) const;
};

// (HWND)-1: the messages posted to the thread rather than to a window.
inline const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// At most this many messages wait in one queue; a post to a full queue is
// refused, so that a thread that never takes its messages cannot make its
// queue grow without end.
constexpr size_t kMessageQueueLimit = 10000;

class ThreadMessageQueue {
 public:
  // The calling thread's queue, made on first use.
  static ThreadMessageQueue& Current();
  // The queue of the thread with that id; null when the thread has none.
  static std::shared_ptr<ThreadMessageQueue> Of(DWORD threadId);

  // False when the queue is full.
  bool Post(const MSG& message);
  // The first message that passes the filter, taken out of the queue or
  // left in it.
  std::optional<MSG> Peek(const MessageFilter& filter, bool remove);

 private:
  std::deque<MSG> messages_;  // guarded by the one lock of all queues (thread_queue.cpp)
};

}  // namespace zefwin
