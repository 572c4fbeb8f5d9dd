/*
 * Keeps a list of pointers to request blocks that were parked instead of run, shared by all
 * threads under one mutex. Take parks a block while holding is on; afterwards it leaves the list
 * by being run, aborted or forgotten. The blocks belong to their senders, so each must stay valid
 * while it is listed.
 */
#include "aspi/held_requests.h"

#include <algorithm>

#include "aspi/srb_exec.h"

namespace zefwin {

HeldRequests& HeldRequests::Instance() {
  // Never destroyed, as the bus it belongs to.
  static HeldRequests& held = *new HeldRequests;
  return held;
}

template <class Pick>
std::vector<SRB_ExecSCSICmd*> HeldRequests::Extract(Pick picks) {
  std::vector<SRB_ExecSCSICmd*> taken;
  std::lock_guard guard(lock_);
  // The stable partition keeps arrival order in both halves, which ReleaseAll relies on to run
  // blocks in the order they came.
  const auto kept = std::stable_partition(held_.begin(), held_.end(), [&](SRB_ExecSCSICmd* srb) { return !picks(srb); });
  taken.assign(kept, held_.end());
  held_.erase(kept, held_.end());
  return taken;
}

void HeldRequests::SetHolding(bool hold) {
  std::lock_guard guard(lock_);
  holding_ = hold;
}

void HeldRequests::GiveUp(const void* srb) {
  std::lock_guard guard(lock_);
  std::erase(held_, srb);
}

bool HeldRequests::Take(SRB_ExecSCSICmd& srb) {
  std::lock_guard guard(lock_);
  if (!holding_) return false;
  held_.push_back(&srb);
  // Written under the lock, so no other thread can extract and finish the block first and then
  // have its final status overwritten by SS_PENDING.
  StoreStatus(srb.SRB_Status, SS_PENDING);
  return true;
}

bool HeldRequests::Abort(const void* srb) {
  const auto aborted = Extract([srb](SRB_ExecSCSICmd* held) { return held == srb; });
  // Extract has already dropped the lock, so finishing a block may call back into this class
  // without deadlock.
  for (SRB_ExecSCSICmd* block : aborted) FinishRequest(*block, SS_ABORTED);
  return !aborted.empty();
}

void HeldRequests::AbortAt(ScsiAddress address) {
  const auto aborted = Extract([address](SRB_ExecSCSICmd* held) {
    return ScsiAddress{held->SRB_HaId, held->SRB_Target, held->SRB_Lun} == address;
  });
  for (SRB_ExecSCSICmd* block : aborted) FinishRequest(*block, SS_ABORTED);
}

size_t HeldRequests::Count() {
  std::lock_guard guard(lock_);
  return held_.size();
}

void HeldRequests::ReleaseAll() {
  for (SRB_ExecSCSICmd* block : Extract([](SRB_ExecSCSICmd*) { return true; })) RunExecRequest(*block);
}

void HeldRequests::Reset() {
  std::lock_guard guard(lock_);
  held_.clear();
  holding_ = false;
}

void HoldScsiRequests(bool hold) { HeldRequests::Instance().SetHolding(hold); }
size_t HeldScsiRequestCount() { return HeldRequests::Instance().Count(); }
void ReleaseHeldScsiRequests() { HeldRequests::Instance().ReleaseAll(); }

}  // namespace zefwin
