// Kernel objects behind HANDLEs. Every handle the stand-in gives out (events,
// mutexes, semaphores, threads, processes, files, find searches) names one
// reference-counted object in one process-wide table; waitable objects change
// their signalled state only under the one wait lock, so that a wait on
// several objects of different kinds sees one consistent picture.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "win32/types.h"

namespace zefwin {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// An object that WaitForSingleObject and WaitForMultipleObjects accept.
class Waitable : public KernelObject {
 public:
  // Both are called with the wait lock held.
  virtual bool IsSignalled() const = 0;
  // A wait was satisfied by this object: an auto-reset event resets, a mutex
  // is owned by the waiting thread, a semaphore counts down.
  virtual void Acquire() {}
};

// The one lock under which waitable objects change state. After a change,
// call NotifyWaiters() (with or without the lock held).
ZEFWIN_EXPORT std::unique_lock<std::mutex> LockWaits();
ZEFWIN_EXPORT void NotifyWaiters();
// Waiters sleep on this condition with the wait lock; NotifyWaiters wakes them.
ZEFWIN_EXPORT std::condition_variable& WaitCondition();

// The handle table. InsertHandle never returns null or INVALID_HANDLE_VALUE.
ZEFWIN_EXPORT HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
ZEFWIN_EXPORT std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// Drops the table's reference; false when the handle is unknown.
ZEFWIN_EXPORT bool RemoveHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace zefwin
