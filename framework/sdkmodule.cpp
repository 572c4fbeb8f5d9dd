// The module's instance handle and its base name.
#include <atomic>

#include "framework/sdkdrvr.h"
#include "win32/module.h"

namespace {

// Written once by the module entry at load, read by every thread.
std::atomic<HINSTANCE> moduleInstance{nullptr};

constexpr DWORD kModuleNameSize = 260;

}  // namespace

HINSTANCE SDKDriverBaseC::GetInstance() { return moduleInstance.load(); }

void SDKDriverBaseC::SetInstance(HINSTANCE instance) { moduleInstance.store(instance); }

std::string GetModuleBaseName() {
  char path[kModuleNameSize];
  const DWORD length = GetModuleFileNameA(SDKDriverBaseC::GetInstance(), path, kModuleNameSize);
  if (length == 0) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  return SDKModuleBaseNameOf(std::string(path, length < kModuleNameSize ? length : kModuleNameSize - 1));
}

std::string SDKModuleBaseNameOf(const std::string& fileName) {
  std::string name = fileName;
  const size_t folder = name.find_last_of("\\:");
  if (folder != std::string::npos) name.erase(0, folder + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}
