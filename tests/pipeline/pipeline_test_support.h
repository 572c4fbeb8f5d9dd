// Small helpers of the message and queue tests.
#pragma once

#include <cstdint>
#include <memory>

#include "include/sdkmsg.h"
#include "include/sdkqueue.h"
#include "tests/framework/test_tags.h"
#include "support/run_thread.h"

namespace zeftest {

using MsgPtr = std::unique_ptr<SDKMsgC>;

// A data message of the device's size carrying `bytes` bytes.
inline SDKMsgC* NewData(uint32_t bytes) {
  auto* msg = new SDKMsgDataC<65536>;
  msg->SetByteCount(bytes);
  return msg;
}

inline MsgPtr Take(SDKQueueC& queue) { return MsgPtr(queue.Get(0, nullptr, 16)); }

}  // namespace zeftest
