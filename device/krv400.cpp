// The driver class, the factory that the host's open message calls, and the
// module entry that keeps the module's instance handle for its resources.
#include "device/krv400.h"

#include <memory>

#include "win32/module.h"

KRV400DriverC::KRV400DriverC() = default;

KRV400DriverC::~KRV400DriverC() = default;

std::unique_ptr<SDKDriverBaseC> CreateDriver() { return std::make_unique<KRV400DriverC>(); }

// Loading the module touches no thread, file, setting or device.
extern "C" ZEFWIN_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SDKDriverBaseC::SetInstance(instance);
  return TRUE;
}
