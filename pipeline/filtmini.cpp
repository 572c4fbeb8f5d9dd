// The chained-module bridge: host messages of a kit chain become pipeline
// messages.
#include "include/filtmini.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "framework/sdkdrvr.h"
#include "include/sdkmsg.h"
#include "kit/lk1.h"

namespace {

// Each connected bridge's target, by the bridge's instance: two image stages
// running at once (two driver instances scanning in one process) must each
// get their own messages. Set by the connecting stage's thread and read by
// the transferring one: locked.
std::mutex targetsLock;
std::map<void*, const SDKMiniTargetC*> targets;

void Connect(void* instance, const SDKMiniTargetC* target) {
  const std::lock_guard<std::mutex> guard(targetsLock);
  if (target)
    targets[instance] = target;
  else
    targets.erase(instance);
}

void Queue(void* instance, SDKMsgC* msg) {
  SDKQueueC* queue = nullptr;
  {
    const std::lock_guard<std::mutex> guard(targetsLock);
    const auto found = targets.find(instance);
    if (found != targets.end()) queue = found->second->queue;
  }
  if (!queue) {
    delete msg;
    return;
  }
  queue->Put(msg);
}

void QueueData(void* instance, long p1, const void* p2) {
  const auto* bytes = static_cast<const uint8_t*>(p2);
  uint32_t left = static_cast<uint16_t>(p1 & 0xFFFF);
  if (!bytes) return;
  while (left > 0) {
    const uint32_t piece = std::min(left, SDK_MINI_PIECE_SIZE);
    auto* msg = SDKNew<SDKMsgDataC<SDK_MINI_PIECE_SIZE>>();
    if (!msg) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
    std::memcpy(msg->GetData(), bytes, piece);
    msg->SetByteCount(piece);
    Queue(instance, msg);
    bytes += piece;
    left -= piece;
  }
}

// Queues the pipeline message of a row; false for the codes that end at the
// bridge.
bool Translate(void* instance, uint16_t code, long p1, void* p2) {
  const auto tag = static_cast<uint16_t>(p1 & 0xFFFF);
  switch (code) {
    case ZEF_DRV_SDRIVER:
      Connect(instance, static_cast<const SDKMiniTargetC*>(p2));
      return true;
    case ZEF_TAG_SET_ASCII:
      Queue(instance, SDKNew<SDKMsgTagAsciiC>(tag, static_cast<const char*>(p2)));
      return true;
    case ZEF_TAG_SET_LONG:
      Queue(instance, SDKNew<SDKMsgTagLongC>(tag, reinterpret_cast<long>(p2)));
      return true;
    case ZEF_TAG_SET_RATIONAL: {
      const auto* pair = static_cast<const long*>(p2);
      if (pair) Queue(instance, SDKNew<SDKMsgTagRatC>(tag, pair[0], pair[1]));
      return true;
    }
    case ZEF_DRV_NZONE:
      Queue(instance, SDKNew<SDKMsgWindowStartC>(1u));
      return true;
    case ZEF_DRV_NEXTPAGE:
      Queue(instance, SDKNew<SDKMsgNextPageC>());
      return true;
    case ZEF_DRV_DATA:
      QueueData(instance, p1, p2);
      return true;
    case SDK_MSG_BARDATA_READY:
      Queue(instance, SDKNew<SDKMsgBardataReadyC>());
      return true;
    case SDK_MSG_ENDORSER_START:
      Queue(instance, SDKNew<SDKMsgEndorserDataStartC>());
      return true;
    case SDK_MSG_ENDORSER_READY:
      Queue(instance, SDKNew<SDKMsgEndorserDataReadyC>());
      return true;
    case ZEF_DRV_EXTRADRIVER:
    case ZEF_DRV_EXTRASTACK:
    case ZEF_DRV_EXTRAPAGE:
    case ZEF_DRV_EXTRAZONE:
      return false;
    case SDK_MSG_GET_INSTANCE:
      if (p2) *static_cast<HINSTANCE*>(p2) = SDKDriverBaseC::GetInstance();
      return false;
    default:
      return true;
  }
}

}  // namespace

long SDKMiniFilterFunc(void* instance, long code, long p1, void* p2) {
  try {
    if (!Translate(instance, static_cast<uint16_t>(code & 0xFFFF), p1, p2)) return 0;
  } catch (...) {
    return SDKCaughtCode();
  }
  return LkDefaultMessage(instance, code, p1, p2);
}

void SDKCloseMiniFilter(LkModuleRecord& bridge) {
  if (!bridge.entry) return;
  LkConnectModule(&bridge, 0, nullptr);
  LkCloseCallbackModule(&bridge);
}
