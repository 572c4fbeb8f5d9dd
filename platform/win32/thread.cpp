#include "win32/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "win32/clock.h"
#include "win32/error.h"
#include "win32/kobject.h"
#include "win32/sync.h"

namespace zefwin {
namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

pid_t HostThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Process-wide, atomic: counted up when a thread is made, down when its
// start routine has returned.
std::atomic<long> liveThreads{0};

DWORD NextThreadId() {
  // Process-wide, atomic. Multiples of 4, as on Windows; never 0.
  static std::atomic<DWORD> next{4};
  DWORD id = next.fetch_add(4);
  while (id == 0) id = next.fetch_add(4);
  return id;
}

int NiceOf(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE:
      return 19;
    case THREAD_PRIORITY_LOWEST:
      return 10;
    case THREAD_PRIORITY_BELOW_NORMAL:
      return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL:
      return -5;
    case THREAD_PRIORITY_HIGHEST:
      return -10;
    case THREAD_PRIORITY_TIME_CRITICAL:
      return -20;
    default:
      return 0;
  }
}

bool IsThreadPriority(int priority) {
  return priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL ||
         (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST);
}

// One thread, waitable: signalled once it has ended. Its state changes only
// under the wait lock.
class Thread : public Waitable {
 public:
  Thread(DWORD id, pid_t hostId, DWORD suspendCount) : id_(id), host_id_(hostId), suspend_count_(suspendCount) {}

  DWORD Id() const { return id_; }
  bool IsSignalled() const override { return ended_; }

  // Runs on the new thread: waits while suspended, runs the start routine,
  // abandons the mutexes it still owns, then ends.
  void Run(LPTHREAD_START_ROUTINE start, LPVOID parameter) {
    {
      std::unique_lock<std::mutex> lock = LockWaits();
      host_id_ = HostThreadId();
      ApplyPriority();
      WaitUntilReady(lock, INFINITE, [this] { return suspend_count_ == 0; });
    }
    const DWORD code = start(parameter);
    AbandonMutexesOfThisThread();
    liveThreads.fetch_sub(1);
    std::unique_lock<std::mutex> lock = LockWaits();
    exit_code_ = code;
    ended_ = true;
    host_id_ = 0;
    NotifyWaiters();
  }

  DWORD Resume() {
    std::unique_lock<std::mutex> lock = LockWaits();
    const DWORD previous = suspend_count_;
    if (suspend_count_ > 0) --suspend_count_;
    NotifyWaiters();
    return previous;
  }

  void SetPriority(int priority) {
    std::unique_lock<std::mutex> lock = LockWaits();
    priority_ = priority;
    ApplyPriority();
  }

  int Priority() const {
    std::unique_lock<std::mutex> lock = LockWaits();
    return priority_;
  }

  DWORD ExitCode() const {
    std::unique_lock<std::mutex> lock = LockWaits();
    return ended_ ? exit_code_ : STILL_ACTIVE;
  }

 private:
  // Under the wait lock. The host may refuse (a higher priority needs
  // privileges); the thread then runs as it is.
  void ApplyPriority() const {
    if (host_id_ != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(host_id_), NiceOf(priority_));
  }

  const DWORD id_;
  pid_t host_id_;  // 0 before the thread runs and after it ended
  DWORD suspend_count_;
  int priority_ = THREAD_PRIORITY_NORMAL;
  bool ended_ = false;
  DWORD exit_code_ = 0;
};

// The calling thread's id and record. A thread made here gets both when it
// starts; any other thread (the host's main thread, a library's thread)
// gets its id on first use and its record when a pseudo handle names it.
thread_local DWORD this_thread_id = 0;
thread_local std::shared_ptr<Thread> this_thread;

std::shared_ptr<Thread> CurrentThread() {
  if (!this_thread) this_thread = std::make_shared<Thread>(GetCurrentThreadId(), HostThreadId(), 0);
  return this_thread;
}

// The thread a handle names; null with the last error set when none.
std::shared_ptr<Thread> ResolveThread(HANDLE handle) {
  try {
    if (handle == kCurrentThread) return CurrentThread();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::shared_ptr<Thread> thread = LookupHandleAs<Thread>(handle);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

struct StartRequest {
  std::shared_ptr<Thread> thread;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
};

// Runs on the new thread.
void* ThreadMain(void* raw) {
  std::unique_ptr<StartRequest> request(static_cast<StartRequest*>(raw));
  this_thread_id = request->thread->Id();
  this_thread = request->thread;
  request->thread->Run(request->start, request->parameter);
  return nullptr;
}

// Starts a detached host thread: it is never joined, and what it holds goes
// when it ends.
bool StartHostThread(SIZE_T stackSize, StartRequest* request) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  size_t defaultSize = 0;
  pthread_attr_getstacksize(&attributes, &defaultSize);
  constexpr size_t kGranularity = 0x10000;
  if (stackSize > defaultSize) {
    pthread_attr_setstacksize(&attributes, (stackSize + kGranularity - 1) / kGranularity * kGranularity);
  }
  pthread_t host;
  const int result = pthread_create(&host, &attributes, ThreadMain, request);
  pthread_attr_destroy(&attributes);
  return result == 0;
}

}  // namespace
}  // namespace zefwin

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    auto thread = std::make_shared<zefwin::Thread>(zefwin::NextThreadId(), 0, (flags & CREATE_SUSPENDED) ? 1 : 0);
    auto request = std::make_unique<zefwin::StartRequest>(zefwin::StartRequest{thread, start, parameter});
    HANDLE handle = zefwin::InsertHandle(thread);
    zefwin::liveThreads.fetch_add(1);
    if (!zefwin::StartHostThread(stackSize, request.get())) {
      zefwin::liveThreads.fetch_sub(1);
      zefwin::RemoveHandle(handle);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    request.release();  // the new thread owns it now
    if (threadId) *threadId = thread->Id();
    return handle;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

DWORD WINAPI ResumeThread(HANDLE handle) {
  std::shared_ptr<zefwin::Thread> thread = zefwin::ResolveThread(handle);
  return thread ? thread->Resume() : static_cast<DWORD>(-1);
}

BOOL WINAPI GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  std::shared_ptr<zefwin::Thread> thread = zefwin::ResolveThread(handle);
  if (!thread) return FALSE;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *exitCode = thread->ExitCode();
  return TRUE;
}

DWORD WINAPI GetCurrentThreadId(void) {
  if (zefwin::this_thread_id == 0) zefwin::this_thread_id = zefwin::NextThreadId();
  return zefwin::this_thread_id;
}

DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

HANDLE WINAPI GetCurrentThread(void) { return zefwin::kCurrentThread; }

HANDLE WINAPI GetCurrentProcess(void) { return zefwin::kCurrentProcess; }

BOOL WINAPI SetThreadPriority(HANDLE handle, int priority) {
  std::shared_ptr<zefwin::Thread> thread = zefwin::ResolveThread(handle);
  if (!thread) return FALSE;
  if (!zefwin::IsThreadPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  thread->SetPriority(priority);
  return TRUE;
}

long zefwin::LiveThreadCount() { return liveThreads.load(); }

int WINAPI GetThreadPriority(HANDLE handle) {
  std::shared_ptr<zefwin::Thread> thread = zefwin::ResolveThread(handle);
  return thread ? thread->Priority() : THREAD_PRIORITY_ERROR_RETURN;
}
