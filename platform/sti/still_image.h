// IStillImageW: the Still Image service object of StiCreateInstanceW, which
// lists the bus's Still Image devices and opens them.
#pragma once

#include <optional>
#include <string>

#include "sti/com_object.h"

namespace zefwin {

class StillImage : public ComObject<IStillImageW, StillImage> {
 public:
  StillImage();

  // The slots; each runs on the thread that calls it.
  static HRESULT WINAPI Initialize(IStillImageW* face, HINSTANCE instance, DWORD version);

 private:
  static HRESULT WINAPI GetDeviceList(IStillImageW* face, DWORD type, DWORD flags, DWORD* count, LPVOID* list);
  static HRESULT WINAPI CreateDevice(IStillImageW* face, LPWSTR name, DWORD mode, IStiDevice** device,
                                     IUnknown* outer);
  static HRESULT WINAPI GetSTILaunchInformation(IStillImageW* face, LPWSTR name, DWORD* eventCode,
                                                LPWSTR eventName);

  static const IStillImageWVtbl kSlots;
};

// The launching device of SetStillImageLaunch.
std::optional<std::u16string> StillImageLaunch();

}  // namespace zefwin
