/*
 * Registers the library name with its export during static initialization and creates the service
 * object on request.
 */
#include "sti/sti.h"

#include <new>

#include "sti/still_image.h"
#include "win32/module.h"

namespace zefwin {
namespace {

const bool kRegistered = [] {
  RegisterBuiltinLibrary("STI.DLL", {{"StiCreateInstanceW"}}, {5, 1, 0, 0});
  return true;
}();

}  // namespace
}  // namespace zefwin

HRESULT WINAPI StiCreateInstanceW(HINSTANCE hinst, DWORD dwVer, IStillImageW** ppSti, IUnknown* punkOuter) {
  using zefwin::StillImage;
  if (!ppSti) return STIERR_INVALID_PARAM;
  *ppSti = nullptr;
  if (punkOuter) return CLASS_E_NOAGGREGATION;
  // Called without an object, to check the version before one is allocated.
  const HRESULT version = StillImage::Initialize(nullptr, hinst, dwVer);
  if (FAILED(version)) return version;
  // With nothrow, lack of memory becomes a result code instead of an exception leaving the call.
  StillImage* service = new (std::nothrow) StillImage;
  if (!service) return STIERR_OUTOFMEMORY;
  *ppSti = service;
  return S_OK;
}
