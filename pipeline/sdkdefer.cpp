// The error deferral stage: the bottom of the fix-up chain.
#include "include/sdkfixq.h"
#include "pipeline/sdkfixstage.h"

class SDKDeferErrorStageC {
 public:
  explicit SDKDeferErrorStageC(SDKScanQueueC& gate) : gate_(gate) {}

  // Holds, drops or hands up each message taken by `below`.
  template <class Below>
  SDKMsgC* Get(Below below) {
    for (;;) {
      if (!holding_) {
        if (SDKMsgC* held = SDKTakeIfAny(hold_)) return held;
      }
      SDKMsgC* msg = below();
      if (!msg) return nullptr;
      if (SDKMsgC* out = Defer(SDKMsgPtr(msg))) return out;
    }
  }

 private:
  SDKMsgC* Defer(SDKMsgPtr msg);

  SDKScanQueueC& gate_;
  SDKQueueC hold_;
  bool holding_ = false;
  bool discarding_ = false;
};

// Answers the message to hand up, or null when it was held or deleted.
SDKMsgC* SDKDeferErrorStageC::Defer(SDKMsgPtr msg) {
  switch (msg->GetType()) {
    case SDK_MSG_WINDOW_START:
      holding_ = true;
      break;
    case SDK_MSG_TAG_LONG: {
      const auto& tag = static_cast<const SDKMsgTagLongC&>(*msg);
      if (tag.tag == SDK_TAG_FIX_HOLD_WINDOW) holding_ = true;
      if (tag.tag == SDK_TAG_FIX_DISCARD_PAGE) {
        discarding_ = tag.value != 0;
        if (discarding_) SDKDeleteAll(hold_);
        return nullptr;
      }
      break;
    }
    case SDK_MSG_WINDOW_DONE:
    case SDK_MSG_DATA:
      if (discarding_) {
        if (msg->GetType() == SDK_MSG_WINDOW_DONE) gate_.ReleaseWindow();
        return nullptr;
      }
      holding_ = false;
      hold_.Put(msg.release());
      return nullptr;
    case SDK_MSG_SCAN_DONE:
      holding_ = false;
      hold_.Put(msg.release());
      return nullptr;
    case SDK_MSG_ERROR:
      if (SDKErrorCode(*msg) == SDK_ERR_SIDE_ENDED) {
        // A dropped window ends here as it would with its WindowDone.
        if (discarding_) {
          gate_.ReleaseWindow();
          return nullptr;
        }
        if (!holding_) return msg.release();
        holding_ = false;
        hold_.Put(msg.release());
        return nullptr;
      }
      if (holding_) SDKDeleteAll(hold_);
      return msg.release();
    case SDK_MSG_NEXTPAGE:
      if (!discarding_) return msg.release();
      discarding_ = false;
      holding_ = false;
      return nullptr;
    default:
      break;
  }
  // Tags, bar-code and endorser messages, and the window's start.
  if (discarding_) return nullptr;
  if (!holding_) return msg.release();
  hold_.Put(msg.release());
  return nullptr;
}

template class SDKFixLevelC<SDKScanQueueC, SDKDeferErrorStageC>;
