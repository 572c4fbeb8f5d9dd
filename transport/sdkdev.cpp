// The transport base: the defaults of a transport that carries nothing, and
// the device lock that every transport shares.
#include "include/sdkdev.h"

#include <algorithm>

void SDKDevC::Open(uint32_t) {}

void SDKDevC::Close() {}

void SDKDevC::RescanBus() {}

void SDKDevC::Select(const char*) {}

void SDKDevC::Deselect() {}

uint32_t SDKDevC::SetTimeout(uint32_t milliseconds) { return milliseconds; }

void SDKDevC::EnumReset() { enumerationDone_ = false; }

// Offers a single placeholder device, then answers false until EnumReset() is called. Either
// pointer may be null.
bool SDKDevC::EnumNext(std::string* name, std::string* description) {
  if (enumerationDone_) return false;
  enumerationDone_ = true;
  if (name) *name = SDK_DEVICE_NONE;
  if (description) *description = SDK_DEVICE_NONE_DESCRIPTION;
  return true;
}

bool SDKDevC::MatchInquiry(const char*, const char*, long) { return true; }

bool SDKDevC::AcceptsStiDevice(const SDKStiDeviceRecord*) { return false; }

uint32_t SDKDevC::Read(std::span<uint8_t> buffer) {
  // The buffer is zeroed although 0 bytes are reported, so a caller that ignores the count finds
  // no stale data.
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  return 0;
}

void SDKDevC::Write(std::span<const uint8_t>) {}

void SDKDevC::CheckStatus(long code, const void*) {
  if (code < 0) SDKThrow(code);
}

void SDKDevC::SetOwner(SDKDriverBaseC* owner) { owner_ = owner; }

uint32_t SDKDevC::GetAspiVersion() { return 0; }

uint32_t SDKDevC::GetAddress() { return 0; }

void SDKDevC::SetAddress() {}

long SDKDevC::ServeClient() { return 0; }

long SDKDevC::ServeAttach() { return 0; }

long SDKDevC::OpenNetworkDialog(HWND, uint32_t) { return 0; }

long SDKDevC::LockRemote(bool) { return 0; }

// The mutex covers only the counting and the LockDevice() call; the hold itself lives on in
// lockCount_ until Unlock(). LockDevice() runs for each hold, UnlockDevice() only for the last one
// released.
void SDKDevC::LockedCall() {
  std::lock_guard<std::recursive_mutex> section(lockSection_);
  lockCount_.fetch_add(1);
  try {
    LockDevice();
  } catch (...) {
    // The scanner was not locked: this hold does not count.
    lockCount_.fetch_sub(1);
    throw;
  }
}

void SDKDevC::LockDevice() {}

void SDKDevC::UnlockDevice() {}

void SDKDevC::Unlock() {
  {
    std::lock_guard<std::recursive_mutex> section(lockSection_);
    const long count = lockCount_.load();
    if (count > 0) {
      // Released first: a failing unlock of the scanner still ends the hold.
      lockCount_.store(count - 1);
      // With two holds the first Unlock() only lowers the count to 1; the second takes it to 0 and
      // releases the scanner.
      if (count == 1) UnlockDevice();
      return;
    }
  }
  // Reached only when no hold was left, and after the mutex has been released.
  SDKThrow(SDK_ERR_LOCK_COUNT);
}

// For use while another error is being handled: a failing unlock is swallowed so that it does not
// replace that error.
void SDKDevC::UnlockAfterFailure() noexcept {
  try {
    Unlock();
  } catch (...) {
  }
}

void SDKDevC::LockForPendingRelease() {
  LockedCall();
  // Set only after the lock succeeded, so a failed lock leaves nothing to release.
  releasePending_.store(true);
}

void SDKDevC::ReleasePendingLock() {
  // Testing and clearing the flag in one atomic step keeps two threads from both unlocking for the
  // same pending hold.
  if (releasePending_.exchange(false)) Unlock();
}
