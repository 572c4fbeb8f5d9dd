// The driver class, the factory that the host's open message calls, and the
// module entry that keeps the module's instance handle for its resources.
#include "device/krv400.h"

#include <memory>

#include "win32/module.h"

namespace {

const SDKLongC kServerTypes[] = {0, 1};
constexpr long kServerByName = 0;
constexpr long kMaxAddTimeout = 100000;
constexpr long kDefaultAddTimeout = 3600;

}  // namespace

KRV400DriverC::KRV400DriverC()
    : networkAddServerType_(*this, {5835, "NetworkAddServerType", false}, kServerTypes, kServerByName),
      networkAddShareName_(*this, {5829, "NetworkAddShareName", false}, ""),
      networkAddUserName_(*this, {5830, "NetworkAddUserName", false}, ""),
      networkAddTimeout_(*this, {5831, "NetworkAddTimeout", false}, 0, kMaxAddTimeout, 1, kDefaultAddTimeout) {}

KRV400DriverC::~KRV400DriverC() = default;

std::unique_ptr<SDKDriverBaseC> CreateDriver() { return std::make_unique<KRV400DriverC>(); }

// Loading the module touches no thread, file, setting or device.
extern "C" ZEFWIN_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SDKDriverBaseC::SetInstance(instance);
  return TRUE;
}
