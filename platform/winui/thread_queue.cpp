#include "winui/thread_queue.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "win32/kobject.h"
#include "win32/thread.h"
#include "winui/window_table.h"

namespace zefwin {
namespace {

// Any thread may look up any thread's queue: the table of the threads that
// have one is guarded by its own lock.
struct QueueTable {
  std::mutex lock;
  std::unordered_map<DWORD, std::shared_ptr<ThreadMessageQueue>> queues;
};

QueueTable& Table() {
  static QueueTable* table = new QueueTable;  // never destroyed: threads may end after the statics
  return *table;
}

// The calling thread's hold on its queue; when the thread ends, the queue
// leaves the table and posts and sends to the thread are refused.
struct QueueOwner {
  DWORD thread = 0;
  std::shared_ptr<ThreadMessageQueue> queue;

  ~QueueOwner() {
    if (!queue) return;
    queue->Close();
    std::lock_guard<std::mutex> guard(Table().lock);
    const auto entry = Table().queues.find(thread);
    if (entry != Table().queues.end() && entry->second == queue) Table().queues.erase(entry);
  }
};

thread_local std::unique_ptr<QueueOwner> tQueueOwner;  // per thread: each thread its own queue

}  // namespace

bool MessageFilter::Matches(const MSG& message) const {
  const bool forWindow = window == kThreadMessagesOnly ? message.hwnd == nullptr : !window || message.hwnd == window;
  const bool inRange = (first == 0 && last == 0) || (message.message >= first && message.message <= last);
  return forWindow && inRange;
}

ThreadMessageQueue& ThreadMessageQueue::Current() {
  if (!tQueueOwner) {
    auto owner = std::make_unique<QueueOwner>();  // made in place: a copy's end would close the queue
    owner->thread = GetCurrentThreadId();
    owner->queue = std::make_shared<ThreadMessageQueue>();
    std::lock_guard<std::mutex> guard(Table().lock);
    Table().queues[owner->thread] = owner->queue;
    tQueueOwner = std::move(owner);
  }
  return *tQueueOwner->queue;
}

std::shared_ptr<ThreadMessageQueue> ThreadMessageQueue::Of(DWORD threadId) {
  std::lock_guard<std::mutex> guard(Table().lock);
  const auto entry = Table().queues.find(threadId);
  return entry != Table().queues.end() ? entry->second : nullptr;
}

bool ThreadMessageQueue::Post(const MSG& message) {
  {
    std::unique_lock<std::mutex> lock = LockWaits();
    if (closed_ || messages_.size() >= kMessageQueueLimit) return false;
    messages_.push_back(message);
  }
  NotifyWaiters();
  return true;
}

std::optional<MSG> ThreadMessageQueue::Peek(const MessageFilter& filter, bool remove) {
  std::unique_lock<std::mutex> lock = LockWaits();
  const auto found =
      std::find_if(messages_.begin(), messages_.end(), [&](const MSG& message) { return filter.Matches(message); });
  if (found == messages_.end()) return std::nullopt;
  const MSG message = *found;
  if (remove) messages_.erase(found);
  return message;
}

bool ThreadMessageQueue::Send(const std::shared_ptr<SentMessage>& message) {
  {
    std::unique_lock<std::mutex> lock = LockWaits();
    if (closed_ || sent_.size() >= kMessageQueueLimit) return false;
    sent_.push_back(message);
  }
  NotifyWaiters();
  return true;
}

void ThreadMessageQueue::AnswerSent() {
  for (;;) {
    std::shared_ptr<SentMessage> next;
    {
      std::unique_lock<std::mutex> lock = LockWaits();
      while (!sent_.empty() && !next) {
        next = sent_.front();
        sent_.pop_front();
        if (next->stage != SentMessage::Stage::kWaiting) next.reset();
      }
      if (!next) return;
      next->stage = SentMessage::Stage::kTaken;
    }
    const LRESULT result = CallWindowProcedure(next->window, next->message, next->wParam, next->lParam);
    {
      std::unique_lock<std::mutex> lock = LockWaits();
      next->result = result;
      next->stage = SentMessage::Stage::kAnswered;
    }
    NotifyWaiters();
  }
}

void ThreadMessageQueue::Close() {
  {
    std::unique_lock<std::mutex> lock = LockWaits();
    closed_ = true;
    for (const std::shared_ptr<SentMessage>& pending : sent_) {
      if (pending->stage == SentMessage::Stage::kWaiting) pending->stage = SentMessage::Stage::kAnswered;
    }
    sent_.clear();
  }
  NotifyWaiters();
}

}  // namespace zefwin
