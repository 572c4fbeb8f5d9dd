// The chained-module bridge: host messages of a kit chain become pipeline
// messages.
#include "include/filtmini.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "framework/sdkdrvr.h"
#include "include/sdkmsg.h"
#include "kit/lk1.h"

namespace {

// The one target of the process, set by every connection of a bridge; atomic
// because the connecting stage thread and later transfers may differ.
std::atomic<const SDKMiniTargetC*> g_target{nullptr};

void Queue(SDKMsgC* msg) {
  const SDKMiniTargetC* target = g_target.load();
  if (!target || !target->queue) {
    delete msg;
    return;
  }
  target->queue->Put(msg);
}

void QueueData(long p1, const void* p2) {
  const auto* bytes = static_cast<const uint8_t*>(p2);
  uint32_t left = static_cast<uint16_t>(p1 & 0xFFFF);
  if (!bytes) return;
  while (left > 0) {
    const uint32_t piece = std::min(left, SDK_MINI_PIECE_SIZE);
    auto* msg = SDKNew<SDKMsgDataC<SDK_MINI_PIECE_SIZE>>();
    if (!msg) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
    std::memcpy(msg->GetData(), bytes, piece);
    msg->SetByteCount(piece);
    Queue(msg);
    bytes += piece;
    left -= piece;
  }
}

// Queues the pipeline message of a row; false for the codes that end at the
// bridge.
bool Translate(uint16_t code, long p1, void* p2) {
  const auto tag = static_cast<uint16_t>(p1 & 0xFFFF);
  switch (code) {
    case ZEF_DRV_SDRIVER:
      g_target = static_cast<const SDKMiniTargetC*>(p2);
      return true;
    case ZEF_TAG_SET_ASCII:
      Queue(SDKNew<SDKMsgTagAsciiC>(tag, static_cast<const char*>(p2)));
      return true;
    case ZEF_TAG_SET_LONG:
      Queue(SDKNew<SDKMsgTagLongC>(tag, reinterpret_cast<long>(p2)));
      return true;
    case ZEF_TAG_SET_RATIONAL: {
      const auto* pair = static_cast<const long*>(p2);
      if (pair) Queue(SDKNew<SDKMsgTagRatC>(tag, pair[0], pair[1]));
      return true;
    }
    case ZEF_DRV_NZONE:
      Queue(SDKNew<SDKMsgWindowStartC>(1u));
      return true;
    case ZEF_DRV_NEXTPAGE:
      Queue(SDKNew<SDKMsgNextPageC>());
      return true;
    case ZEF_DRV_DATA:
      QueueData(p1, p2);
      return true;
    case SDK_MSG_BARDATA_READY:
      Queue(SDKNew<SDKMsgBardataReadyC>());
      return true;
    case SDK_MSG_ENDORSER_START:
      Queue(SDKNew<SDKMsgEndorserDataStartC>());
      return true;
    case SDK_MSG_ENDORSER_READY:
      Queue(SDKNew<SDKMsgEndorserDataReadyC>());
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
    if (!Translate(static_cast<uint16_t>(code & 0xFFFF), p1, p2)) return 0;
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
