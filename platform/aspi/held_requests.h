// Request blocks a test holds pending, to reach a caller's hang path: taken
// instead of run while holding is on, run when released, or ended by an
// abort or a device reset.
#pragma once

#include <mutex>
#include <vector>

#include "aspi/aspi.h"

namespace zefwin {

class HeldRequests {
 public:
  static HeldRequests& Instance();

  void SetHolding(bool hold);
  // Forgets a held block that is being sent again: nothing more is written
  // into it for the earlier request.
  void GiveUp(const void* srb);
  // While holding, takes the block (true) with SS_PENDING set.
  bool Take(SRB_ExecSCSICmd& srb);
  // Ends a held block with SS_ABORTED; false when it is not held.
  bool Abort(const void* srb);
  // Ends every held block for that address with SS_ABORTED.
  void AbortAt(ScsiAddress address);
  size_t Count();
  // Runs the held blocks in the order they came, on the calling thread.
  void ReleaseAll();
  // Forgets them all; nothing more is written into them.
  void Reset();

 private:
  HeldRequests() = default;
  // Moves the blocks that `picks` chooses out of the list.
  template <class Pick>
  std::vector<SRB_ExecSCSICmd*> Extract(Pick picks);

  std::mutex lock_;  // guards both: senders, releasers and aborters are any threads
  bool holding_ = false;
  std::vector<SRB_ExecSCSICmd*> held_;
};

}  // namespace zefwin
