// The message queues: one per thread, made when the thread first uses a
// message call and gone when the thread ends. Messages posted to a thread
// or its windows wait in its queue, in order, until that thread takes them;
// messages sent from other threads wait beside them and are handled first.
//
// The queues change under the stand-in's one wait lock (win32/kobject.h),
// so that a thread can sleep until its queue holds something.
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

// A message sent to a window of another thread. Written under the wait
// lock: the receiver takes it and answers, or the sender withdraws it.
struct SentMessage {
  enum class Stage { kWaiting, kTaken, kAnswered, kWithdrawn };
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  Stage stage = Stage::kWaiting;
};

class ThreadMessageQueue {
 public:
  // The calling thread's queue, made on first use.
  static ThreadMessageQueue& Current();
  // The queue of the thread with that id; null when the thread has none.
  static std::shared_ptr<ThreadMessageQueue> Of(DWORD threadId);

  // False when the queue is full or its thread has ended.
  bool Post(const MSG& message);
  // The first message that passes the filter, taken out of the queue or
  // left in it.
  std::optional<MSG> Peek(const MessageFilter& filter, bool remove);
  // False when the queue is full or its thread has ended.
  bool Send(const std::shared_ptr<SentMessage>& message);
  // Answers every message sent to this thread that is waiting, calling the
  // window procedures. On the queue's own thread.
  void AnswerSent();
  // Called with the wait lock held.
  bool HasSent() const { return !sent_.empty(); }
  bool HasPosted() const { return !messages_.empty(); }
  // The thread has ended: pending sends are answered with 0.
  void Close();

 private:
  std::deque<MSG> messages_;                         // guarded by the wait lock
  std::deque<std::shared_ptr<SentMessage>> sent_;    // guarded by the wait lock
  bool closed_ = false;                              // guarded by the wait lock
};

// Posts to the thread's queue: FALSE with `noQueueError` when the thread
// has none, with ERROR_NOT_ENOUGH_QUOTA when it is full.
BOOL PostToThread(DWORD thread, HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD noQueueError);

}  // namespace zefwin
