#include "winui/thread_queue.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "win32/thread.h"

namespace zefwin {
namespace {

// Any thread may post to any queue: the queues and the table of the threads
// that have one are guarded by one lock.
struct QueueTable {
  std::mutex lock;
  std::unordered_map<DWORD, std::shared_ptr<ThreadMessageQueue>> queues;
};

QueueTable& Table() {
  static QueueTable* table = new QueueTable;  // never destroyed: threads may end after the statics
  return *table;
}

// The calling thread's hold on its queue; when the thread ends, the queue
// leaves the table and posts to the thread are refused.
struct QueueOwner {
  DWORD thread;
  std::shared_ptr<ThreadMessageQueue> queue;

  ~QueueOwner() {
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
    auto owner = std::make_unique<QueueOwner>(QueueOwner{GetCurrentThreadId(), std::make_shared<ThreadMessageQueue>()});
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
  std::lock_guard<std::mutex> guard(Table().lock);
  if (messages_.size() >= kMessageQueueLimit) return false;
  messages_.push_back(message);
  return true;
}

std::optional<MSG> ThreadMessageQueue::Peek(const MessageFilter& filter, bool remove) {
  std::lock_guard<std::mutex> guard(Table().lock);
  const auto found =
      std::find_if(messages_.begin(), messages_.end(), [&](const MSG& message) { return filter.Matches(message); });
  if (found == messages_.end()) return std::nullopt;
  const MSG message = *found;
  if (remove) messages_.erase(found);
  return message;
}

}  // namespace zefwin
