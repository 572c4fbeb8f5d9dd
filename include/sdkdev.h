// The device transport: the one interface through which the driver and the
// device code open, choose, list, read from, write to and lock a scanner,
// whatever carries the bytes (SCSI, Still Image, a shared scanner on another
// computer, the scanner's own network link).
//
// SDKDevC is the virtual base at the bottom of the transport stack: every
// transport class and the driver base derive from it virtually, so that one
// driver object holds exactly one SDKDevC part, shared by every transport
// layered into it. Each layer overrides some of the operations; the bodies
// here are the defaults of a transport that carries nothing.
//
// The device lock serialises the scanner between the host thread, the scan
// thread and the serving loop of a shared scanner: a count of holds, changed
// inside a lock section. Every hold asks the transport to lock the scanner
// (LockDevice); the release that brings the count back to zero unlocks it
// (UnlockDevice). The count never goes below zero: a hold whose LockDevice
// fails is not counted and must not be released, and a release with no hold
// fails with SDK_ERR_LOCK_COUNT.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <type_traits>

#include "include/sdk.h"

class SDKDriverBaseC;
// A Still Image device as the Still Image worker lists it.
struct SDKStiDeviceRecord;

// Unlock without a hold to release.

// Open options: also walk the logical units of every SCSI target.
constexpr uint32_t SDK_OPEN_ENUM_LUNS = 0x1;

// The name that selects no device, and what the base enumeration lists.
constexpr const char* SDK_DEVICE_NONE = "None";
constexpr const char* SDK_DEVICE_NONE_DESCRIPTION = "n/a";

// A SCSI device address; packed into 32 bits as adapter << 16 | target << 8 | LUN.
struct SDKScsiAddress {
  uint8_t adapter = 0;
  uint8_t target = 0;
  uint8_t lun = 0;

  constexpr uint32_t Pack() const {
    return static_cast<uint32_t>(adapter) << 16 | static_cast<uint32_t>(target) << 8 | lun;
  }
  static constexpr SDKScsiAddress Unpack(uint32_t packed) {
    return SDKScsiAddress{static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8),
                          static_cast<uint8_t>(packed)};
  }
  bool operator==(const SDKScsiAddress&) const = default;
};

// Whether INQUIRY data match a pattern. `hex` holds two upper-case hex digits
// per byte; byte i is compared only where mask character i is '1', any other
// character skips it and a NUL in the mask ends the comparison. `length` is
// the number of bytes the pattern covers. A compared byte that the data or
// the hex pattern does not reach is a mismatch, never a read past either.
bool SDKInquiryMatches(std::span<const uint8_t> data, const char* hex, const char* mask, long length);

class SDKDevC {
 public:
  SDKDevC() = default;
  virtual ~SDKDevC() = default;
  SDKDevC(const SDKDevC&) = delete;
  SDKDevC& operator=(const SDKDevC&) = delete;

  // ---- The operations, in the order of their slots ----
  // Loads the transport (options: SDK_OPEN_ENUM_LUNS).
  virtual void Open(uint32_t options);
  // Releases what Open loaded.
  virtual void Close();
  // Asks the SCSI manager to rescan every usable adapter.
  virtual void RescanBus();
  // Chooses the device by a name that EnumNext gave; SDK_DEVICE_NONE selects none.
  virtual void Select(const char* name);
  virtual void Deselect();
  // Sets the command time-out and answers the previous one; the base keeps
  // none and answers its argument.
  virtual uint32_t SetTimeout(uint32_t milliseconds);
  // Restarts the enumeration of devices.
  virtual void EnumReset();
  // The next selectable device into the caller's texts (either may be null;
  // "no description" is an empty text); false when none is left. The base
  // lists SDK_DEVICE_NONE once after each reset.
  virtual bool EnumNext(std::string* name, std::string* description);
  // Whether the selected device's INQUIRY data match the pattern (see
  // SDKInquiryMatches); true while no real device is selected.
  virtual bool MatchInquiry(const char* hex, const char* mask, long length);
  // Whether the driver accepts that Still Image device.
  virtual bool AcceptsStiDevice(const SDKStiDeviceRecord* record);
  // Reads device data into the buffer and answers the bytes read; the base
  // zero-fills the buffer and answers 0.
  virtual uint32_t Read(std::span<uint8_t> buffer);
  virtual void Write(std::span<const uint8_t> data);
  // Raises the status of the last command as an error code, or returns when
  // it is good. The status record is the transport's own; the base raises a
  // negative code unchanged and ignores the record.
  virtual void CheckStatus(long code, const void* status);
  virtual void SetOwner(SDKDriverBaseC* owner);
  // File version of the SCSI manager (major << 16 | minor); 0 without one.
  virtual uint32_t GetAspiVersion();
  // The packed address of the selected device, remembered for SetAddress.
  virtual uint32_t GetAddress();
  // Goes back to the address GetAddress last remembered.
  virtual void SetAddress();
  // Serves a remote client until it closes.
  virtual long ServeClient();
  // Adopts a remote client's connection.
  virtual long ServeAttach();
  // Opens the network scanner manager.
  virtual long OpenNetworkDialog(HWND parent, uint32_t argument);
  // Locks or unlocks a shared scanner on the computer that serves it.
  virtual long LockRemote(bool lock);
  // Takes the device lock: one more hold, and LockDevice. When LockDevice
  // fails the hold is not counted and its error is raised: a failed lock
  // is not released.
  virtual void LockedCall() final;
  // The transport's own lock of the scanner, asked on every hold; a
  // transport makes a repeated lock harmless.
  virtual void LockDevice();
  // The transport's own unlock, when the last hold is released.
  virtual void UnlockDevice();

  // ---- Plain operations ----
  // 1 while no real device is selected: the transports then move no bytes.
  uint8_t GetStateFlag() const { return nullDevice_.load() ? 1 : 0; }
  void SetStateFlag(uint8_t nullDevice) { nullDevice_.store(nullDevice != 0); }
  SDKDriverBaseC* GetOwner() const { return owner_; }
  // Releases one hold; the last one unlocks the scanner. SDK_ERR_LOCK_COUNT
  // when no hold is left to release (the count stays at zero).
  void Unlock();
  // Holds not yet released.
  long GetLockCount() const { return lockCount_.load(); }

  // Runs `call` holding the device lock and releases it afterwards, also
  // when `call` raises; answers what `call` answers. When both `call` and the
  // release fail, the error of `call` is the one raised. A failed lock runs
  // nothing and releases nothing.
  template <class Call>
  decltype(auto) WithDeviceLock(Call&& call);

  // A hold that a host message leaves for the host entry point to release
  // once the message has been dispatched (the driver start does this).
  // Takes the lock and marks its release pending; a failed lock marks
  // nothing and raises its error.
  void LockForPendingRelease();
  bool IsLockReleasePending() const { return releasePending_.load(); }
  // Releases the pending hold, if there is one, and clears the mark; the
  // release's error is raised.
  void ReleasePendingLock();

 private:
  // Releases a hold whose call failed: the call's error is the one that
  // passes, so a failure of this release is dropped.
  void UnlockAfterFailure() noexcept;

  SDKDriverBaseC* owner_ = nullptr;
  // Read by the host thread and the scan thread, written by selection and
  // enumeration: atomic.
  std::atomic<bool> nullDevice_{false};
  // Changed only inside lockSection_; atomic so that readers outside it see
  // whole values.
  std::atomic<long> lockCount_{0};
  // Recursive, as the critical section it stands for.
  std::recursive_mutex lockSection_;
  // Host thread only (the driver start and the host entry point), atomic
  // because several host threads may call in.
  std::atomic<bool> releasePending_{false};
  bool enumerationDone_ = false;
};

template <class Call>
decltype(auto) SDKDevC::WithDeviceLock(Call&& call) {
  LockedCall();
  // Releases on the way out of a failed call; a call that returns releases
  // below, where the release's own error is raised.
  struct Hold {
    SDKDevC& dev;
    bool held = true;
    ~Hold() {
      if (held) dev.UnlockAfterFailure();
    }
  } hold{*this};
  if constexpr (std::is_void_v<std::invoke_result_t<Call&>>) {
    call();
    hold.held = false;
    Unlock();
  } else {
    decltype(auto) result = call();
    hold.held = false;
    Unlock();
    return result;
  }
}
