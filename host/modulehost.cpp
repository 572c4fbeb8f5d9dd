// Loading a module and keeping its instance.
#include "host/modulehost.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "win32/error.h"
#include "win32/module.h"
#include "win32/path.h"

namespace zefhost {

namespace {

constexpr const char* kKitRuntime = "LK1.dll";

// The instances open in this process, by block, so that the host's routing
// function finds the module of a block. Locked: a module may route from
// any thread.
std::mutex instancesLock;
std::map<const void*, ModuleHost*> instances;

}  // namespace

ModuleHost::ModuleHost(const std::string& modulePath) : path_(modulePath) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path = fs::absolute(modulePath, error);
  if (error || !fs::is_regular_file(path, error)) throw HostError("the module " + modulePath + " does not exist");
  if (!fs::is_regular_file(path.parent_path() / kKitRuntime, error))
    throw HostError(std::string("the kit runtime ") + kKitRuntime + " is missing beside " + modulePath);
  const std::string windowsPath = zefwin::WindowsPathOf(path.string());
  module_ = LoadLibraryA(windowsPath.c_str());
  if (!module_) throw HostError("cannot load " + modulePath + " (error " + std::to_string(GetLastError()) + ")");
  // An export found by name is the function the module defined.
  zefMain_ = reinterpret_cast<ZefMainFunc>(reinterpret_cast<void*>(GetProcAddress(module_, "ZefMain")));
  if (!zefMain_) {
    FreeLibrary(module_);
    throw HostError(modulePath + " is not a driver module: it has no ZefMain");
  }
}

ModuleHost::ModuleHost(ZefMainFunc zefMain) : zefMain_(zefMain) {}

ModuleHost::~ModuleHost() {
  if (IsOpen()) Close();
  if (module_) FreeLibrary(module_);
}

std::string ModuleHost::ModuleName() const {
  const std::string name = std::filesystem::path(path_).filename().string();
  return name.substr(0, name.find('.'));
}

long ModuleHost::Open() {
  record_ = SDKChainRecord{&ModuleHost::HostRoute, kHostWord1, nullptr, kHostWord2};
  const long status = zefMain_(nullptr, ZEF_DRV_NDRIVER, 0, &record_);
  block_ = static_cast<SDKInstanceBlock*>(record_.context);
  if (block_) {
    const std::lock_guard<std::mutex> lock(instancesLock);
    instances[block_] = this;
  }
  return status;
}

long ModuleHost::Close() {
  const long status = zefMain_(block_, ZEF_DRV_EDRIVER, 0, nullptr);
  const std::lock_guard<std::mutex> lock(instancesLock);
  instances.erase(block_);
  block_ = nullptr;
  return status;
}

long ModuleHost::Send(long code, long p1, void* p2) { return zefMain_(block_, code, p1, p2); }

void ModuleHost::SetHostState(int32_t state) { block_->hostState = state; }

void ModuleHost::SetStackModuleId(uint16_t id) { block_->stackModuleId = id; }

long ModuleHost::SetNext(NextModule& next) {
  const SDKChainRecord record = next.Record();
  return Send(ZEF_DRV_SETNEXT, reinterpret_cast<long>(&record));
}

long ModuleHost::InstallCallback(long installAnswer) {
  callbackAnswer_ = installAnswer;
  return Send(SDK_MSG_SET_CALLBACK, reinterpret_cast<long>(&ModuleHost::HostCallback), this);
}

long ModuleHost::RemoveCallback() { return Send(SDK_MSG_SET_CALLBACK, 0, nullptr); }

// Called by the module on the thread that sends the message.
long ModuleHost::HostRoute(void* context, long code, long p1, void* p2) {
  ModuleHost* host = nullptr;
  {
    const std::lock_guard<std::mutex> lock(instancesLock);
    const auto found = instances.find(context);
    if (found != instances.end()) host = found->second;
  }
  if (!host) return 0;
  host->routed_.push_back(SentMessage{code, p1, CopyOfData(code, p2)});
  return host->zefMain_(static_cast<SDKInstanceBlock*>(context), code, p1, p2);
}

// Called by the module on the thread that installs or drops the callback.
long ModuleHost::HostCallback(long event, long, void* context) {
  ModuleHost* host = static_cast<ModuleHost*>(context);
  host->callbackEvents_.push_back(event);
  return event == SDK_CALLBACK_INSTALLED ? host->callbackAnswer_ : 0;
}

}  // namespace zefhost
