// Data delivery to the host: ZEF_DRV_FORWARD and ZEF_DRV_DATA read the host
// queue, apply the scan's settings on the way, pass bar-code and endorser
// events down the chain, copy image bytes into the host's buffer and
// release each window of the window gate once its end is taken; and the
// stop of a run from the host side. Host thread only, the one reader of the
// host queue.
#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/sdkdrvr.h"

namespace {

constexpr long kHostThirdArgument = 16;
// How long a stop waits for each further message of the run it drains: a
// device that hangs leaves the rest to the bounded join.
constexpr long kDrainWaitMs = 10000;

}  // namespace

bool SDKDriverBaseC::SendIfChainEvent(const SDKMsgC& msg) {
  uint16_t code = 0;
  switch (msg.GetType()) {
    case SDK_MSG_BARDATAREADY:
      code = SDK_MSG_BARDATA_READY;
      break;
    case SDK_MSG_ENDORSER_DATA_START:
      code = SDK_MSG_ENDORSER_START;
      break;
    case SDK_MSG_ENDORSER_DATA_READY:
      code = SDK_MSG_ENDORSER_READY;
      break;
    default:
      return false;
  }
  const long r = SendToNext(code, 0, nullptr);
  if (r != 0) SDKThrow(r);
  return true;
}

void SDKDriverBaseC::BeginImageData(long) {
  SDKScanStateC& s = scan_;
  if (s.pageState != SDK_PAGE_WINDOW) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  s.deferredError = 0;
  for (;;) {
    std::unique_ptr<SDKMsgC> msg = TakeHostMessage();
    const bool isError = dynamic_cast<const SDKMsgErrorC*>(msg.get()) != nullptr;
    if (isError || SDKAsData(msg.get())) {
      if (isError) AfterScanCleanup();
      // An error is reported by the next ZEF_DRV_DATA.
      s.current = std::move(msg);
      s.offset = 0;
      s.pageState = SDK_PAGE_DATA;
      return;
    }
    if (msg->GetType() == SDK_MSG_WINDOW_DONE) {
      // A window without data ends here; ZEF_DRV_DATA then answers -4522.
      s.pageState = SDK_PAGE_SCANNING;
      s.scanQueue.ReleaseWindow();
      return;
    }
    if (ApplyIfTag(msg, true) || SendIfChainEvent(*msg)) continue;
    RefuseMessage(*msg);
  }
}

void SDKDriverBaseC::EndWindowAtError(long code) {
  SDKScanStateC& s = scan_;
  if (code == SDK_ERR_SIDE_ENDED) {
    // Only the side ended: the next page start waits for the next window.
    s.scanQueue.ReleaseWindow();
    s.pageState = SDK_PAGE_SCANNING;
  } else {
    WaitScanEnd();
    s.pageState = SDK_PAGE_IDLE;
  }
}

long SDKDriverBaseC::ReadData(uint8_t* buffer, uint16_t capacity) {
  SDKScanStateC& s = scan_;
  auto report = [this](long code) {
    OnDataError(code);
    SDKThrow(code);
  };
  if (s.deferredError != 0) {
    const long code = s.deferredError;
    s.deferredError = 0;
    report(code);
  }
  if (s.pageState == SDK_PAGE_WINDOW) BeginImageData(0);
  if (s.pageState == SDK_PAGE_SCANNING) report(SDK_ERR_NO_MORE_DATA);
  if (s.pageState != SDK_PAGE_DATA) report(SDK_ERR_OUT_OF_ORDER);
  if (capacity == 0) return 0;
  if (const auto* error = dynamic_cast<const SDKMsgErrorC*>(s.current.get())) {
    const long code = error->code;
    s.current.reset();
    EndWindowAtError(code);
    AfterScanCleanup();
    report(code);
  }

  uint32_t copied = 0;
  uint32_t room = capacity;
  bool waitFailed = false;
  try {
    while (room > 0) {
      if (!s.current) {
        std::unique_ptr<SDKMsgC> msg;
        try {
          msg.reset(s.hostQueue->Get(0, s.abort, kHostThirdArgument));
        } catch (const SDKErrorC&) {
          waitFailed = true;
          StopScan();
          throw;
        }
        if (SDKAsData(msg.get())) {
          s.current = std::move(msg);
          s.offset = 0;
        } else if (msg->GetType() == SDK_MSG_WINDOW_DONE) {
          s.pageState = SDK_PAGE_SCANNING;
          s.scanQueue.ReleaseWindow();
          break;
        } else if (const auto* error = dynamic_cast<const SDKMsgErrorC*>(msg.get())) {
          const long code = error->code;
          AfterScanCleanup();
          msg.reset();
          EndWindowAtError(code);
          SDKThrow(code);
        } else if (!ApplyIfTag(msg, true) && !SendIfChainEvent(*msg)) {
          RefuseMessage(*msg);
        }
        continue;
      }
      SDKMsgDataBaseC& data = *SDKAsData(s.current.get());
      const uint32_t left = data.GetByteCount() - std::min(s.offset, data.GetByteCount());
      const uint32_t n = std::min(left, room);
      memcpy(buffer + copied, data.GetData() + s.offset, n);
      s.offset += n;
      copied += n;
      room -= n;
      if (n == left) s.current.reset();
    }
  } catch (const SDKErrorC& e) {
    if (copied == 0) {
      // The host's own abort is told as 0.
      OnDataError(waitFailed ? 0 : e.code);
      throw;
    }
    // Bytes already copied are the host's: the error follows at the next call.
    s.deferredError = e.code;
  }
  if (copied == 0) report(SDK_ERR_NO_MORE_DATA);
  const long r = SendToNext(ZEF_DRV_DATA, static_cast<long>(copied), buffer);
  if (r < 0) {
    OnDataError(r);
    return r;
  }
  return static_cast<long>(copied);
}

void SDKDriverBaseC::StopScan() {
  SDKScanStateC& s = scan_;
  // The drain must not be ended by the host.
  const SDKAbortProc saved = s.abort;
  s.abort = nullptr;
  s.drainedWindows = 0;
  try {
    if (s.pageState != SDK_PAGE_IDLE) {
      RequestCancel();
      // A run whose end the host has taken already has nothing more to drain.
      const bool ended = s.current && SDKEndsRun(*s.current);
      s.current.reset();
      s.deferredError = 0;
      try {
        while (!ended) {
          std::unique_ptr<SDKMsgC> msg(s.hostQueue->Get(kDrainWaitMs, nullptr, kHostThirdArgument));
          if (!msg) break;
          if (msg->GetType() == SDK_MSG_WINDOW_DONE) {
            s.scanQueue.ReleaseWindow();
            ++s.drainedWindows;
          } else if (msg->GetType() == SDK_MSG_SCAN_DONE || msg->GetType() == SDK_MSG_ERROR) {
            AfterScanCleanup();
            if (SDKEndsRun(*msg)) break;
          }
        }
      } catch (const SDKErrorC&) {
        // A stopped queue has nothing more to give: the threads are joined
        // all the same.
      }
      WaitScanEnd();
      s.pageState = SDK_PAGE_IDLE;
    }
    WaitScanEnd();
  } catch (...) {
    s.abort = saved;
    throw;
  }
  s.abort = saved;
}

long SDKDriverBaseC::ScanAheadClear() {
  const long drained = scan_.drainedWindows;
  scan_.drainedWindows = 0;
  StopScan();
  scan_.scanQueue.ResetPendingWindows();
  return drained;
}
