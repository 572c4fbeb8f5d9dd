// The pipe source run: a kit image into a queue as one window of a run.
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/filtmini.h"
#include "include/sdkipstage.h"

namespace {

constexpr uint16_t kTagPipeSourceReset = 1894;

// Closes a module record of the kit at the end of a scope.
class ModuleScope {
 public:
  ModuleScope(LkModuleRecord& record, bool callback) : record_(record), callback_(callback) {}
  ~ModuleScope() {
    if (callback_)
      SDKCloseMiniFilter(record_);
    else
      LkCloseModule(&record_);
  }
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;

 private:
  LkModuleRecord& record_;
  bool callback_;
};

}  // namespace

long SDKDriverBaseC::RunPipeSource(void* image, SDKQueueC& queue) {
  if (!image) return SDK_ERR_PAPER_OUT;
  LkModuleRecord bridge{};
  SDKMiniTargetC target{0, &queue};
  const long bridgeOpened = LkOpenModule(SDKMiniFilterFunc, nullptr, &bridge, 1);
  if (bridgeOpened < 0) {
    SDKErrorMessageBox(nullptr, bridgeOpened);
    return bridgeOpened;
  }
  long transferred = 0;
  {
    const ModuleScope closeBridge(bridge, true);
    LkConnectModule(&bridge, 0, &target);
    LkModuleRecord source{};
    const long sourceOpened = LkOpenModule(nullptr, "FROMZEFM", &source, 0);
    if (sourceOpened < 0) {
      SDKErrorMessageBox(nullptr, sourceOpened);
      return sourceOpened;
    }
    const ModuleScope closeSource(source, false);
    LkConnectModule(&source, 0, image);
    source.entry(source.context, ZEF_DRV_SETNEXT, reinterpret_cast<long>(&bridge), nullptr);
    source.entry(source.context, ZEF_TAG_SET_LONG, kTagPipeSourceReset, nullptr);
    source.entry(source.context, SDK_KIT_SOURCE_SETUP, SDK_KIT_SOURCE_SETUP_P1,
                 reinterpret_cast<void*>(SDK_KIT_SOURCE_SETUP_P2));
    std::vector<uint8_t> buffer(SDK_KIT_TRANSFER_SIZE);
    transferred = LkRunTransfer(&source, buffer.data(), SDK_KIT_TRANSFER_SIZE);
    source.entry(source.context, ZEF_DRV_SETNEXT, 0, nullptr);
  }
  // A transfer that failed ends the run with its code, not as a whole window.
  if (transferred < 0) {
    queue.Put(SDKNew<SDKMsgErrorC>(transferred));
    return transferred;
  }
  queue.Put(SDKNew<SDKMsgWindowDoneC>());
  queue.Put(SDKNew<SDKMsgNextPageC>());
  queue.Put(SDKNew<SDKMsgScanDoneC>());
  return 0;
}
