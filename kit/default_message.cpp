// The default handling of a host message: what the end of a module chain
// answers for a message that no module before it kept.
//
// The messages it is handed, by sender:
// - the dispatcher: 0x604 ZEF_DRV_STACK before it checks for a next page, and
//   0x606 ZEF_DRV_SCANAHEADCLEAR before it clears the scan-ahead (also ahead
//   of a driver start); it uses neither answer. Nothing is scanned ahead and
//   no page is held here, so both are answered 0.
// - the image-pipe bridge, after it has queued the message: 0x520
//   ZEF_DRV_SDRIVER (the connection), 0x320 to 0x322 ZEF_TAG_SET_ASCII, _LONG
//   and _RATIONAL, 0x513 ZEF_DRV_NZONE, 0x534 ZEF_DRV_NEXTPAGE, 0x602
//   ZEF_DRV_DATA, 0x631 bar-code data ready, 0x673 and 0x674 endorser data
//   start and ready, and every message it does not know. Its answer goes back
//   up the kit's image chain, where 0 lets the chain go on.
// Like any module without a next module, every message is answered 0, with
// one exception: 0x221 asks for the module instance, which only the module
// itself knows (it answers 0x221 before it calls here). Neither the instance
// block nor p2 is read or written.
#include <cstdint>

#include "lk1.h"

namespace {
constexpr uint16_t kModuleInstance = 0x221;
constexpr long kNotSupported = -4501;
}  // namespace

LK1_API long LkDefaultMessage(void* /*block*/, long code, long /*p1*/, void* /*p2*/) {
  // Only the low 16 bits are the message.
  return static_cast<uint16_t>(code & 0xFFFF) == kModuleInstance ? kNotSupported : 0;
}
