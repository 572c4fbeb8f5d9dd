// SC_EXEC_SCSI_CMD: a request block checked, run on the virtual bus and
// completed with its statuses, data and sense.
#pragma once

#include "aspi/aspi.h"

namespace zefwin {

// SS_PENDING when the block can run, otherwise the status it ends with.
BYTE CheckExecRequest(const SRB_ExecSCSICmd& srb);
// Runs a checked block and completes it; its final status. Runs on the
// thread that sends the request, or on the one that releases a held request.
BYTE RunExecRequest(SRB_ExecSCSICmd& srb);

// Completes any request block: SRB_Status last (so that a caller polling it
// sees the other fields written), then the event of SRB_EVENT_NOTIFY.
template <class Block>
void FinishRequest(Block& srb, BYTE status);

// SRB_Status as a caller polling it from another thread may read it.
void StoreStatus(BYTE& field, BYTE status);
void SetNotifyEvent(BYTE flags, VOID* event);

template <class Block>
void FinishRequest(Block& srb, BYTE status) {
  StoreStatus(srb.SRB_Status, status);
  SetNotifyEvent(srb.SRB_Flags, srb.SRB_PostProc);
}

}  // namespace zefwin
