// The host interface of the driver module: the host message codes, the
// chain record through which modules reach each other, the instance block
// that names one open driver, and the error codes with the one exception
// type that carries them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/types.h"

class SDKDriverBaseC;

// ---------------------------------------------------------------------------
// Failures
//
// Every failure of the kit's own code is a negative 32-bit error code thrown
// as SDKErrorC. The dispatcher is the one place that turns it into the status
// the host receives; a thrown status that already carries a module id (high
// half not 0xFFFF) passes unchanged.
struct SDKErrorC {
  long code;
};

[[noreturn]] inline void SDKThrow(long code) { throw SDKErrorC{code}; }

// The error code of the exception being handled; call it only inside a
// catch block. A failed allocation is -4500; an exception that is no error
// code of the system is a request the module could not carry out (-4433).
long SDKCaughtCode();

// A plain code (-1 to -65536) has 0xFFFF in its high half; an error status
// carries its 16-bit code there and a module id in the low half.
inline bool SDKIsPlainCode(long code) { return (static_cast<uint32_t>(code) >> 16) == 0xFFFF; }
inline int16_t SDKStatusCode(long status) { return static_cast<int16_t>(static_cast<uint32_t>(status) >> 16); }

constexpr long SDK_ERR_PAPER_OUT = -4401;        // the feeder is out of paper: the end of a batch
constexpr long SDK_ERR_NO_EXTENDED_TEXT = -4403;  // a driver has no longer text for the error
constexpr long SDK_ERR_QUEUE_TIMEOUT = -4410;    // a budget or transfer wait failed
constexpr long SDK_ERR_OUT_OF_ORDER = -4433;    // unsupported or out of order; also any foreign exception
constexpr long SDK_ERR_DEVICE_BUSY = -4437;     // the target is busy, or the device cannot be opened
constexpr long SDK_ERR_SIDE_ENDED = -4464;      // a side ended early: the end of a side, no error
constexpr long SDK_ERR_OUT_OF_MEMORY = -4500;   // an allocation failed
constexpr long SDK_ERR_NOT_SUPPORTED = -4501;   // operation, index or count not supported
constexpr long SDK_ERR_NO_SUCH_TAG = -4502;     // no tag carries the number or name
constexpr long SDK_ERR_FILE_OPEN = -4515;       // a file cannot be opened or read, or a helper program failed
constexpr long SDK_ERR_CANCELLED = -4526;        // cancelled, also a wait ended by a stop
constexpr long SDK_ERR_NO_SCANNER = -4536;       // no configured scanner could be opened
constexpr long SDK_ERR_REQUEST_PENDING = -4556;  // the request never completed
constexpr long SDK_ERR_REQUEST_ABORTED = -4557;
constexpr long SDK_ERR_INVALID_COMMAND = -4558;
constexpr long SDK_ERR_INVALID_ADAPTER = -4559;
constexpr long SDK_ERR_NO_DEVICE = -4560;
constexpr long SDK_ERR_COMMAND_FAILED = -4561;  // any other failure of the adapter or the target
constexpr long SDK_ERR_RESERVATION_CONFLICT = -4579;
constexpr long SDK_ERR_HOST_REFUSED = -4587;    // the host's state word refuses the message
constexpr long SDK_ERR_LOCK_COUNT = -4629;      // a device lock released that was not held
constexpr long SDK_ERR_DEVICE_LOCKED = -4630;  // the scanner's own lock was not granted in time
constexpr long SDK_ERR_BAD_HELLO = -4640;       // a sharing server greeted other than expected
constexpr long SDK_ERR_BAD_NETWORK_NAME = -4646;  // a network scanner name that is malformed
constexpr long SDK_ERR_SHARE_REFUSED = -4648;     // no network share could be published under the name

// ---------------------------------------------------------------------------
// Host messages: the low 16 bits of the code word. Codes that the interface
// leaves without a name carry an SDK_MSG_ name of our own.
constexpr uint16_t ZEF_DRV_LOADED = 0x103;
constexpr uint16_t ZEF_DRV_PERMS = 0x104;
constexpr uint16_t ZEF_DRV_SETNEXT = 0x110;
constexpr uint16_t SDK_MSG_GET_NEXT = 0x112;  // copies the current level's record out
constexpr uint16_t ZEF_DRV_SET_DIALOG = 0x120;
constexpr uint16_t ZEF_DRV_CONFIGURE = 0x122;
constexpr uint16_t ZEF_DRV_SET_MORE = 0x123;
constexpr uint16_t SDK_MSG_SET_CALLBACK = 0x126;  // installs the host callback
constexpr uint16_t ZEF_DRV_SWAP_WINDOWS = 0x130;
constexpr uint16_t ZEF_DRV_SET_ERROR = 0x200;
constexpr uint16_t ZEF_DRV_SET_HERROR = 0x210;
constexpr uint16_t ZEF_DRV_GET_STRING = 0x220;
constexpr uint16_t SDK_MSG_GET_INSTANCE = 0x221;  // the module instance handle, answered by the kit's default handling
constexpr uint16_t ZEF_DRV_GET_EXTENDED_ERROR_LENGTH = 0x225;
constexpr uint16_t ZEF_DRV_GET_EXTENDED_ERROR = 0x226;
constexpr uint16_t ZEF_DRV_EXTRADRIVER = 0x499;
constexpr uint16_t ZEF_DRV_EXTRASTACK = 0x500;
constexpr uint16_t ZEF_DRV_EXTRAPAGE = 0x501;
constexpr uint16_t ZEF_DRV_EXTRAZONE = 0x502;

constexpr uint16_t ZEF_TAG_GET_LONG = 0x310;
constexpr uint16_t ZEF_TAG_GET_RATIONAL = 0x311;
constexpr uint16_t ZEF_TAG_GET_ASCII = 0x312;
constexpr uint16_t ZEF_TAG_GET_LENGTH = 0x314;
constexpr uint16_t SDK_MSG_GET_EXTRA_INFO = 0x315;  // the tag's extra information word
constexpr uint16_t ZEF_TAG_SET_ASCII = 0x320;
constexpr uint16_t ZEF_TAG_SET_LONG = 0x321;
constexpr uint16_t ZEF_TAG_SET_RATIONAL = 0x322;
constexpr uint16_t ZEF_TAG_SET_LENGTH = 0x323;
constexpr uint16_t ZEF_TAG_GET_LONG_DEF = 0x330;
constexpr uint16_t ZEF_TAG_GET_RATIONAL_DEF = 0x331;
constexpr uint16_t ZEF_TAG_GET_ASCII_DEF = 0x332;
constexpr uint16_t ZEF_TAG_GET_LENGTH_DEF = 0x333;
constexpr uint16_t ZEF_TAG_SET_DEFAULT = 0x340;
constexpr uint16_t ZEF_TAG_GET_FLAGS = 0x341;
constexpr uint16_t ZEF_TAG_GET_TYPE = 0x342;
constexpr uint16_t ZEF_TAG_SAVE_VALUE = 0x343;
constexpr uint16_t ZEF_TAG_FLUSH_VALUE = 0x344;
constexpr uint16_t ZEF_TAG_RESTORE_VALUE = 0x345;
// Settings saved to and restored from a settings file: p1 the section, p2
// the file (null for the defaults); or through the host's callback (p1)
// with its user data (p2).
constexpr uint16_t ZEF_TAG_SAVE_FILE = 0x346;
constexpr uint16_t ZEF_TAG_RESTORE_FILE = 0x347;
constexpr uint16_t ZEF_TAG_SAVE_FILEEX = 0x348;
constexpr uint16_t ZEF_TAG_RESTORE_FILEEX = 0x349;
constexpr uint16_t SDK_MSG_GET_DEPENDENT_COUNT = 0x362;  // how many image tags depend on the tag
constexpr uint16_t SDK_MSG_GET_DEPENDENT_TAG = 0x363;    // the hi-th of them, from 1

constexpr uint16_t ZEF_CHOICE_GET_COUNT = 0x410;
constexpr uint16_t ZEF_CHOICE_GET_LONG = 0x411;
constexpr uint16_t ZEF_CHOICE_GET_RATIONAL = 0x412;
constexpr uint16_t ZEF_CHOICE_GET_ASCII = 0x413;
constexpr uint16_t ZEF_CHOICE_GET_ASCII_LEN = 0x414;
constexpr uint16_t ZEF_CHOICE_GET_FLAGS = 0x415;
constexpr uint16_t ZEF_CHOICE_MODIFY_LONG = 0x424;
constexpr uint16_t ZEF_CHOICE_MODIFY_RATIONAL = 0x425;
constexpr uint16_t ZEF_CHOICE_MODIFY_ASCII = 0x426;

// The value-list operations of the modify messages (the high half of p1).
constexpr uint16_t SDK_LIST_ADD_EXCLUDED = 1;
constexpr uint16_t SDK_LIST_REMOVE_EXCLUDED = 2;
constexpr uint16_t SDK_LIST_CLEAR_EXCLUDED = 3;
constexpr uint16_t SDK_LIST_ADD_ALLOWED = 4;
constexpr uint16_t SDK_LIST_REMOVE_ALLOWED = 5;
constexpr uint16_t SDK_LIST_CLEAR_ALLOWED = 6;

constexpr uint16_t ZEF_DRV_NDRIVER = 0x510;
constexpr uint16_t ZEF_DRV_NSTACK = 0x511;
constexpr uint16_t ZEF_DRV_NPAGE = 0x512;
constexpr uint16_t ZEF_DRV_NZONE = 0x513;
constexpr uint16_t ZEF_DRV_SDRIVER = 0x520;
constexpr uint16_t ZEF_DRV_SSTACK = 0x521;
constexpr uint16_t ZEF_DRV_SPAGE = 0x522;
constexpr uint16_t ZEF_DRV_SZONE = 0x523;
constexpr uint16_t ZEF_DRV_EDRIVER = 0x530;
constexpr uint16_t ZEF_DRV_ESTACK = 0x531;
constexpr uint16_t ZEF_DRV_EPAGE = 0x532;
constexpr uint16_t ZEF_DRV_EZONE = 0x533;
constexpr uint16_t ZEF_DRV_NDATA = 0x600;
constexpr uint16_t ZEF_DRV_SDATA = 0x601;
constexpr uint16_t ZEF_DRV_DATA = 0x602;
constexpr uint16_t ZEF_DRV_FORWARD = 0x603;
constexpr uint16_t ZEF_DRV_STACK = 0x604;
constexpr uint16_t ZEF_DRV_SCANAHEADCLEAR = 0x606;

// Sharing: a serving program hands a client's conversation to an instance
// (OPEN) and has it answer the client's requests (RESPOND); OPENDIALOG
// opens the network scanner manager.
constexpr uint16_t ZEF_DRV_NETWORK_RESPOND = 0x668;
constexpr uint16_t ZEF_DRV_NETWORK_OPEN = 0x669;
constexpr uint16_t ZEF_DRV_NETWORK_OPENDIALOG = 0x66B;
constexpr uint16_t SDK_MSG_SHARE_SCANNER = 0x66C;           // shares the local scanner; p2 = flags
constexpr uint16_t SDK_MSG_UNSHARE_SCANNER = 0x66D;         // stops sharing; p1 = share name
constexpr uint16_t SDK_MSG_ADD_NETWORK_SCANNER = 0x66E;     // stores a network scanner entry; p2 = flags
constexpr uint16_t SDK_MSG_REMOVE_NETWORK_SCANNER = 0x66F;  // empties the selected entry

// Bits 12 to 15 of a code word are cleared when a message is passed on, so
// that a code with any of them set reaches the next module as the plain code.
constexpr uint32_t ZEF_PASS_ON_MASK = ~0xF000u;

// Tag numbers of this module's own settings: set messages for them are never
// passed on.
constexpr uint16_t ZEF_OWN_TAG_FIRST = 0x700;
constexpr uint16_t ZEF_OWN_TAG_LAST = 0x76A;

// ---------------------------------------------------------------------------
// Chain record: how one module reaches the next. Sending a message through a
// record calls route (context, code, p1, p2); a record without a context or
// without a route sends nothing.
typedef long (*SDKRouteFunc)(void* context, long code, long p1, void* p2);

struct SDKChainRecord {
  SDKRouteFunc route;
  long hostWord1;  // carried unchanged
  void* context;
  long hostWord2;  // carried unchanged
};
static_assert(sizeof(SDKChainRecord) == 16, "chain records cross the host boundary");

// Host callback installed by message 0x126: event 1 when installed, 2 when dropped.
typedef long (*SDKHostCallback)(long event, long zero, void* context);
constexpr long SDK_CALLBACK_INSTALLED = 1;
constexpr long SDK_CALLBACK_DROPPED = 2;

// ---------------------------------------------------------------------------
// Instance block: 540 bytes of shared global memory, kept locked from open to
// close; its address names the instance in every call of ZefMain. The words
// at 44 and 112 belong to the host side: the module reads them, never writes.
struct SDKInstanceBlock {
  SDKChainRecord own;         // the module's own record: the host's route, this block as context
  uint16_t size;              // 540
  uint8_t reserved18[26];
  uint16_t stackModuleId;     // module id that ZEF_DRV_STACK errors carry
  uint8_t reserved46[66];
  int32_t hostState;          // 2 refuses most messages; 0 clears scan-ahead before the start
  uint8_t reserved116[416];
  SDKDriverBaseC* driver;     // null when none exists
  HGLOBAL memory;             // the handle that GlobalAlloc returned
};
static_assert(sizeof(SDKInstanceBlock) == 540, "the instance block crosses the host boundary");
static_assert(offsetof(SDKInstanceBlock, size) == 16);
static_assert(offsetof(SDKInstanceBlock, stackModuleId) == 44);
static_assert(offsetof(SDKInstanceBlock, hostState) == 112);
static_assert(offsetof(SDKInstanceBlock, driver) == 532);
static_assert(offsetof(SDKInstanceBlock, memory) == 536);

constexpr int32_t SDK_HOST_STATE_CLEAR_AHEAD = 0;
constexpr int32_t SDK_HOST_STATE_REFUSING = 2;

// The host entry point, exported under this plain name.
extern "C" ZEFWIN_EXPORT long ZefMain(SDKInstanceBlock* block, long code, long p1, void* p2);

// The kit's version text.
const char* SDKGetVersionText();

// The most an error text for the host (ZEF_DRV_GET_STRING) fills of the
// host's buffer, terminator included.
constexpr size_t SDK_ERROR_STRING_SIZE = 256;

// The size of a host buffer for extended errors (ZEF_DRV_GET_EXTENDED_ERROR).
constexpr long SDK_EXTENDED_ERROR_SIZE = 8192;

// Room for the longest error text SDKFormatErrorText writes.
constexpr size_t SDK_ERROR_TEXT_SIZE = 400;

// The text of a negative code or status into `out` ("%s [%s] (%d)" with the
// name of a foreign module, or "%s (%d)"); answers the 16-bit code, 0 for a
// code >= 0. While another text is being built nothing is written.
short SDKFormatErrorText(SDKDriverBaseC* driver, long code, char* out, bool plain);
// Shows the text of a negative code in a box captioned "Scanner Error",
// owned by the driver's dialog window; answers the 16-bit code.
short SDKErrorMessageBox(SDKDriverBaseC* driver, long code);
