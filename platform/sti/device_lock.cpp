/*
 * Maps a device address to the object that holds it; a missing or null entry means free. The
 * methods take the wait lock first, so their test and change are one step to other threads.
 */
#include "sti/device_lock.h"

#include "win32/clock.h"
#include "win32/kobject.h"

namespace zefwin {

DeviceLocks& DeviceLocks::Instance() {
  // Never destroyed: a device may be released while the process exits.
  static DeviceLocks& locks = *new DeviceLocks;
  return locks;
}

bool DeviceLocks::Lock(ScsiAddress address, const void* owner, DWORD timeoutMs) {
  auto waitLock = LockWaits();
  return WaitUntilReady(waitLock, timeoutMs, [&] {
    // Looked up anew at each test, since Unlock erases the entry while others wait.
    const void*& holder = owners_[address];
    if (holder && holder != owner) return false;
    holder = owner;
    return true;
  });
}

bool DeviceLocks::Unlock(ScsiAddress address, const void* owner) {
  auto waitLock = LockWaits();
  const auto found = owners_.find(address);
  if (found == owners_.end() || found->second != owner) return false;
  // Repeated locks are not counted: one Unlock frees the device.
  owners_.erase(found);
  NotifyWaiters();
  return true;
}

bool DeviceLocks::Holds(ScsiAddress address, const void* owner) {
  auto waitLock = LockWaits();
  const auto found = owners_.find(address);
  return found != owners_.end() && found->second == owner;
}

}  // namespace zefwin
