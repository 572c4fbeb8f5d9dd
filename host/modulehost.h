// The host application's side of a driver module: loads the module, opens
// and closes an instance through ZefMain, keeps the host's chain record and
// routing function and the host's words of the instance block, gives the
// host callback, and lets next modules stand at the module's chain levels.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/nextmodule.h"
#include "include/sdk.h"
#include "win32/types.h"

namespace zefhost {

// Why a module could not be used, as a text for the user.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The host words of the host's record; the module carries them unchanged.
constexpr long kHostWord1 = 0x486F7374;
constexpr long kHostWord2 = 0x0000C0DE;

class ModuleHost {
 public:
  // Loads the module at the host path. HostError when the module or the
  // kit runtime "LK1.dll" beside it is missing, or it cannot be loaded or
  // has no ZefMain.
  explicit ModuleHost(const std::string& modulePath);
  // Drives an entry that is already in the process (a test's own device
  // linked with the kit) exactly as a loaded module's.
  using ZefMainFunc = long (*)(SDKInstanceBlock* block, long code, long p1, void* p2);
  explicit ModuleHost(ZefMainFunc zefMain);
  // Closes an open instance and frees the module.
  ~ModuleHost();
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  // ZEF_DRV_NDRIVER with the host's record; the instance is open when the
  // record names a block afterwards, whatever the status.
  long Open();
  // ZEF_DRV_EDRIVER.
  long Close();
  // Any message to the open instance (a null block before the open).
  long Send(long code, long p1 = 0, void* p2 = nullptr);

  bool IsOpen() const { return block_ != nullptr; }
  SDKInstanceBlock* Block() const { return block_; }
  const SDKChainRecord& HostRecord() const { return record_; }
  // The host's words of the instance block: the state word at 112 and the
  // module id at 44.
  void SetHostState(int32_t state);
  void SetStackModuleId(uint16_t id);

  // ZEF_DRV_SETNEXT with the next module's record, at the module's present
  // level.
  long SetNext(NextModule& next);
  // Message 0x126 with the host callback; event 1 answers `installAnswer`.
  long InstallCallback(long installAnswer = 0);
  // Message 0x126 with no callback.
  long RemoveCallback();
  const std::vector<long>& CallbackEvents() const { return callbackEvents_; }
  // Messages the module sent itself through the host's routing function.
  const std::vector<SentMessage>& Routed() const { return routed_; }
  // The module's base name: its file name up to the first ".".
  std::string ModuleName() const;

 private:
  // The host's routing function: the context names the instance block.
  static long HostRoute(void* context, long code, long p1, void* p2);
  static long HostCallback(long event, long zero, void* context);

  std::string path_;
  HMODULE module_ = nullptr;
  ZefMainFunc zefMain_ = nullptr;
  SDKChainRecord record_{};
  SDKInstanceBlock* block_ = nullptr;
  std::vector<SentMessage> routed_;
  std::vector<long> callbackEvents_;
  long callbackAnswer_ = 0;
};

}  // namespace zefhost
