// The line order stage: colour planes into line order, and the lines of
// other sides into the window that has none of its own.
#include <cstdint>

#include "include/sdkfixq.h"
#include "pipeline/sdkfixstage.h"

namespace {

// Plane codes of a data message: 0 and 4 a whole line, 1 to 3 a colour
// plane, 5 to 8 and 9 to 12 the same for two further sides; a negative code
// is the same for the back side.
constexpr int32_t kWholeLine = 0;
constexpr int32_t kWholeLineToo = 4;
constexpr int32_t kFirstExtra = 5;
constexpr int32_t kLastFirstExtra = 8;
constexpr int32_t kLastExtra = 12;

}  // namespace

class SDKLineOrderStageC {
 public:
  explicit SDKLineOrderStageC(SDKScanQueueC&) {}

  template <class Below>
  SDKMsgC* Get(Below below);

 private:
  SDKMsgC* Order(SDKMsgPtr msg);
  SDKMsgC* OrderData(SDKMsgPtr msg);
  void ClearPlanes();
  void ClearLines();

  SDKQueueC ready_;
  SDKQueueC back_;       // lines of the back side
  SDKQueueC extra_[2];   // lines of two further sides
  SDKQueueC planes_[3];  // colour planes waiting for the rest of their line
  SDKMsgPtr parked_;     // a WindowDone waiting for the lines of `parkedFor_`
  SDKQueueC* parkedFor_ = nullptr;
  bool noDataYet_ = false;
};

template <class Below>
SDKMsgC* SDKLineOrderStageC::Get(Below below) {
  for (;;) {
    if (SDKMsgC* ready = SDKTakeIfAny(ready_)) return ready;
    if (parked_) {
      // The side's lines were sorted when they were set aside.
      if (SDKMsgC* line = SDKTakeIfAny(*parkedFor_)) return line;
      parkedFor_ = nullptr;
      return parked_.release();
    }
    SDKMsgC* msg = below();
    if (!msg) return nullptr;
    if (SDKMsgC* out = Order(SDKMsgPtr(msg))) return out;
  }
}

SDKMsgC* SDKLineOrderStageC::Order(SDKMsgPtr msg) {
  switch (msg->GetType()) {
    case SDK_MSG_DATA:
      noDataYet_ = false;
      return OrderData(std::move(msg));
    case SDK_MSG_WINDOW_START:
      noDataYet_ = true;
      ClearPlanes();
      return msg.release();
    case SDK_MSG_WINDOW_DONE:
      ClearPlanes();
      if (!noDataYet_) return msg.release();
      // A window without data of its own delivers the lines set aside,
      // those of a further side first.
      parkedFor_ = &back_;
      for (SDKQueueC& extra : extra_) {
        if (!extra.IsEmpty()) {
          parkedFor_ = &extra;
          break;
        }
      }
      parked_ = std::move(msg);
      return nullptr;
    case SDK_MSG_ERROR:
    case SDK_MSG_SCAN_DONE:
      if (SDKEndsRun(*msg)) ClearLines();
      return msg.release();
    default:
      return msg.release();
  }
}

SDKMsgC* SDKLineOrderStageC::OrderData(SDKMsgPtr msg) {
  SDKMsgDataBaseC& data = *SDKAsData(msg.get());
  const int32_t code = data.GetPlaneCode();
  if (code < 0) {
    data.SetPlaneCode(code == INT32_MIN ? INT32_MAX : -code);
    back_.Put(msg.release());
    return nullptr;
  }
  if (code >= kFirstExtra && code <= kLastExtra) {
    data.SetPlaneCode((code - 1) % 4 + 1);
    extra_[code <= kLastFirstExtra ? 0 : 1].Put(msg.release());
    return nullptr;
  }
  if (code == kWholeLine || code == kWholeLineToo || code > kLastExtra) return msg.release();
  planes_[code - 1].Put(msg.release());
  for (SDKQueueC& plane : planes_) {
    if (plane.IsEmpty()) return nullptr;
  }
  for (SDKQueueC& plane : planes_) ready_.Put(SDKTakeIfAny(plane));
  return nullptr;
}

void SDKLineOrderStageC::ClearPlanes() {
  for (SDKQueueC& plane : planes_) SDKDeleteAll(plane);
}

// The lines of every side: at the run's end none may reach the next run.
void SDKLineOrderStageC::ClearLines() {
  SDKDeleteAll(ready_);
  SDKDeleteAll(back_);
  for (SDKQueueC& extra : extra_) SDKDeleteAll(extra);
  ClearPlanes();
}

template class SDKFixLevelC<SDKThresholdQueueC, SDKLineOrderStageC>;
