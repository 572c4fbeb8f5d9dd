#include "aspi/aspi.h"

#include <algorithm>
#include <cstring>

#include "aspi/aspi_buffers.h"
#include "aspi/held_requests.h"
#include "aspi/srb_exec.h"
#include "aspi/virtual_bus.h"
#include "win32/module.h"

namespace zefwin {
namespace {

// Built in, with the file version whose major and minor the driver reads.
const bool kRegistered = [] {
  RegisterBuiltinLibrary("wnaspi32.dll",
                         {{"SendASPI32Command"}, {"GetASPI32SupportInfo"}, {"GetASPI32Buffer"}, {"FreeASPI32Buffer"}},
                         {4, 60, 0, 0});
  return true;
}();

constexpr BYTE kAnyTargetOrLun = 0xFF;
constexpr uint8_t kInquiry[] = {0x12, 0, 0, 0, 36, 0};
constexpr BYTE kDeviceTypeMask = 0x1F;
constexpr BYTE kNoUnitHere = 0x60;  // peripheral qualifier 3: no unit at this LUN

// Sets the status of a block that completes within the call.
template <class Block>
BYTE WithStatus(Block& srb, BYTE status) {
  StoreStatus(srb.SRB_Status, status);
  return status;
}

void PutLittle(BYTE* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

// Copies a text into a NUL-padded field, cut to the field's size.
template <size_t N>
void PutText(BYTE (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::copy_n(text.begin(), std::min(N, text.size()), field);
}

BYTE HaInquiry(SRB_HAInquiry& srb) {
  VirtualBus& bus = VirtualBus::Instance();
  const auto adapter = bus.Adapter(srb.SRB_HaId);
  if (!adapter) return SS_INVALID_HA;
  srb.HA_Count = bus.AdapterCount();
  srb.HA_SCSI_ID = adapter->initiatorId;
  PutText(srb.HA_ManagerId, kAspiManagerId);
  PutText(srb.HA_Identifier, adapter->identifier);
  std::memset(srb.HA_Unique, 0, sizeof srb.HA_Unique);
  PutLittle(srb.HA_Unique, adapter->alignmentMask, 2);
  srb.HA_Unique[2] = HA_UNIQUE_RESIDUAL_SUPPORTED;
  srb.HA_Unique[3] = scsibus::kMaxTarget + 1;
  PutLittle(srb.HA_Unique + 4, adapter->maxTransfer, 4);
  PutLittle(srb.HA_Unique + 8, adapter->pageCount, 4);
  return SS_COMP;
}

// The device type from the unit's INQUIRY data.
BYTE GetDeviceType(SRB_GDEVBlock& srb) {
  VirtualBus& bus = VirtualBus::Instance();
  if (!bus.Adapter(srb.SRB_HaId)) return SS_INVALID_HA;
  const ScsiAddress address{srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun};
  if (!OnBusGrid(address)) return SS_NO_DEVICE;
  ScsiRequest inquiry;
  inquiry.direction = scsibus::Direction::kIn;
  inquiry.cdb.assign(std::begin(kInquiry), std::end(kInquiry));
  inquiry.dataInRoom = kInquiry[4];
  const BusOutcome outcome = bus.Execute(address, inquiry);
  const ScsiAnswer& answer = outcome.answer;
  if (outcome.link != BusOutcome::Link::kAnswered || answer.bus != scsibus::BusStatus::kDone ||
      answer.status != scsibus::kStatusGood || answer.dataIn.empty() ||
      (answer.dataIn[0] & kNoUnitHere) == kNoUnitHere) {
    return SS_NO_DEVICE;
  }
  srb.SRB_DeviceType = answer.dataIn[0] & kDeviceTypeMask;
  return SS_COMP;
}

// Runs the request now, or leaves it pending while a test holds requests.
BYTE ExecScsiCommand(SRB_ExecSCSICmd& srb) {
  HeldRequests& held = HeldRequests::Instance();
  held.GiveUp(&srb);
  const BYTE refused = CheckExecRequest(srb);
  // A refused block never ran: no event is set for it.
  if (refused != SS_PENDING) return WithStatus(srb, refused);
  if (held.Take(srb)) return SS_PENDING;
  return RunExecRequest(srb);
}

BYTE AbortRequest(SRB_Abort& srb) {
  if (!VirtualBus::Instance().Adapter(srb.SRB_HaId)) return SS_INVALID_HA;
  return HeldRequests::Instance().Abort(srb.SRB_ToAbort) ? SS_COMP : SS_ABORT_FAIL;
}

// Ends what is held for the device and starts its connection afresh.
BYTE ResetDevice(SRB_BusDeviceReset& srb) {
  VirtualBus& bus = VirtualBus::Instance();
  if (!bus.Adapter(srb.SRB_HaId)) return WithStatus(srb, SS_INVALID_HA);
  if ((srb.SRB_Flags & SRB_POSTING) || ((srb.SRB_Flags & SRB_EVENT_NOTIFY) && !srb.SRB_PostProc)) {
    return WithStatus(srb, SS_INVALID_SRB);
  }
  const ScsiAddress address{srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun};
  if (!OnBusGrid(address) || !bus.ResetTarget(address)) return WithStatus(srb, SS_NO_DEVICE);
  HeldRequests::Instance().AbortAt(address);
  srb.SRB_HaStat = HASTAT_OK;
  srb.SRB_TargStat = scsibus::kStatusGood;
  FinishRequest(srb, SS_COMP);
  return SS_COMP;
}

// Targets come and go with the bus's setup, so a rescan finds nothing new.
BYTE RescanBus(const SRB_RescanPort& srb) {
  return VirtualBus::Instance().Adapter(srb.SRB_HaId) ? SS_COMP : SS_INVALID_HA;
}

// Only setting is served; the time-out is recorded, and commands run to
// their end whatever it says.
BYTE SetTimeouts(const SRB_GetSetTimeouts& srb) {
  VirtualBus& bus = VirtualBus::Instance();
  if (!bus.Adapter(srb.SRB_HaId)) return SS_INVALID_HA;
  if ((srb.SRB_Flags & (SRB_DIR_IN | SRB_DIR_OUT)) != SRB_DIR_OUT) return SS_INVALID_SRB;
  if ((srb.SRB_Target > scsibus::kMaxTarget && srb.SRB_Target != kAnyTargetOrLun) ||
      (srb.SRB_Lun > scsibus::kMaxLun && srb.SRB_Lun != kAnyTargetOrLun)) {
    return SS_NO_DEVICE;
  }
  bus.RecordTimeout({{srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun}, srb.SRB_Timeout});
  return SS_COMP;
}

}  // namespace

void ResetScsiBus() {
  HeldRequests::Instance().Reset();
  AspiBuffers::Instance().ResetLimit();
  VirtualBus::Instance().Reset();
}

}  // namespace zefwin

DWORD WINAPI SendASPI32Command(LPSRB srb) {
  using namespace zefwin;
  if (!srb) return SS_INVALID_SRB;
  switch (srb->SRB_Cmd) {
    case SC_HA_INQUIRY: {
      auto& block = *reinterpret_cast<SRB_HAInquiry*>(srb);
      return WithStatus(block, HaInquiry(block));
    }
    case SC_GET_DEV_TYPE: {
      auto& block = *reinterpret_cast<SRB_GDEVBlock*>(srb);
      return WithStatus(block, GetDeviceType(block));
    }
    case SC_EXEC_SCSI_CMD:
      return ExecScsiCommand(*reinterpret_cast<SRB_ExecSCSICmd*>(srb));
    case SC_ABORT_SRB: {
      auto& block = *reinterpret_cast<SRB_Abort*>(srb);
      return WithStatus(block, AbortRequest(block));
    }
    case SC_RESET_DEV:
      return ResetDevice(*reinterpret_cast<SRB_BusDeviceReset*>(srb));
    case SC_RESCAN_SCSI_BUS: {
      auto& block = *reinterpret_cast<SRB_RescanPort*>(srb);
      return WithStatus(block, RescanBus(block));
    }
    case SC_GETSET_TIMEOUTS: {
      auto& block = *reinterpret_cast<SRB_GetSetTimeouts*>(srb);
      return WithStatus(block, SetTimeouts(block));
    }
    default:
      return WithStatus(*srb, static_cast<BYTE>(SS_INVALID_CMD));
  }
}

DWORD WINAPI GetASPI32SupportInfo(void) {
  const uint8_t count = zefwin::VirtualBus::Instance().AdapterCount();
  return count == 0 ? DWORD{SS_NO_ADAPTERS} << 8 : DWORD{SS_COMP} << 8 | count;
}
