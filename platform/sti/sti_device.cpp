/*
 * Carries calls on one opened Still Image device to the device lock, the raw transfers and the
 * escapes. A call arrives through the slot table, and the static function behind it finds its
 * object from the interface pointer. Raw transfers run only when the object was opened for data
 * and holds the lock on its address, so LockDevice has to succeed first. The lock table is shared
 * by the process and keyed by address, with the object itself as the owner.
 */
#include "sti/sti_device.h"

#include "sti/device_lock.h"
#include "sti/raw_transfer.h"
#include "sti/scsi_escape.h"

namespace zefwin {

// A slot left out would be a null pointer that crashes its caller, so calls without an
// implementation get Unsupported.
const IStiDeviceVtbl StiDevice::kSlots = {
    .QueryInterface = &QueryInterface,
    .AddRef = &AddRef,
    .Release = &Release,
    .Initialize = &Unsupported,
    .GetCapabilities = &Unsupported,
    .GetStatus = &Unsupported,
    .DeviceReset = &Unsupported,
    .Diagnostic = &Unsupported,
    .Escape = &Escape,
    .GetLastError = &Unsupported,
    .LockDevice = &LockDevice,
    .UnLockDevice = &UnLockDevice,
    .RawReadData = &RawReadData,
    .RawWriteData = &RawWriteData,
    .RawReadCommand = &Unsupported,
    .RawWriteCommand = &Unsupported,
    .Subscribe = &Unsupported,
    .GetLastNotificationData = &Unsupported,
    .UnSubscribe = &Unsupported,
    .GetLastErrorInfo = &Unsupported,
};

StiDevice::StiDevice(ScsiAddress address, DWORD mode, uint32_t featureAnswer)
    : address_(address), mode_(mode), featureAnswer_(featureAnswer) {
  lpVtbl = &kSlots;
}

StiDevice::~StiDevice() { DeviceLocks::Instance().Unlock(address_, this); }

// The mode is tested first: an object without the data bit gets STIERR_READONLY, whatever the lock
// state.
HRESULT StiDevice::MayTransfer() const {
  if (!(mode_ & STI_DEVICE_CREATE_DATA)) return STIERR_READONLY;
  return DeviceLocks::Instance().Holds(address_, this) ? S_OK : STIERR_NEEDS_LOCK;
}

HRESULT WINAPI StiDevice::Escape(IStiDevice* face, DWORD function, LPVOID in, DWORD inSize, LPVOID out,
                                 DWORD outSize, LPDWORD actual) {
  const StiDevice& device = Of(face);
  const EscapeBuffers buffers{in, inSize, out, outSize, actual};
  switch (function) {
    case kStiEscapeScsi:
      // The permission is handed over as a value, not tested here; the feature escape below needs
      // neither data mode nor lock.
      return ScsiEscape(device.address_, device.MayTransfer(), buffers);
    case kStiEscapeFeature:
      return FeatureEscape(device.featureAnswer_, buffers);
    default:
      return STIERR_UNSUPPORTED;
  }
}

HRESULT WINAPI StiDevice::LockDevice(IStiDevice* face, DWORD timeoutMs) {
  StiDevice& device = Of(face);
  // Refused before the lock is tried, so no time-out is spent on an object that could not transfer
  // anyway.
  if (!(device.mode_ & STI_DEVICE_CREATE_DATA)) return STIERR_READONLY;
  return DeviceLocks::Instance().Lock(device.address_, &device, timeoutMs) ? S_OK : STIERR_DEVICE_LOCKED;
}

HRESULT WINAPI StiDevice::UnLockDevice(IStiDevice* face) {
  StiDevice& device = Of(face);
  return DeviceLocks::Instance().Unlock(device.address_, &device) ? S_OK : STIERR_NEEDS_LOCK;
}

HRESULT WINAPI StiDevice::RawReadData(IStiDevice* face, LPVOID buffer, LPDWORD length, void* overlapped) {
  const StiDevice& device = Of(face);
  // An overlapped request is refused before the permission check, so it gets this answer even
  // without the lock.
  if (overlapped) return STIERR_UNSUPPORTED;
  const HRESULT allowed = device.MayTransfer();
  return FAILED(allowed) ? allowed : RawRead(device.address_, buffer, length);
}

HRESULT WINAPI StiDevice::RawWriteData(IStiDevice* face, LPVOID buffer, DWORD length, void* overlapped) {
  const StiDevice& device = Of(face);
  if (overlapped) return STIERR_UNSUPPORTED;
  const HRESULT allowed = device.MayTransfer();
  return FAILED(allowed) ? allowed : RawWrite(device.address_, buffer, length);
}

}  // namespace zefwin
