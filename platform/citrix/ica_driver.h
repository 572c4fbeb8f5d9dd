// What passes between the ICA client engine and a client-side virtual
// driver module: the module's entry table, the records of its entries, the
// WinStation driver's calls and output functions. The engine stand-in is
// zefwin::IcaConnection (ica_connection.h).
//
// The engine loads the module, calls its exported `Load` for the entry
// table, opens the driver, then calls its poll entry and its data-arrival
// procedure, always on the engine's own thread.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Answers of the entries and of the engine ----
constexpr int ICA_OK = 0;
constexpr int ICA_NOTHING_TO_SEND = 21;    // poll: no data waiting
constexpr int ICA_TRY_AGAIN_LATER = 30;    // poll: no output buffer now
constexpr int ICA_OUT_OF_MEMORY = 1001;
constexpr int ICA_BUFFER_TOO_SMALL = 1004;
constexpr int ICA_MISSING_POINTER = 1011;
constexpr int ICA_NO_SUCH_CHANNEL = 1012;  // the engine knows no channel by that name, or has no room for one
constexpr int ICA_NO_SUCH_LIBRARY = 1013;  // the engine has no procedure table by that name
constexpr int ICA_BAD_REQUEST = 1014;      // an unknown WinStation call or class

// ---- The virtual driver ----
struct IcaVirtualDriver {
  uint32_t channelMask;  // the channels the driver serves, 1 << channel
  void* engine;          // the engine's link; the driver keeps it
  int32_t lastError;     // the driver's last error, 0 for none
};

// DriverOpen's record: the engine's link and calls in, the channel mask out.
struct IcaOpenRecord;
typedef int (*IcaCallWdProc)(void* engine, uint16_t function, void* parameters);
// The procedure table of one of the engine's libraries by name.
typedef int (*IcaLibraryProc)(void* engine, const char* name, const void** procedures);
struct IcaOpenRecord {
  void* engine;
  IcaCallWdProc callWd;
  IcaLibraryProc libraryProcedures;
  uint32_t channelMask;  // out
};

// DriverInfo's record: the buffer to fill and its byte count (in: room,
// out: needed or filled).
struct IcaInfoRecord {
  void* buffer;
  uint16_t byteCount;
};

// DriverQueryInformation's and DriverSetInformation's record.
struct IcaQueryRecord {
  uint16_t infoClass;
  void* buffer;
  uint16_t length;
  uint16_t returned;  // out
};
constexpr uint16_t ICA_VD_LAST_ERROR = 0;

// The last error answer: its code and text.
struct IcaLastError {
  int32_t code;
  char message[288];
};
static_assert(sizeof(IcaLastError) == 292, "the engine reads a 292-byte last error");

// What DriverInfo fills: 50 bytes, the session side reads the maximum write
// size at byte 48.
#pragma pack(push, 1)
struct IcaDriverInfo {
  uint16_t byteCount;
  uint8_t moduleClass;
  uint8_t versionLow;
  uint8_t versionHigh;
  uint8_t reserved5;
  char hostModuleName[14];
  uint32_t channelMask;
  uint8_t flow[24];
  uint16_t maximumWriteSize;
};
#pragma pack(pop)
static_assert(sizeof(IcaDriverInfo) == 50 && offsetof(IcaDriverInfo, maximumWriteSize) == 48,
              "the session side reads the client's record by offset");
constexpr uint8_t ICA_MODULE_CLASS_VIRTUAL_DRIVER = 3;

// ---- WinStation driver calls (IcaOpenRecord::callWd) ----
constexpr uint16_t ICA_WD_QUERY_INFORMATION = 6;
constexpr uint16_t ICA_WD_SET_INFORMATION = 7;
struct IcaWdRecord {
  uint16_t infoClass;
  void* buffer;
  uint16_t length;
};
// Query class: open the channel of a name, answer its number.
constexpr uint16_t ICA_WD_OPEN_CHANNEL = 33;
struct IcaOpenChannel {
  char name[8];  // NUL-terminated, at most 7 letters
  uint16_t channel;  // out
};
// Set class: the channel's write hook. The driver gives its procedure for
// data that arrives; the engine answers its output functions and the
// largest write it takes, header included.
constexpr uint16_t ICA_WD_WRITE_HOOK = 10;
typedef void (*IcaArrivalProc)(void* driver, uint16_t channel, const uint8_t* bytes, uint16_t length);
typedef int (*IcaReserveProc)(void* wd, uint16_t size);
typedef int (*IcaAppendProc)(void* wd, const uint8_t* bytes, uint16_t length);
typedef int (*IcaWriteProc)(void* wd);
typedef int (*IcaAppendHeaderProc)(void* wd, uint16_t channel, uint16_t length);
struct IcaWriteHook {
  uint16_t channel;
  void* driver;
  IcaArrivalProc arrival;
  // out
  void* wd;
  IcaReserveProc reserve;
  IcaAppendProc append;
  IcaWriteProc write;
  IcaAppendHeaderProc appendHeader;
  uint16_t maximumWriteSize;
};
// What the virtual driver header of each output takes of the write.
constexpr uint16_t ICA_VD_HEADER_SIZE = 4;

// ---- The entry table ----
// `Load` and the first entry fill the link; unload clears it.
struct IcaDriverEntries;
struct IcaDriverLink {
  uint32_t entryCount;
  const IcaDriverEntries* entries;
  void* driverData;
};
typedef int (*IcaLinkProc)(IcaDriverLink* link);
typedef int (*IcaDriverProc)(IcaVirtualDriver* driver, void* record, uint16_t* size);
struct IcaDriverEntries {
  IcaLinkProc load;
  IcaLinkProc unload;
  IcaDriverProc open;         // IcaOpenRecord
  IcaDriverProc close;        // no record
  IcaDriverProc info;         // IcaInfoRecord
  IcaDriverProc poll;         // no record
  IcaDriverProc query;        // IcaQueryRecord
  IcaDriverProc set;          // IcaQueryRecord
};
constexpr uint32_t ICA_DRIVER_ENTRY_COUNT = 8;
// The name under which a virtual driver module exports its loader.
constexpr const char* ICA_DRIVER_LOAD_EXPORT = "Load";
