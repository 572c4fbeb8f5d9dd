#include "win32/kobject.h"

#include <unordered_map>

namespace zefwin {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Handles are multiples of 4 starting well above the pseudo handles and
  // small integers, as on Windows; they are never reused while open.
  uintptr_t next = 0x100;
};

// The table, the wait lock and the condition are never destroyed: a thread
// that is never joined may still use them while the process exits, and
// destroying a condition that a thread still sleeps on blocks the exit.
HandleTable& Table() {
  static HandleTable& table = *new HandleTable;
  return table;
}

std::mutex& WaitMutex() {
  static std::mutex& mutex = *new std::mutex;
  return mutex;
}

}  // namespace

std::unique_lock<std::mutex> LockWaits() { return std::unique_lock<std::mutex>(WaitMutex()); }

std::condition_variable& WaitCondition() {
  static std::condition_variable& condition = *new std::condition_variable;
  return condition;
}

void NotifyWaiters() { WaitCondition().notify_all(); }

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  uintptr_t value = table.next;
  table.next += 4;
  if (table.next >= 0xFFFFFF00u) table.next = 0x100;
  while (table.objects.count(value)) value += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return found == table.objects.end() ? nullptr : found->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> released;  // destroyed outside the table lock
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.objects.end()) return false;
  released = std::move(found->second);
  table.objects.erase(found);
  return true;
}

}  // namespace zefwin
