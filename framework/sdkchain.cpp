// The module chain: one record per level names the module that gets what
// this module passes on while that level is current.
#include "framework/sdkdrvr.h"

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
