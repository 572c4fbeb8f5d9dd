/*
 * Checks the caller's version, lists the virtual bus's Still Image devices, opens one by its
 * internal name and tells which device launched the program. Listing and opening each ask the bus
 * afresh, so a name from an earlier list may no longer open. The launching device is one
 * process-wide value behind a mutex, independent of the service object.
 */
#include "sti/still_image.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "aspi/virtual_bus.h"
#include "sti/device_list.h"
#include "sti/sti_device.h"

namespace zefwin {
namespace {

// Clears the Unicode flag, so version 2 with the flag set still compares as 2.
constexpr DWORD kVersionMask = ~STI_VERSION_FLAG_UNICODE;

// The launching device: set by tests, read by any thread, so guarded.
struct Launch {
  std::mutex lock;
  std::optional<std::u16string> device;
};

Launch& TheLaunch() {
  // Never deleted, so a thread still running at process exit finds the mutex intact.
  static Launch& launch = *new Launch;
  return launch;
}

}  // namespace

std::optional<std::u16string> StillImageLaunch() {
  Launch& launch = TheLaunch();
  std::lock_guard guard(launch.lock);
  return launch.device;
}

// An empty optional clears the launch, after which GetSTILaunchInformation answers
// STIERR_NOEVENTS.
void SetStillImageLaunch(std::optional<std::u16string> internalName) {
  Launch& launch = TheLaunch();
  std::lock_guard guard(launch.lock);
  launch.device = std::move(internalName);
}

const IStillImageWVtbl StillImage::kSlots = {
    .QueryInterface = &QueryInterface,
    .AddRef = &AddRef,
    .Release = &Release,
    .Initialize = &Initialize,
    .GetDeviceList = &GetDeviceList,
    .GetDeviceInfo = &Unsupported,
    .CreateDevice = &CreateDevice,
    .GetDeviceValue = &Unsupported,
    .SetDeviceValue = &Unsupported,
    .GetSTILaunchInformation = &GetSTILaunchInformation,
    .RegisterLaunchApplication = &Unsupported,
    .UnregisterLaunchApplication = &Unsupported,
    .EnableHwNotifications = &Unsupported,
    .GetHwNotificationState = &Unsupported,
    .RefreshDeviceBus = &Unsupported,
    .LaunchApplicationForDevice = &Unsupported,
    .SetupDeviceParameters = &Unsupported,
    .WriteToErrorLog = &Unsupported,
};

StillImage::StillImage() { lpVtbl = &kSlots; }

HRESULT WINAPI StillImage::Initialize(IStillImageW*, HINSTANCE, DWORD version) {
  const DWORD real = version & kVersionMask;
  return real >= 1 && real <= STI_VERSION_REAL ? S_OK : STIERR_OLD_VERSION;
}

HRESULT WINAPI StillImage::GetDeviceList(IStillImageW*, DWORD type, DWORD flags, DWORD* count, LPVOID* list) {
  if (!count || !list || flags > STIEDFL_ATTACHEDONLY) return STIERR_INVALID_PARAM;
  *count = 0;
  *list = nullptr;
  std::vector<StillImageEntry> devices;
  // Another device type is no error: the list stays empty and the call succeeds with a count of 0.
  if (type == StiDeviceTypeDefault || type == StiDeviceTypeScanner) devices = VirtualBus::Instance().StillImageDevices();
  bool failed = false;
  STI_DEVICE_INFORMATIONW* records = BuildDeviceList(devices, failed);
  // The outputs are filled only past this point, so a failed allocation leaves the caller a count
  // of 0 and a null list.
  if (failed) return STIERR_OUTOFMEMORY;
  *count = static_cast<DWORD>(devices.size());
  *list = records;
  return S_OK;
}

HRESULT WINAPI StillImage::CreateDevice(IStillImageW*, LPWSTR name, DWORD mode, IStiDevice** device,
                                        IUnknown* outer) {
  if (!device) return STIERR_INVALID_PARAM;
  *device = nullptr;
  // From here on each failure leaves *device null, because it was cleared before the remaining
  // checks.
  if (outer) return CLASS_E_NOAGGREGATION;
  if (mode == 0 || mode > STI_DEVICE_CREATE_BOTH) return STIERR_INVALID_PARAM;
  if (!name) return STIERR_INVALID_DEVICE_NAME;
  const std::u16string wanted(name);
  for (const StillImageEntry& entry : VirtualBus::Instance().StillImageDevices()) {
    // The name must match unit for unit, including case.
    if (entry.identity.internalName != wanted) continue;
    // The nothrow form turns a failed allocation of the object into an HRESULT instead of an
    // exception crossing the COM call.
    StiDevice* opened = new (std::nothrow) StiDevice(entry.address, mode, entry.identity.featureAnswer);
    if (!opened) return STIERR_OUTOFMEMORY;
    *device = opened;
    return S_OK;
  }
  return STIERR_INVALID_DEVICE_NAME;
}

HRESULT WINAPI StillImage::GetSTILaunchInformation(IStillImageW*, LPWSTR name, DWORD* eventCode, LPWSTR eventName) {
  if (!name) return STIERR_INVALID_PARAM;
  const std::optional<std::u16string> launch = StillImageLaunch();
  if (!launch) return STIERR_NOEVENTS;
  // The name buffer must have room for STI_MAX_INTERNAL_NAME_LENGTH units; a longer name is cut to
  // one less, which leaves room for the terminator.
  const size_t length = std::min<size_t>(launch->size(), STI_MAX_INTERNAL_NAME_LENGTH - 1);
  std::copy_n(launch->begin(), length, name);
  name[length] = 0;
  if (eventCode) *eventCode = 0;
  if (eventName) *eventName = 0;
  return S_OK;
}

}  // namespace zefwin
