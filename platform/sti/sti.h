// The Still Image service stand-in ("STI.DLL"): StiCreateInstanceW, the
// IStillImageW service object and IStiDevice, over the virtual SCSI bus of
// aspi/aspi.h.
//
// The devices are the bus targets that have a Still Image identity (from
// ZEF_SCSI_BUS's '|' descriptions or zefwin::ShowAsStillImage), in address
// order. Each is a scanner on SCSI; its device record carries the identity's
// internal name, description and vendor.
//
// The interfaces are COM-style: an object's first word points at a table of
// functions in the Windows slot order, each taking the object first. Slots
// the module does not use answer STIERR_UNSUPPORTED; QueryInterface knows
// no other interface and answers E_NOINTERFACE. Every object starts with one
// reference; the Release that takes the last one destroys it, and releasing
// a device also gives up its lock.
//
// A device stands for the scanner's own Still Image driver as well, so it
// understands the scanner's escape requests (below). Escapes that move data
// and the raw reads and writes need the device lock of this device object
// (LockDevice); the lock is one per bus device, shared by every object and
// service instance that opened it. A LockDevice that finds it taken by
// another object waits up to its time-out on the stand-in's clock
// (win32/clock.h), then fails with STIERR_DEVICE_LOCKED.
//
// Raw data: RawWriteData sends its bytes in one SCSI SEND (0x0A), RawReadData
// asks for *lpdwNumberOfBytes bytes with one SCSI READ (0x08), both with a
// 24-bit transfer length (larger counts are refused). A read that gets fewer
// bytes than asked sets *lpdwNumberOfBytes to what came and fails. Zero bytes
// succeed without a command. Overlapped transfers are not served.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "aspi/aspi.h"
#include "win32/shell.h"  // the HRESULT codes
#include "win32/types.h"


// Failures of the service; those not named E_ are Win32 errors as HRESULTs.
#define STIERR_GENERIC E_FAIL
#define STIERR_UNSUPPORTED E_NOTIMPL
#define STIERR_INVALID_PARAM E_INVALIDARG
#define STIERR_OUTOFMEMORY E_OUTOFMEMORY
#define STIERR_READONLY ((HRESULT)0x80070005L)             // ERROR_ACCESS_DENIED: opened for status only
#define STIERR_NOT_INITIALIZED ((HRESULT)0x80070015L)      // ERROR_NOT_READY
#define STIERR_DEVICE_NOTREADY ((HRESULT)0x80070015L)      // ERROR_NOT_READY: the device does not answer
#define STIERR_READ_FAULT ((HRESULT)0x8007001EL)           // ERROR_READ_FAULT
#define STIERR_WRITE_FAULT ((HRESULT)0x8007001DL)          // ERROR_WRITE_FAULT
#define STIERR_DEVICE_LOCKED ((HRESULT)0x80070021L)        // ERROR_LOCK_VIOLATION
#define STIERR_INVALID_DEVICE_NAME ((HRESULT)0x8007007BL)  // ERROR_INVALID_NAME
#define STIERR_NEEDS_LOCK ((HRESULT)0x8007009EL)           // ERROR_NOT_LOCKED
#define STIERR_NOEVENTS ((HRESULT)0x80070103L)             // ERROR_NO_MORE_ITEMS: not started by an event
#define STIERR_OLD_VERSION ((HRESULT)0x8007047EL)          // ERROR_OLD_WIN_VERSION

// StiCreateInstanceW's version: 1 or 2, with or without the Unicode flag.
#define STI_VERSION_REAL 0x00000002ul
#define STI_VERSION_FLAG_UNICODE 0x01000000ul

#define STI_MAX_INTERNAL_NAME_LENGTH 128

// Device types (GetDeviceList's dwType; 0 lists every type).
#define StiDeviceTypeDefault 0
#define StiDeviceTypeScanner 1
#define StiDeviceTypeDigitalCamera 2

// GetDeviceList's flags: every device is attached here, so both list all.
#define STIEDFL_ALLDEVICES 0x00000000ul
#define STIEDFL_ATTACHEDONLY 0x00000001ul

// CreateDevice's modes.
#define STI_DEVICE_CREATE_STATUS 0x00000001ul
#define STI_DEVICE_CREATE_DATA 0x00000002ul
#define STI_DEVICE_CREATE_BOTH 0x00000003ul

#define STI_HW_CONFIG_SCSI 0x00000002ul

typedef DWORD STI_DEVICE_TYPE;

typedef struct _STI_DEV_CAPS {
  DWORD dwGeneric;
} STI_DEV_CAPS, *PSTI_DEV_CAPS;

// One record of GetDeviceList. The list is one LocalAlloc block (the
// records, then their texts), freed by the caller with LocalFree.
typedef struct _STI_DEVICE_INFORMATIONW {
  DWORD dwSize;
  STI_DEVICE_TYPE DeviceType;
  WCHAR szDeviceInternalName[STI_MAX_INTERNAL_NAME_LENGTH];
  STI_DEV_CAPS DeviceCapabilities;
  DWORD dwHardwareConfiguration;
  LPWSTR pszVendorDescription;
  LPWSTR pszDeviceDescription;
  LPWSTR pszPortName;
  LPWSTR pszPropProvider;
  LPWSTR pszLocalName;
} STI_DEVICE_INFORMATIONW, *PSTI_DEVICE_INFORMATIONW;
static_assert(sizeof(STI_DEVICE_INFORMATIONW) == 292 &&
              offsetof(STI_DEVICE_INFORMATIONW, szDeviceInternalName) == 8 &&
              offsetof(STI_DEVICE_INFORMATIONW, pszVendorDescription) == 272 &&
              offsetof(STI_DEVICE_INFORMATIONW, pszDeviceDescription) == 276);

typedef struct _GUID GUID;
struct IUnknown;
typedef struct IStillImageW IStillImageW;
typedef struct IStiDevice IStiDevice;

// Slots after Release: the service's, in their order. Record types the
// module never passes are untyped.
typedef struct IStillImageWVtbl {
  HRESULT(WINAPI* QueryInterface)(IStillImageW* This, const GUID* riid, void** ppvObject);
  ULONG(WINAPI* AddRef)(IStillImageW* This);
  ULONG(WINAPI* Release)(IStillImageW* This);
  HRESULT(WINAPI* Initialize)(IStillImageW* This, HINSTANCE hinst, DWORD dwVersion);
  HRESULT(WINAPI* GetDeviceList)(IStillImageW* This, DWORD dwType, DWORD dwFlags, DWORD* pdwItemsReturned,
                                 LPVOID* ppBuffer);
  HRESULT(WINAPI* GetDeviceInfo)(IStillImageW* This, LPWSTR pwszDeviceName, LPVOID* ppBuffer);
  HRESULT(WINAPI* CreateDevice)(IStillImageW* This, LPWSTR pwszDeviceName, DWORD dwMode, IStiDevice** pDevice,
                                IUnknown* punkOuter);
  HRESULT(WINAPI* GetDeviceValue)(IStillImageW* This, LPWSTR pwszDeviceName, LPWSTR pValueName, LPDWORD pType,
                                  LPBYTE pData, LPDWORD cbData);
  HRESULT(WINAPI* SetDeviceValue)(IStillImageW* This, LPWSTR pwszDeviceName, LPWSTR pValueName, DWORD Type,
                                  LPBYTE pData, DWORD cbData);
  // The device name gets STI_MAX_INTERNAL_NAME_LENGTH characters of room,
  // the event name (empty here) at least one.
  HRESULT(WINAPI* GetSTILaunchInformation)(IStillImageW* This, LPWSTR pwszDeviceName, DWORD* pdwEventCode,
                                           LPWSTR pwszEventName);
  HRESULT(WINAPI* RegisterLaunchApplication)(IStillImageW* This, LPWSTR pwszAppName, LPWSTR pwszCommandLine);
  HRESULT(WINAPI* UnregisterLaunchApplication)(IStillImageW* This, LPWSTR pwszAppName);
  HRESULT(WINAPI* EnableHwNotifications)(IStillImageW* This, LPCWSTR pwszDeviceName, BOOL bNewState);
  HRESULT(WINAPI* GetHwNotificationState)(IStillImageW* This, LPCWSTR pwszDeviceName, BOOL* pbCurrentState);
  HRESULT(WINAPI* RefreshDeviceBus)(IStillImageW* This, LPCWSTR pwszDeviceName);
  HRESULT(WINAPI* LaunchApplicationForDevice)(IStillImageW* This, LPWSTR pwszDeviceName, LPWSTR pwszAppName,
                                              void* pStiNotify);
  HRESULT(WINAPI* SetupDeviceParameters)(IStillImageW* This, PSTI_DEVICE_INFORMATIONW pDevInfo);
  HRESULT(WINAPI* WriteToErrorLog)(IStillImageW* This, DWORD dwMessageType, LPCWSTR pszMessage);
} IStillImageWVtbl;

struct IStillImageW {
  const IStillImageWVtbl* lpVtbl;
};

typedef struct IStiDeviceVtbl {
  HRESULT(WINAPI* QueryInterface)(IStiDevice* This, const GUID* riid, void** ppvObject);
  ULONG(WINAPI* AddRef)(IStiDevice* This);
  ULONG(WINAPI* Release)(IStiDevice* This);
  HRESULT(WINAPI* Initialize)(IStiDevice* This, HINSTANCE hinst, LPCWSTR pwszDeviceName, DWORD dwVersion,
                              DWORD dwMode);
  HRESULT(WINAPI* GetCapabilities)(IStiDevice* This, PSTI_DEV_CAPS pDevCaps);
  HRESULT(WINAPI* GetStatus)(IStiDevice* This, void* pDevStatus);
  HRESULT(WINAPI* DeviceReset)(IStiDevice* This);
  HRESULT(WINAPI* Diagnostic)(IStiDevice* This, void* pBuffer);
  HRESULT(WINAPI* Escape)(IStiDevice* This, DWORD EscapeFunction, LPVOID lpInData, DWORD cbInDataSize,
                          LPVOID pOutData, DWORD dwOutDataSize, LPDWORD pdwActualData);
  HRESULT(WINAPI* GetLastError)(IStiDevice* This, LPDWORD pdwLastDeviceError);
  HRESULT(WINAPI* LockDevice)(IStiDevice* This, DWORD dwTimeOut);
  HRESULT(WINAPI* UnLockDevice)(IStiDevice* This);
  HRESULT(WINAPI* RawReadData)(IStiDevice* This, LPVOID lpBuffer, LPDWORD lpdwNumberOfBytes, void* lpOverlapped);
  HRESULT(WINAPI* RawWriteData)(IStiDevice* This, LPVOID lpBuffer, DWORD nNumberOfBytes, void* lpOverlapped);
  HRESULT(WINAPI* RawReadCommand)(IStiDevice* This, LPVOID lpBuffer, LPDWORD lpdwNumberOfBytes, void* lpOverlapped);
  HRESULT(WINAPI* RawWriteCommand)(IStiDevice* This, LPVOID lpBuffer, DWORD nNumberOfBytes, void* lpOverlapped);
  HRESULT(WINAPI* Subscribe)(IStiDevice* This, void* lpSubscribe);
  HRESULT(WINAPI* GetLastNotificationData)(IStiDevice* This, void* lpNotify);
  HRESULT(WINAPI* UnSubscribe)(IStiDevice* This);
  HRESULT(WINAPI* GetLastErrorInfo)(IStiDevice* This, void* pLastErrorInfo);
} IStiDeviceVtbl;

struct IStiDevice {
  const IStiDeviceVtbl* lpVtbl;
};

// The service object; punkOuter must be null (no aggregation).
ZEFWIN_API HRESULT WINAPI StiCreateInstanceW(HINSTANCE hinst, DWORD dwVer, IStillImageW** ppSti, IUnknown* punkOuter);

namespace zefwin {

// The scanner's escape requests, as its Still Image driver understands them.
//
// kStiEscapeScsi runs one SCSI command of at most 10 CDB bytes, in one of
// two forms. Either the input is an StiScsiRequest (32 bytes) and there is
// no output: the data moves through its data address and the status lands
// at its status address. Or the input is an StiFlatScsiHeader, followed by
// the data for directions other than "in": the output then begins with the
// status area, followed by the data read (direction "in": room for
// dataLength + 68 bytes) or by the u32 count of bytes sent (72 bytes), and
// *pdwActualData says how much of it was written. A request that breaks
// these rules (CDB length 0 or above 10, a direction above 2, a missing
// buffer or too little room) fails with STIERR_INVALID_PARAM. A request
// that is refused before it runs (also for want of the lock) writes nothing
// in the second form; in the first, its status area reads SS_INVALID_CMD.
//
// The status: SS_COMP when the command ran to its end with good status;
// SS_ERR when the target reported a failure (its sense bytes follow) or a
// good command moved fewer bytes in than asked (the flat form's count says
// how many) or the connection to it broke; SS_NO_DEVICE when nothing
// answers at its address. Both link failures also fail the call with
// STIERR_DEVICE_NOTREADY.
//
// kStiEscapeFeature answers the device's feature value (StillImageIdentity)
// in the 4-byte output, or, without an output buffer, in the 4-byte input.
inline constexpr DWORD kStiEscapeScsi = 1;
inline constexpr DWORD kStiEscapeFeature = 2;
inline constexpr uint32_t kStiMaxCdb = 10;
inline constexpr uint32_t kStiSenseRoom = 64;

enum StiDirection : uint32_t { kStiNoData = 0, kStiDataIn = 1, kStiDataOut = 2 };

struct StiScsiStatus {
  uint32_t status;
  uint8_t sense[kStiSenseRoom];
};

struct StiScsiRequest {
  uint32_t direction;
  uint8_t cdb[kStiMaxCdb];
  uint16_t cdbLength;
  uint32_t dataLength;
  uint32_t data;    // address of the data buffer
  uint32_t status;  // address of an StiScsiStatus
  uint32_t parameter;
};

struct StiFlatScsiHeader {
  uint32_t direction;
  uint8_t cdb[kStiMaxCdb];
  uint16_t cdbLength;
  uint32_t parameter;
  uint32_t dataLength;
};

static_assert(sizeof(StiScsiStatus) == 68);
static_assert(sizeof(StiScsiRequest) == 32 && offsetof(StiScsiRequest, cdbLength) == 14 &&
              offsetof(StiScsiRequest, dataLength) == 16 && offsetof(StiScsiRequest, status) == 24);
static_assert(sizeof(StiFlatScsiHeader) == 24 && offsetof(StiFlatScsiHeader, parameter) == 16 &&
              offsetof(StiFlatScsiHeader, dataLength) == 20);

// The device that GetSTILaunchInformation names, as if the program had been
// started by an event of that device; nothing: not started by an event.
ZEFWIN_EXPORT void SetStillImageLaunch(std::optional<std::u16string> internalName);

}  // namespace zefwin
