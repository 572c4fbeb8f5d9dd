// Objects that callers hold by handle: files, images, modules, readers and
// views. A handle is a number the runtime hands out, never an address, so a
// stale or foreign handle finds nothing instead of reaching freed memory,
// and a handle is not given out again while the 31-bit count lasts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace lk {

// The next handle: positive and shared by every table, so that no two live
// objects of any kinds have the same handle.
long NextHandle();

template <class Object>
class HandleTable {
 public:
  long Add(std::shared_ptr<Object> object) {
    std::lock_guard<std::mutex> guard(lock_);
    long handle = NextHandle();
    while (objects_.count(handle)) handle = NextHandle();
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  // Null for a handle that names nothing here.
  std::shared_ptr<Object> Find(long handle) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : found->second;
  }

  // The object the handle named, now without a handle; null when none. The
  // caller drops it outside the lock.
  std::shared_ptr<Object> Remove(long handle) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = objects_.find(handle);
    if (found == objects_.end()) return nullptr;
    std::shared_ptr<Object> removed = std::move(found->second);
    objects_.erase(found);
    return removed;
  }

 private:
  // Any thread may add, find and remove; the map is locked, and a found
  // object stays alive for its user while another thread removes the handle.
  mutable std::mutex lock_;
  std::map<long, std::shared_ptr<Object>> objects_;
};

// Handles of objects travel as pointers through the operations that take a
// void*; they are numbers all the same.
inline long HandleOf(const void* pointer) { return static_cast<long>(reinterpret_cast<uintptr_t>(pointer)); }
inline void* PointerOf(long handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }

}  // namespace lk
