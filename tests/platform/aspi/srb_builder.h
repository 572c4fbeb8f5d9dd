// Request blocks as a caller of the ASPI manager fills them.
#pragma once

#include <cstring>

#include "aspi/aspi.h"
#include "support/bus_support.h"
#include "win32/sync.h"

namespace zeftest {

inline SRB_ExecSCSICmd ExecBlock(zefwin::ScsiAddress address, const Bytes& cdb, BYTE flags, void* buffer,
                                 DWORD length, HANDLE event = nullptr) {
  SRB_ExecSCSICmd srb{};
  srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb.SRB_Status = 0x55;  // stale, so that a status left unwritten shows
  srb.SRB_HaId = address.adapter;
  srb.SRB_Target = address.target;
  srb.SRB_Lun = address.lun;
  srb.SRB_Flags = flags | (event ? SRB_EVENT_NOTIFY : 0);
  srb.SRB_BufLen = length;
  srb.SRB_BufPointer = static_cast<BYTE*>(buffer);
  srb.SRB_SenseLen = SENSE_LEN;
  srb.SRB_CDBLen = static_cast<BYTE>(cdb.size());
  srb.SRB_PostProc = event;
  if (!cdb.empty()) std::memcpy(srb.CDBByte, cdb.data(), std::min(cdb.size(), sizeof srb.CDBByte));
  return srb;
}

inline SRB_HAInquiry HaInquiryBlock(BYTE adapter) {
  SRB_HAInquiry srb{};
  srb.SRB_Cmd = SC_HA_INQUIRY;
  srb.SRB_HaId = adapter;
  return srb;
}

// A manual-reset event, closed with the object.
class Event {
 public:
  Event() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { CloseHandle(handle_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE Handle() const { return handle_; }
  bool IsSet() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

 private:
  HANDLE handle_;
};

}  // namespace zeftest
