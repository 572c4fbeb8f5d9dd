#include "win32/sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "win32/clock.h"
#include "win32/kobject.h"
#include "win32/path.h"
#include "win32/thread.h"

namespace zefwin {
namespace {

// A name's mark under the root, which every process of that root sees: a
// file that each process holding an object of that name keeps share-locked.
class NameMark {
 public:
  explicit NameMark(const std::string& name) {
    const std::string folder = RootFolder() + "/kernel-objects";
    mkdir(folder.c_str(), 0777);
    fd_ = open((folder + "/" + FileNameOf(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;  // the name then stays within this process
    // Nobody else holds it when an exclusive lock can be had at once.
    elsewhere_ = flock(fd_, LOCK_EX | LOCK_NB) != 0;
    flock(fd_, LOCK_SH);
  }
  ~NameMark() {
    if (fd_ >= 0) close(fd_);
  }
  NameMark(const NameMark&) = delete;
  NameMark& operator=(const NameMark&) = delete;

  bool HeldElsewhere() const { return elsewhere_; }

 private:
  // Letters, digits, "_" and "-" stay; every other byte becomes %XX, so that
  // no name can reach outside the folder.
  static std::string FileNameOf(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string file;
    for (unsigned char c : name) {
      if (std::isalnum(c) || c == '_' || c == '-') {
        file += static_cast<char>(c);
      } else {
        file += '%';
        file += kHex[c >> 4];
        file += kHex[c & 15];
      }
    }
    return file;
  }

  int fd_ = -1;
  bool elsewhere_ = false;
};

// The named objects of this process; guarded by `lock`. The wait lock is
// never taken while it is held (an object's end may take it under the wait
// lock). Never destroyed, as the handle table.
struct NameTable {
  std::mutex lock;
  std::unordered_map<std::string, std::weak_ptr<KernelObject>> objects;
};

NameTable& Names() {
  static NameTable& names = *new NameTable;
  return names;
}

// An event, mutex or semaphore; keeps its name's entry and mark while it lives.
class SyncObject : public Waitable {
 public:
  ~SyncObject() override {
    if (name_.empty()) return;
    NameTable& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    auto found = names.objects.find(name_);
    if (found != names.objects.end() && found->second.expired()) names.objects.erase(found);
  }

  // Under the name table lock, before the object is published.
  void Name(const std::string& name, std::unique_ptr<NameMark> mark) {
    name_ = name;
    mark_ = std::move(mark);
  }

 private:
  std::string name_;
  std::unique_ptr<NameMark> mark_;
};

class Event : public SyncObject {
 public:
  Event(bool manualReset, bool signalled) : manual_reset_(manualReset), signalled_(signalled) {}
  // All three under the wait lock.
  bool IsSignalled() const override { return signalled_; }
  void Acquire() override {
    if (!manual_reset_) signalled_ = false;
  }
  void Set(bool signalled) { signalled_ = signalled; }

 private:
  const bool manual_reset_;
  bool signalled_;
};

class Mutex;

// The mutexes the calling thread owns, with room reserved before every wait
// so that taking one never allocates; the thread's end abandons them.
struct OwnedMutexes {
  std::vector<std::weak_ptr<Mutex>> list;
  ~OwnedMutexes() { AbandonMutexesOfThisThread(); }
};
thread_local OwnedMutexes owned_mutexes;

class Mutex : public SyncObject, public std::enable_shared_from_this<Mutex> {
 public:
  // Before publication, or under the wait lock.
  void Acquire() override {
    if (count_++ > 0) return;
    owner_ = GetCurrentThreadId();
    owned_mutexes.list.push_back(weak_from_this());
  }

  // All below under the wait lock.
  bool IsSignalled() const override { return owner_ == 0 || owner_ == GetCurrentThreadId(); }

  // True once for the first owner after an abandonment.
  bool TakeAbandoned() {
    const bool abandoned = abandoned_;
    abandoned_ = false;
    return abandoned;
  }

  bool Release() {
    if (count_ == 0 || owner_ != GetCurrentThreadId()) return false;
    if (--count_ > 0) return true;
    owner_ = 0;
    std::vector<std::weak_ptr<Mutex>>& list = owned_mutexes.list;
    const std::weak_ptr<Mutex> self = weak_from_this();
    std::erase_if(list, [&self](const std::weak_ptr<Mutex>& owned) {
      return !owned.owner_before(self) && !self.owner_before(owned);
    });
    return true;
  }

  void Abandon(DWORD thread) {
    if (owner_ != thread) return;
    owner_ = 0;
    count_ = 0;
    abandoned_ = true;
  }

 private:
  DWORD owner_ = 0;
  DWORD count_ = 0;
  bool abandoned_ = false;
};

class Semaphore : public SyncObject {
 public:
  Semaphore(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}
  // All three under the wait lock.
  bool IsSignalled() const override { return count_ > 0; }
  void Acquire() override { --count_; }
  bool Release(LONG count, LONG* previous) {
    if (count > maximum_ - count_) return false;
    if (previous) *previous = count_;
    count_ += count;
    return true;
  }

 private:
  LONG count_;
  const LONG maximum_;
};

HANDLE Publish(std::shared_ptr<KernelObject> object, bool existed) {
  HANDLE handle = InsertHandle(std::move(object));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Makes an object of kind T, or finds the one of that name. `fresh` runs
// only on an object whose name nobody held before (a mutex's initial owner).
template <class T, class Make, class Fresh>
HANDLE CreateObject(LPCSTR name, Make make, Fresh fresh) {
  try {
    // Released after the name table lock: their end may take it.
    std::shared_ptr<KernelObject> existing;
    std::shared_ptr<T> object;
    if (!name || !*name) {
      object = make();
      fresh(*object);
      return Publish(object, false);
    }
    NameTable& names = Names();
    std::unique_lock<std::mutex> guard(names.lock);
    auto found = names.objects.find(name);
    if (found != names.objects.end()) existing = found->second.lock();
    if (existing) {
      object = std::dynamic_pointer_cast<T>(existing);
      guard.unlock();
      if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      return Publish(object, true);
    }
    object = make();
    auto mark = std::make_unique<NameMark>(name);
    const bool elsewhere = mark->HeldElsewhere();
    if (!elsewhere) fresh(*object);
    object->Name(name, std::move(mark));
    names.objects[name] = object;
    guard.unlock();
    return Publish(object, elsewhere);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

template <class T>
std::shared_ptr<T> Find(HANDLE handle) {
  std::shared_ptr<T> object = LookupHandleAs<T>(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Takes a signalled object for the calling thread; true when it was a mutex
// left abandoned. Under the wait lock.
bool AcquireReportingAbandoned(Waitable& object) {
  object.Acquire();
  auto* mutex = dynamic_cast<Mutex*>(&object);
  return mutex && mutex->TakeAbandoned();
}

DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool all, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::array<std::shared_ptr<Waitable>, MAXIMUM_WAIT_OBJECTS> objects;  // released after the wait lock
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = Find<Waitable>(handles[i]);
    if (!objects[i]) return WAIT_FAILED;
    for (DWORD j = 0; all && j < i; ++j) {
      if (objects[j] == objects[i]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
      }
    }
  }
  try {
    owned_mutexes.list.reserve(owned_mutexes.list.size() + count);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return WAIT_FAILED;
  }
  DWORD result = WAIT_TIMEOUT;
  auto waitAny = [&] {
    for (DWORD i = 0; i < count; ++i) {
      if (!objects[i]->IsSignalled()) continue;
      result = (AcquireReportingAbandoned(*objects[i]) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
      return true;
    }
    return false;
  };
  auto waitAll = [&] {
    for (DWORD i = 0; i < count; ++i) {
      if (!objects[i]->IsSignalled()) return false;
    }
    result = WAIT_OBJECT_0;
    for (DWORD i = count; i-- > 0;) {
      if (AcquireReportingAbandoned(*objects[i])) result = WAIT_ABANDONED_0 + i;
    }
    return true;
  };
  std::unique_lock<std::mutex> lock = LockWaits();
  if (all) {
    WaitUntilReady(lock, milliseconds, waitAll);
  } else {
    WaitUntilReady(lock, milliseconds, waitAny);
  }
  return result;
}

std::recursive_mutex& LockOf(LPCRITICAL_SECTION section) {
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->Storage));
}
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION) &&
                  alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION),
              "a critical section holds a recursive lock in place");

}  // namespace

void AbandonMutexesOfThisThread() {
  std::vector<std::weak_ptr<Mutex>>& list = owned_mutexes.list;
  if (list.empty()) return;
  const DWORD thread = GetCurrentThreadId();
  std::unique_lock<std::mutex> lock = LockWaits();
  for (const std::weak_ptr<Mutex>& owned : list) {
    if (std::shared_ptr<Mutex> mutex = owned.lock()) mutex->Abandon(thread);
  }
  list.clear();
  NotifyWaiters();
}

}  // namespace zefwin

BOOL WINAPI CloseHandle(HANDLE handle) {
  if (handle == GetCurrentThread() || handle == GetCurrentProcess()) return TRUE;
  if (zefwin::RemoveHandle(handle)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return zefwin::CreateObject<zefwin::Event>(
      name, [&] { return std::make_shared<zefwin::Event>(manualReset, initialState); }, [](zefwin::Event&) {});
}

namespace {

BOOL SetEventState(HANDLE handle, bool signalled) {
  std::shared_ptr<zefwin::Event> event = zefwin::Find<zefwin::Event>(handle);
  if (!event) return FALSE;
  std::unique_lock<std::mutex> lock = zefwin::LockWaits();
  event->Set(signalled);
  if (signalled) zefwin::NotifyWaiters();
  return TRUE;
}

}  // namespace

BOOL WINAPI SetEvent(HANDLE event) { return SetEventState(event, true); }

BOOL WINAPI ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  return zefwin::CreateObject<zefwin::Mutex>(
      name, [] { return std::make_shared<zefwin::Mutex>(); },
      [&](zefwin::Mutex& mutex) {
        if (initialOwner) mutex.Acquire();
      });
}

BOOL WINAPI ReleaseMutex(HANDLE handle) {
  std::shared_ptr<zefwin::Mutex> mutex = zefwin::Find<zefwin::Mutex>(handle);
  if (!mutex) return FALSE;
  std::unique_lock<std::mutex> lock = zefwin::LockWaits();
  if (!mutex->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  zefwin::NotifyWaiters();
  return TRUE;
}

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return zefwin::CreateObject<zefwin::Semaphore>(
      name, [&] { return std::make_shared<zefwin::Semaphore>(initialCount, maximumCount); },
      [](zefwin::Semaphore&) {});
}

BOOL WINAPI ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount) {
  std::shared_ptr<zefwin::Semaphore> semaphore = zefwin::Find<zefwin::Semaphore>(handle);
  if (!semaphore) return FALSE;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::unique_lock<std::mutex> lock = zefwin::LockWaits();
  if (!semaphore->Release(releaseCount, previousCount)) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  zefwin::NotifyWaiters();
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return zefwin::WaitForObjects(1, &handle, false, milliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  return zefwin::WaitForObjects(count, handles, waitAll != FALSE, milliseconds);
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) { new (section->Storage) std::recursive_mutex; }

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) { zefwin::LockOf(section).lock(); }

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) { zefwin::LockOf(section).unlock(); }

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) { zefwin::LockOf(section).~recursive_mutex(); }

LONG WINAPI InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }

LONG WINAPI InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }

LONG WINAPI InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG WINAPI InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

LONG WINAPI InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
