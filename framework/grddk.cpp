// The host entry point ZefMain, which creates an instance at the host's open
// message, hands every message to the driver's dispatcher and destroys the
// instance at the close message.
// Every call runs on the calling host thread.
#include <cstring>
#include <new>

#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "include/sdk.h"
#include "kit/lk1.h"
#include "win32/memory.h"

namespace {

constexpr UINT kInstanceBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE;
constexpr uint16_t kInstanceBlockSize = sizeof(SDKInstanceBlock);

void FreeInstanceBlock(HGLOBAL memory) {
  GlobalUnlock(memory);
  GlobalFree(memory);
}

// ZEF_DRV_NDRIVER. A block or driver that cannot be made fails the open
// with the plain code -4500; nothing of the failed instance is kept.
long OpenInstance(long code, long p1, void* p2) {
  SDKChainRecord* host = static_cast<SDKChainRecord*>(p2);
  if (!host) return SDK_ERR_NOT_SUPPORTED;  // the host could not learn the instance
  LkAttach();
  const HGLOBAL memory = GlobalAlloc(kInstanceBlockFlags, kInstanceBlockSize);
  SDKInstanceBlock* block = memory ? static_cast<SDKInstanceBlock*>(GlobalLock(memory)) : nullptr;
  if (!block) {
    if (memory) GlobalFree(memory);
    LkDetach();
    return SDK_ERR_OUT_OF_MEMORY;
  }
  memset(block, 0, sizeof *block);
  block->size = kInstanceBlockSize;
  block->own.route = host->route;
  block->own.hostWord1 = host->hostWord1;
  block->own.hostWord2 = host->hostWord2;
  block->own.context = block;
  SDKDriverBaseC* driver = nullptr;
  try {
    driver = CreateDriver().release();
  } catch (...) {
    // bad_alloc or an error of a member's construction: no driver.
  }
  if (!driver) {
    FreeInstanceBlock(memory);
    LkDetach();
    return SDK_ERR_OUT_OF_MEMORY;
  }
  host->context = block;
  block->driver = driver;
  block->memory = memory;
  driver->SetInstanceBlock(block);
  return driver->Dispatch(block, code, p1, p2);
}

// ZEF_DRV_EDRIVER: answers 0 whatever the driver's end handling reported.
long CloseInstance(SDKInstanceBlock* block, long code, long p1, void* p2) {
  if (!block) return 0;
  if (block->driver) block->driver->Dispatch(block, code, p1, p2);
  delete block->driver;
  block->driver = nullptr;
  FreeInstanceBlock(block->memory);
  LkDetach();
  return 0;
}

// Every message but the open and the close. A device lock that the message
// left held (the driver start takes one) is released before the host gets
// the answer; a failing release does not change the message's result.
long DispatchAndRelease(SDKDriverBaseC& driver, SDKInstanceBlock* block, long code, long p1, void* p2) {
  const long result = driver.Dispatch(block, code, p1, p2);
  if (driver.IsLockReleasePending()) {
    try {
      driver.ReleasePendingLock();
    } catch (...) {
    }
  }
  return result;
}

}  // namespace

extern "C" ZEFWIN_EXPORT long ZefMain(SDKInstanceBlock* block, long code, long p1, void* p2) {
  try {
    switch (code & 0xFFFF) {
      case ZEF_DRV_NDRIVER:
        return OpenInstance(code, p1, p2);
      case ZEF_DRV_EDRIVER:
        return CloseInstance(block, code, p1, p2);
      default:
        if (!block || !block->driver) return 0;
        return DispatchAndRelease(*block->driver, block, code, p1, p2);
    }
  } catch (...) {
    return SDKCaughtCode();
  }
}

const char* SDKGetVersionText() { return "Lumakit Version 2.0.11102.15001"; }
