// IStiDevice: one opened Still Image device, at its bus address.
#pragma once

#include "aspi/aspi.h"
#include "sti/com_object.h"

namespace zefwin {

class StiDevice : public ComObject<IStiDevice, StiDevice> {
 public:
  StiDevice(ScsiAddress address, DWORD mode, uint32_t featureAnswer);
  // Gives up the device lock when this object still holds it.
  ~StiDevice();

 private:
  // The slots; each runs on the thread that calls it.
  static HRESULT WINAPI Escape(IStiDevice* face, DWORD function, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                               LPDWORD actual);
  static HRESULT WINAPI LockDevice(IStiDevice* face, DWORD timeoutMs);
  static HRESULT WINAPI UnLockDevice(IStiDevice* face);
  static HRESULT WINAPI RawReadData(IStiDevice* face, LPVOID buffer, LPDWORD length, void* overlapped);
  static HRESULT WINAPI RawWriteData(IStiDevice* face, LPVOID buffer, DWORD length, void* overlapped);

  // S_OK when this object may move data: opened for data and holding the lock.
  HRESULT MayTransfer() const;

  static const IStiDeviceVtbl kSlots;
  const ScsiAddress address_;
  const DWORD mode_;
  const uint32_t featureAnswer_;
};

}  // namespace zefwin
