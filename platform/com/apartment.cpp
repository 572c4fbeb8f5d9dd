// Apartments: a count of initialisations per thread.
#include "com/com.h"
#include "com/imaging_classes.h"

namespace {
thread_local long t_initialised = 0;  // thread-local: each thread has its own apartment
}  // namespace

namespace zefwin {
bool IsComInitialised() { return t_initialised > 0; }
}  // namespace zefwin

// Compares the count before the increment: a thread's first call sees 0, its second 1. Both raise
// the count, so S_FALSE needs its CoUninitialize too.
ZEFWIN_API HRESULT WINAPI CoInitializeEx(LPVOID, DWORD) { return t_initialised++ == 0 ? S_OK : S_FALSE; }

ZEFWIN_API HRESULT WINAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

ZEFWIN_API void WINAPI CoUninitialize(void) {
  // A surplus call stops at 0; a negative count would leave the thread uninitialised after its
  // next CoInitializeEx.
  if (t_initialised > 0) --t_initialised;
}

ZEFWIN_API HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                          LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!zefwin::IsComInitialised()) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  IUnknown* made = zefwin::CreateImagingObject(clsid);
  if (!made) return REGDB_E_CLASSNOTREG;
  const HRESULT result = made->QueryInterface(iid, object);
  // Drops the creation reference: after success only the caller's remains, after a refused
  // identifier the object goes away.
  made->Release();
  return result;
}

ZEFWIN_API HRESULT WINAPI OleRun(IUnknown* object) { return object ? S_OK : E_POINTER; }
