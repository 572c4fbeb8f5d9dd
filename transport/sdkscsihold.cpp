#include "transport/sdkscsihold.h"

#include <map>
#include <mutex>

#include "win32/sync.h"

namespace {

// One semaphore of a single count per SCSI address of the process: its
// count is there while no hold has the address. Made at the first hold of
// an address and kept for the life of the process (there are a few
// addresses at most). Looked up by any thread that locks a transport:
// locked.
std::mutex holdersLock;
std::map<uint32_t, HANDLE> holders;

HANDLE HolderOf(uint32_t address) {
  const std::lock_guard<std::mutex> guard(holdersLock);
  HANDLE& holder = holders[address];
  if (!holder) holder = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  return holder;
}

}  // namespace

bool SDKScsiHoldC::Take(SDKScsiAddress address, uint32_t timeoutMs) {
  const uint32_t packed = address.Pack();
  if (held_ == packed) return true;
  Release();
  HANDLE holder = HolderOf(packed);
  // The waiter wakes as soon as the holder gives the address up.
  if (!holder || WaitForSingleObject(holder, timeoutMs) != WAIT_OBJECT_0) return false;
  held_ = packed;
  holder_ = holder;
  return true;
}

void SDKScsiHoldC::Release() {
  if (!held_) return;
  ReleaseSemaphore(holder_, 1, nullptr);
  held_.reset();
  holder_ = nullptr;
}
