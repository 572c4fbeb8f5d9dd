// The module chain: one record per level names the module that gets what
// this module passes on while that level is current, and the level follows
// the host's N- and E-messages. Runs on the host thread inside the
// dispatcher; the end of a stack drains the rest of the scan run.
#include <memory>

#include "framework/sdkdrvr.h"

namespace {

// An N-message plus this is its S-message (ZEF_DRV_NSTACK to ZEF_DRV_SSTACK).
constexpr long kStartMessageOffset = ZEF_DRV_SSTACK - ZEF_DRV_NSTACK;

}  // namespace

void SDKDriverBaseC::SetChainRecord(const SDKChainRecord* record) {
  SDKChainRecord& current = chain_[static_cast<size_t>(level_)];
  if (record) {
    current = *record;
  } else {
    current.route = nullptr;
    current.context = nullptr;
  }
}

void SDKDriverBaseC::GetChainRecord(SDKChainRecord* record) const { *record = chain_[static_cast<size_t>(level_)]; }

long SDKDriverBaseC::SendToNext(long code, long p1, void* p2) {
  const SDKChainRecord& next = chain_[static_cast<size_t>(level_)];
  if (!next.context || !next.route) return 0;
  return next.route(next.context, code, p1, p2);
}

void SDKDriverBaseC::RefuseLevelPastDeepest() const {
  // A next module at the deepest level would fill a record past the last.
  if (level_ == SDK_LEVEL_DEEPEST && chain_[static_cast<size_t>(level_)].context) SDKThrow(SDK_ERR_NOT_SUPPORTED);
}

long SDKDriverBaseC::OnNewLevel(SDKInstanceBlock* block, long code, long p1, SDKChainRecord* record) {
  if (!block || !record) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  RefuseLevelPastDeepest();
  *record = block->own;
  const SDKChainRecord own = block->own;
  long r = own.route ? own.route(own.context, code + kStartMessageOffset, 0, nullptr) : 0;
  const SDKChainRecord& next = chain_[static_cast<size_t>(level_)];
  if (r < 0 || !next.context) return r;
  // Again: the host may have sent level messages of its own meanwhile.
  RefuseLevelPastDeepest();
  const long deeper = level_ + 1;
  r = next.route ? next.route(next.context, code, p1, &chain_[static_cast<size_t>(deeper)]) : 0;
  if (r >= 0) level_ = deeper;
  return r;
}

long SDKDriverBaseC::OnEndLevel(SDKInstanceBlock*, long code, long p1, void* p2) {
  // A page or window the host still has open ends with its run.
  if (GetPageState() != SDK_PAGE_IDLE && GetPageState() != SDK_PAGE_SCANNING) StopScan();
  SDKChainRecord& current = chain_[static_cast<size_t>(level_)];
  if (current.context) {
    // The next module's answer does not change the end of the level.
    if (current.route) current.route(current.context, code, p1, p2);
    if (level_ > SDK_LEVEL_DRIVER) current.context = nullptr;
  }
  if (level_ > SDK_LEVEL_DRIVER) --level_;
  if ((code & 0xFFFF) == ZEF_DRV_ESTACK) DrainStackEnd();
  return 0;
}

void SDKDriverBaseC::DrainStackEnd() {
  SDKScanStateC& s = scan_;
  for (;;) {
    if (s.paperOutEarly) {
      s.pageState = SDK_PAGE_SCANNING;
      return;
    }
    if (s.pageState == SDK_PAGE_IDLE) return;
    std::unique_ptr<SDKMsgC> msg = TakeHostMessage();
    // The stack's settings stay here: the host has ended the stack.
    if (ApplyIfTag(msg, false)) continue;
    switch (msg->GetType()) {
      case SDK_MSG_NEXTPAGE:
        s.pageState = SDK_PAGE_SCANNING;
        return;
      case SDK_MSG_SCAN_DONE:
        WaitScanEnd();
        s.pageState = SDK_PAGE_IDLE;
        AfterScanCleanup();
        return;
      default:
        break;
    }
    const auto* error = dynamic_cast<const SDKMsgErrorC*>(msg.get());
    if (!error) RefuseMessage(*msg);
    const long errorCode = error->code;
    msg.reset();
    if (errorCode == SDK_ERR_SIDE_ENDED) {
      s.pageState = SDK_PAGE_SCANNING;
    } else {
      WaitScanEnd();
      s.pageState = SDK_PAGE_IDLE;
    }
    AfterScanCleanup();
    SDKThrow(errorCode);
  }
}

long SDKDriverBaseC::OnNewData(SDKInstanceBlock* block, long code, long p1, void* p2) {
  const long r = SendToNext(code, p1, p2);
  if (r < 0) return r;
  return Dispatch(block, ZEF_DRV_SDATA, p1, p2);
}
