// The ASPI manager stand-in ("wnaspi32.dll", file version 4.60): SCSI
// request blocks sent to the targets of a virtual SCSI bus.
//
// The bus has host adapters 0 to N-1 (at most kMaxScsiAdapters), each with
// targets 0-15 and LUNs 0-7. A target is either a simulated scanner reached
// over a Unix socket (the protocol of aspi/scsi_bus.h) or a device of the
// process that a test attaches (VirtualScsiDevice). The adapter count is one
// more than the highest adapter that has a target or was set up; adapters
// without a setup of their own answer with ScsiAdapterSetup's defaults.
//
// The bus is described by one setting, the environment variable
// ZEF_SCSI_BUS, read at the first call after the library is loaded or after
// ResetScsiBus:
//
//   ZEF_SCSI_BUS="0:2:0=@krvsim-a;1:3:0=/tmp/krvsim.sock|TOVAK KR-2400/3400/4400"
//
// Entries are separated by ';'. Each is adapter:target:LUN (decimal, 0-15,
// 0-15, 0-7), '=', and a socket name ('@' first: Linux's abstract namespace;
// otherwise a path). After an optional '|' comes a Still Image description:
// the target is then also a Still Image device (platform/sti/sti.h) with that
// description (read as Windows-1252) and the internal name "ZEFSTI\NNNN",
// NNNN counting the entries that have a description from 0000. A setting
// that does not follow these rules is refused as a whole: the bus is then
// empty and one line on stderr says why.
//
// Requests run on the thread that sends them: SendASPI32Command returns once
// SC_EXEC_SCSI_CMD has completed, with SRB_Status set and, for
// SRB_EVENT_NOTIFY, the event in SRB_PostProc set. Only while a test holds
// requests (HoldScsiRequests) does a request stay SS_PENDING, until it is
// released or aborted. A request block sent again while it is still pending
// gives up the earlier request: nothing is written into the block for it.
//
// Statuses: a command that reached its target completes with SS_COMP and
// the target's status in SRB_TargStat (sense data copied into SenseArea, at
// most SRB_SenseLen bytes, for a check condition). SS_ERR with SRB_HaStat
// says the adapter could not complete it: HASTAT_SEL_TO when the target's
// socket cannot be reached, HASTAT_BUS_FREE when the connection broke or the
// answer broke the bus's rules, HASTAT_DO_DU when a good command moved fewer
// bytes in than SRB_BufLen (with SRB_ENABLE_RESIDUAL_COUNT, SRB_BufLen then
// holds the residual). Nothing is copied past SRB_BufLen or past the
// 16-byte CDB area: a longer CDB is refused with SS_INVALID_SRB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aspi/scsi_bus.h"
#include "win32/types.h"

// Commands.
#define SC_HA_INQUIRY 0x00
#define SC_GET_DEV_TYPE 0x01
#define SC_EXEC_SCSI_CMD 0x02
#define SC_ABORT_SRB 0x03
#define SC_RESET_DEV 0x04
#define SC_RESCAN_SCSI_BUS 0x07
#define SC_GETSET_TIMEOUTS 0x08

// Request statuses (SRB_Status, and bits 8-15 of GetASPI32SupportInfo).
#define SS_PENDING 0x00
#define SS_COMP 0x01
#define SS_ABORTED 0x02
#define SS_ABORT_FAIL 0x03
#define SS_ERR 0x04
#define SS_INVALID_CMD 0x80
#define SS_INVALID_HA 0x81
#define SS_NO_DEVICE 0x82
#define SS_INVALID_SRB 0xE0
#define SS_BUFFER_TO_BIG 0xE6
#define SS_NO_ADAPTERS 0xE8

// Host adapter statuses (SRB_HaStat).
#define HASTAT_OK 0x00
#define HASTAT_SEL_TO 0x11
#define HASTAT_DO_DU 0x12
#define HASTAT_BUS_FREE 0x13

// Request flags (SRB_Flags). SRB_POSTING (a post routine) is refused.
#define SRB_POSTING 0x01
#define SRB_ENABLE_RESIDUAL_COUNT 0x04
#define SRB_DIR_IN 0x08
#define SRB_DIR_OUT 0x10
#define SRB_EVENT_NOTIFY 0x40

// HA_Unique byte 2: the residual count of SRB_ENABLE_RESIDUAL_COUNT is kept.
#define HA_UNIQUE_RESIDUAL_SUPPORTED 0x02

#define SENSE_LEN 14

// The fields every request block begins with.
#define SRB_HEADER_FIELDS \
  BYTE SRB_Cmd;           \
  BYTE SRB_Status;        \
  BYTE SRB_HaId;          \
  BYTE SRB_Flags;         \
  DWORD SRB_Hdr_Rsvd

#pragma pack(push, 1)

typedef struct {
  SRB_HEADER_FIELDS;
} SRB_Header;

// HA_Unique: bytes 0-1 the buffer alignment mask, byte 2 flags, byte 3 the
// number of targets, bytes 4-7 the longest transfer, bytes 8-11 the number
// of memory pages one transfer may span; all little-endian.
typedef struct {
  SRB_HEADER_FIELDS;
  BYTE HA_Count;
  BYTE HA_SCSI_ID;
  BYTE HA_ManagerId[16];
  BYTE HA_Identifier[16];
  BYTE HA_Unique[16];
  WORD HA_Rsvd1;
} SRB_HAInquiry;

typedef struct {
  SRB_HEADER_FIELDS;
  BYTE SRB_Target;
  BYTE SRB_Lun;
  BYTE SRB_DeviceType;
  BYTE SRB_Rsvd1;
} SRB_GDEVBlock;

// With SRB_EVENT_NOTIFY, SRB_PostProc is the event (a HANDLE) to set.
typedef struct {
  SRB_HEADER_FIELDS;
  BYTE SRB_Target;
  BYTE SRB_Lun;
  WORD SRB_Rsvd1;
  DWORD SRB_BufLen;
  BYTE* SRB_BufPointer;
  BYTE SRB_SenseLen;
  BYTE SRB_CDBLen;
  BYTE SRB_HaStat;
  BYTE SRB_TargStat;
  VOID* SRB_PostProc;
  BYTE SRB_Rsvd2[20];
  BYTE CDBByte[16];
  BYTE SenseArea[SENSE_LEN + 2];
} SRB_ExecSCSICmd;

typedef struct {
  SRB_HEADER_FIELDS;
  VOID* SRB_ToAbort;
} SRB_Abort;

typedef struct {
  SRB_HEADER_FIELDS;
  BYTE SRB_Target;
  BYTE SRB_Lun;
  BYTE SRB_Rsvd1[12];
  BYTE SRB_HaStat;
  BYTE SRB_TargStat;
  VOID* SRB_PostProc;
  BYTE SRB_Rsvd2[36];
} SRB_BusDeviceReset;

typedef struct {
  SRB_HEADER_FIELDS;
} SRB_RescanPort;

// Only setting is served (SRB_Flags SRB_DIR_OUT); SRB_Timeout is in seconds.
typedef struct {
  SRB_HEADER_FIELDS;
  BYTE SRB_Target;
  BYTE SRB_Lun;
  DWORD SRB_Timeout;
} SRB_GetSetTimeouts;

typedef struct {
  LPBYTE AB_BufPointer;
  DWORD AB_BufLen;
  DWORD AB_ZeroFill;
  DWORD AB_Reserved;
} ASPI32BUFF;

#pragma pack(pop)

typedef SRB_Header* LPSRB;
typedef ASPI32BUFF* PASPI32BUFF;

static_assert(sizeof(SRB_Header) == 8);
static_assert(sizeof(SRB_HAInquiry) == 60 && offsetof(SRB_HAInquiry, HA_Count) == 8 &&
              offsetof(SRB_HAInquiry, HA_ManagerId) == 10 && offsetof(SRB_HAInquiry, HA_Identifier) == 26 &&
              offsetof(SRB_HAInquiry, HA_Unique) == 42);
static_assert(sizeof(SRB_GDEVBlock) == 12 && offsetof(SRB_GDEVBlock, SRB_DeviceType) == 10);
static_assert(sizeof(SRB_ExecSCSICmd) == 80 && offsetof(SRB_ExecSCSICmd, SRB_BufLen) == 12 &&
              offsetof(SRB_ExecSCSICmd, SRB_BufPointer) == 16 && offsetof(SRB_ExecSCSICmd, SRB_SenseLen) == 20 &&
              offsetof(SRB_ExecSCSICmd, SRB_HaStat) == 22 && offsetof(SRB_ExecSCSICmd, SRB_PostProc) == 24 &&
              offsetof(SRB_ExecSCSICmd, CDBByte) == 48 && offsetof(SRB_ExecSCSICmd, SenseArea) == 64);
static_assert(sizeof(SRB_Abort) == 12 && offsetof(SRB_Abort, SRB_ToAbort) == 8);
static_assert(sizeof(SRB_BusDeviceReset) == 64 && offsetof(SRB_BusDeviceReset, SRB_HaStat) == 22 &&
              offsetof(SRB_BusDeviceReset, SRB_PostProc) == 24);
static_assert(sizeof(SRB_GetSetTimeouts) == 14 && offsetof(SRB_GetSetTimeouts, SRB_Timeout) == 10);
static_assert(sizeof(ASPI32BUFF) == 16 && offsetof(ASPI32BUFF, AB_ZeroFill) == 8);

// The request's status: SS_PENDING while a held request waits, otherwise
// its final SRB_Status.
ZEFWIN_API DWORD WINAPI SendASPI32Command(LPSRB srb);
// SS_COMP << 8 | the adapter count, or SS_NO_ADAPTERS << 8 for a bus
// without adapters.
ZEFWIN_API DWORD WINAPI GetASPI32SupportInfo(void);
// A buffer of AB_BufLen bytes (page aligned, zero-filled when AB_ZeroFill is
// non-zero) in AB_BufPointer. FALSE for 0 bytes, for more than the buffer
// limit (SetAspiBufferLimit), or when memory runs out.
ZEFWIN_API BOOL WINAPI GetASPI32Buffer(PASPI32BUFF buffer);
// FALSE for a pointer that GetASPI32Buffer did not give or that was freed.
ZEFWIN_API BOOL WINAPI FreeASPI32Buffer(PASPI32BUFF buffer);

namespace zefwin {

inline constexpr uint8_t kMaxScsiAdapters = 16;
inline constexpr uint32_t kDefaultAspiBufferLimit = 0x80000;

struct ScsiAddress {
  uint8_t adapter = 0;
  uint8_t target = 0;
  uint8_t lun = 0;
  friend bool operator==(const ScsiAddress&, const ScsiAddress&) = default;
  friend auto operator<=>(const ScsiAddress&, const ScsiAddress&) = default;
};

using ScsiRequest = scsibus::Request;
using ScsiAnswer = scsibus::Answer;

// A target of the bus inside the process. Execute runs on the thread that
// sends the request (or releases it); it may be called from several threads.
// An answer with more data than the request's room, or more than
// scsibus::kMaxSense sense bytes, is taken as a broken connection.
class ZEFWIN_EXPORT VirtualScsiDevice {
 public:
  virtual ~VirtualScsiDevice() = default;
  virtual ScsiAnswer Execute(const ScsiRequest& request) = 0;
};

// What an adapter's SC_HA_INQUIRY reports. The longest transfer is also
// enforced: a longer SC_EXEC_SCSI_CMD fails with SS_BUFFER_TO_BIG.
struct ScsiAdapterSetup {
  std::string identifier = "ZEF VIRTUAL BUS";  // HA_Identifier, cut to 16 bytes
  uint8_t initiatorId = 7;                     // HA_SCSI_ID
  uint16_t alignmentMask = 0x0003;
  uint32_t maxTransfer = 0x100000;
  uint32_t pageCount = 257;  // (257 - 1) pages of 4 KiB span 1 MiB
};

// The manager's HA_ManagerId, NUL-padded to 16 bytes.
inline constexpr char kAspiManagerId[] = "ZEFWIN ASPI";

// One SC_GETSET_TIMEOUTS setting, as the manager was given it.
struct ScsiTimeoutSetting {
  ScsiAddress address;
  uint32_t seconds = 0;
};

// How a target of the bus also appears as a Still Image device (sti/sti.h).
struct StillImageIdentity {
  std::u16string internalName;  // 1 to 127 characters, unique on the bus
  std::u16string description;
  std::u16string vendor;
  uint32_t featureAnswer = 0;  // what the device's feature query (escape 2) answers
};

// Empties the bus (targets, adapter setups, held requests, time-outs, the
// buffer limit); the next call reads ZEF_SCSI_BUS again. For tests.
ZEFWIN_EXPORT void ResetScsiBus();
// Replaces the bus with one described as ZEF_SCSI_BUS describes it; false,
// with an empty bus, when the text is refused.
ZEFWIN_EXPORT bool SetScsiBus(const std::string& description);
// Adapter numbers at or above kMaxScsiAdapters, targets above 15 and LUNs
// above 7 are refused (false). Attaching to an address replaces what was
// there, keeping its Still Image identity.
ZEFWIN_EXPORT bool SetScsiAdapter(uint8_t adapter, const ScsiAdapterSetup& setup);
ZEFWIN_EXPORT bool AttachScsiDevice(ScsiAddress address, std::shared_ptr<VirtualScsiDevice> device);
ZEFWIN_EXPORT bool AttachScsiSocket(ScsiAddress address, const std::string& socketName);
// Removes the target and its Still Image identity; false when none was there.
ZEFWIN_EXPORT bool DetachScsiDevice(ScsiAddress address);

// False for an address without a target, or a name that is empty, longer
// than 127 characters or used by another device.
ZEFWIN_EXPORT bool ShowAsStillImage(ScsiAddress address, StillImageIdentity identity);

// While holding, every valid SC_EXEC_SCSI_CMD stays SS_PENDING (its event
// not set) until ReleaseHeldScsiRequests runs the held requests, in the
// order they came, on the releasing thread, or SC_ABORT_SRB aborts one.
ZEFWIN_EXPORT void HoldScsiRequests(bool hold);
ZEFWIN_EXPORT size_t HeldScsiRequestCount();
ZEFWIN_EXPORT void ReleaseHeldScsiRequests();

// The largest buffer GetASPI32Buffer grants (kDefaultAspiBufferLimit).
ZEFWIN_EXPORT void SetAspiBufferLimit(uint32_t bytes);
// Every SC_GETSET_TIMEOUTS setting since the bus was reset, oldest first.
ZEFWIN_EXPORT std::vector<ScsiTimeoutSetting> ScsiTimeoutsSet();

}  // namespace zefwin
