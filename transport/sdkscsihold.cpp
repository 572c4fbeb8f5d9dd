#include "transport/sdkscsihold.h"

#include <map>
#include <mutex>

#include "win32/clock.h"

namespace {

// Between two looks at a taken address.
constexpr DWORD kLookPauseMs = 20;

// The holders of the process's SCSI addresses, by packed address. Taken by
// any thread that locks a transport: locked.
std::mutex holdersLock;
std::map<uint32_t, const SDKScsiHoldC*> holders;

bool TryTake(uint32_t address, const SDKScsiHoldC* hold) {
  const std::lock_guard<std::mutex> guard(holdersLock);
  const SDKScsiHoldC*& holder = holders[address];
  if (holder && holder != hold) return false;
  holder = hold;
  return true;
}

}  // namespace

bool SDKScsiHoldC::Take(SDKScsiAddress address, uint32_t timeoutMs) {
  const uint32_t packed = address.Pack();
  if (held_ && *held_ != packed) Release();
  const DWORD start = GetTickCount();
  while (!TryTake(packed, this)) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(kLookPauseMs);
  }
  held_ = packed;
  return true;
}

void SDKScsiHoldC::Release() {
  if (!held_) return;
  const std::lock_guard<std::mutex> guard(holdersLock);
  const auto found = holders.find(*held_);
  if (found != holders.end() && found->second == this) holders.erase(found);
  held_.reset();
}
