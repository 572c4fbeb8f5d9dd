/*
 * Turns an ASPI execute request block into a bus request, runs it and writes the outcome back into
 * the same block. CheckExecRequest has to come first, because RunExecRequest copies the command
 * and the output data by the block's own lengths and pointers without testing them again. The
 * link's outcome and, when the target answered, the bus and SCSI statuses are folded into the
 * block's status fields. FinishRequest comes last, after data, sense and host status are in place.
 */
#include "aspi/srb_exec.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "aspi/virtual_bus.h"
#include "win32/sync.h"

namespace zefwin {
namespace {

constexpr BYTE kDirections = SRB_DIR_IN | SRB_DIR_OUT;

ScsiRequest RequestOf(const SRB_ExecSCSICmd& srb) {
  ScsiRequest request;
  request.cdb.assign(srb.CDBByte, srb.CDBByte + srb.SRB_CDBLen);
  const BYTE direction = srb.SRB_Flags & kDirections;
  // With neither direction bit set, SRB_BufLen is not passed on to the target.
  if (direction == SRB_DIR_IN) {
    request.direction = scsibus::Direction::kIn;
    request.dataInRoom = srb.SRB_BufLen;
  } else if (direction == SRB_DIR_OUT) {
    request.direction = scsibus::Direction::kOut;
    request.dataOut.assign(srb.SRB_BufPointer, srb.SRB_BufPointer + srb.SRB_BufLen);
  }
  return request;
}

// The sense bytes of a check condition, at most SRB_SenseLen of them, the
// rest of that room cleared. The caller's block holds SRB_SenseLen bytes
// from SenseArea on, as the interface has it.
void CopySense(SRB_ExecSCSICmd& srb, const std::vector<uint8_t>& sense) {
  BYTE* area = reinterpret_cast<BYTE*>(&srb) + offsetof(SRB_ExecSCSICmd, SenseArea);
  // With SRB_SenseLen 14, 18 sense bytes are cut to 14, while 8 are copied whole and the last 6
  // bytes cleared.
  const size_t copied = std::min<size_t>(srb.SRB_SenseLen, sense.size());
  std::copy_n(sense.begin(), copied, area);
  std::memset(area + copied, 0, srb.SRB_SenseLen - copied);
}

// The status of a request whose target answered.
BYTE Answered(SRB_ExecSCSICmd& srb, const ScsiAnswer& answer) {
  if (answer.bus == scsibus::BusStatus::kNoDevice) return SS_NO_DEVICE;
  if (answer.bus == scsibus::BusStatus::kRefused) {
    srb.SRB_HaStat = HASTAT_BUS_FREE;
    return SS_ERR;
  }
  srb.SRB_TargStat = answer.status;
  if (!answer.dataIn.empty()) std::memcpy(srb.SRB_BufPointer, answer.dataIn.data(), answer.dataIn.size());
  if (answer.status == scsibus::kStatusCheckCondition) CopySense(srb, answer.sense);
  const bool in = (srb.SRB_Flags & kDirections) == SRB_DIR_IN;
  // A good read that brings less than asked is an underrun: with 4096 bytes asked and 1000
  // delivered it ends in SS_ERR, and SRB_BufLen becomes the residual 3096 if the caller enabled
  // the count.
  if (answer.status == scsibus::kStatusGood && in && answer.dataIn.size() < srb.SRB_BufLen) {
    srb.SRB_HaStat = HASTAT_DO_DU;
    if (srb.SRB_Flags & SRB_ENABLE_RESIDUAL_COUNT) {
      srb.SRB_BufLen -= static_cast<DWORD>(answer.dataIn.size());
    }
    return SS_ERR;
  }
  return SS_COMP;
}

}  // namespace

// The release order keeps the earlier plain writes to the block ahead of the status for a thread
// that reads it with acquire.
void StoreStatus(BYTE& field, BYTE status) { std::atomic_ref<BYTE>(field).store(status, std::memory_order_release); }

void SetNotifyEvent(BYTE flags, VOID* event) {
  if (flags & SRB_EVENT_NOTIFY) SetEvent(event);
}

BYTE CheckExecRequest(const SRB_ExecSCSICmd& srb) {
  const auto adapter = VirtualBus::Instance().Adapter(srb.SRB_HaId);
  if (!adapter) return SS_INVALID_HA;
  // A transfer of zero bytes moves nothing, so it may have a null buffer and passes the size
  // limits.
  const bool moves = (srb.SRB_Flags & kDirections) != 0 && srb.SRB_BufLen > 0;
  if ((srb.SRB_Flags & kDirections) == kDirections || (srb.SRB_Flags & SRB_POSTING) ||
      ((srb.SRB_Flags & SRB_EVENT_NOTIFY) && !srb.SRB_PostProc) || srb.SRB_CDBLen == 0 ||
      srb.SRB_CDBLen > sizeof srb.CDBByte || (moves && !srb.SRB_BufPointer)) {
    return SS_INVALID_SRB;
  }
  if (moves && (srb.SRB_BufLen > adapter->maxTransfer || srb.SRB_BufLen > scsibus::kMaxTransfer)) {
    return SS_BUFFER_TO_BIG;
  }
  if (!OnBusGrid({srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun})) return SS_NO_DEVICE;
  return SS_PENDING;
}

BYTE RunExecRequest(SRB_ExecSCSICmd& srb) {
  // Preset so that a reused block does not keep the statuses of its last run; the cases below
  // overwrite what differs.
  srb.SRB_HaStat = HASTAT_OK;
  srb.SRB_TargStat = scsibus::kStatusGood;
  const BusOutcome outcome =
      VirtualBus::Instance().Execute({srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun}, RequestOf(srb));
  BYTE status = SS_ERR;
  switch (outcome.link) {
    case BusOutcome::Link::kAnswered:
      status = Answered(srb, outcome.answer);
      break;
    case BusOutcome::Link::kUnreachable:
      srb.SRB_HaStat = HASTAT_SEL_TO;
      break;
    case BusOutcome::Link::kLost:
      srb.SRB_HaStat = HASTAT_BUS_FREE;
      break;
  }
  FinishRequest(srb, status);
  return status;
}

}  // namespace zefwin
