// The host entry point ZefMain, which creates an instance at the host's open
// message, hands every message to the driver's dispatcher and destroys the
// instance at the close message; and the kit's error box and error texts.
// Every call runs on the calling host thread.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "include/sdk.h"
#include "kit/lk1.h"
#include "win32/memory.h"
#include "winui/msgbox.h"

namespace {

constexpr UINT kInstanceBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE;
constexpr uint16_t kInstanceBlockSize = sizeof(SDKInstanceBlock);

constexpr long kErrorTextSize = 132;
constexpr long kModuleNameSize = 256;
constexpr size_t kFormattedErrorSize = SDK_ERROR_TEXT_SIZE;
constexpr uint32_t kModuleNameRequest = 0xFF800000;
constexpr UINT kErrorBoxStyle = MB_ICONINFORMATION | MB_OK;

// Set while an error text is being built: a second request meanwhile, from
// this or another thread, gets its code without a text.
std::atomic<bool> buildingErrorText{false};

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

short SDKFormatErrorText(SDKDriverBaseC* driver, long code, char* out, bool plain) {
  if (code >= 0) return 0;
  // Without a driver a status names no module of ours: keep its code.
  if (!driver && !SDKIsPlainCode(code)) code = SDKStatusCode(code);
  short code16;
  if (SDKIsPlainCode(code)) {
    driver = nullptr;
    code16 = static_cast<short>(code & 0xFFFF);
  } else {
    code16 = SDKStatusCode(code);
  }
  if (buildingErrorText.exchange(true)) return code16;

  char text[kErrorTextSize] = "";
  if (driver) {
    SDKInstanceBlock* block = driver->GetInstanceBlock();
    LkMessageText(0, block, code, text, kErrorTextSize);
    char module[kModuleNameSize] = "";
    const long request = static_cast<long>(kModuleNameRequest | (static_cast<uint32_t>(code) & 0xFFFF));
    // The kit answers 0 for an id it cannot name: then there is no name to
    // show, not an empty one.
    if (LkMessageText(0, block, request, module, kModuleNameSize) > 0 && !plain) {
      snprintf(out, kFormattedErrorSize, "%s [%s] (%d)", text, module, code16);
      buildingErrorText = false;
      return code16;
    }
  } else {
    LkMessageText(0, nullptr, code, text, kErrorTextSize);
  }
  snprintf(out, kFormattedErrorSize, "%s (%d)", text, code16);
  buildingErrorText = false;
  return code16;
}

short SDKErrorMessageBox(SDKDriverBaseC* driver, long code) {
  if (code >= 0) return 0;
  const SDKResourceGuardC resources(driver);
  char text[kFormattedErrorSize] = "";
  const short code16 = SDKFormatErrorText(driver, code, text, false);
  const std::string caption = SDKTranslate("Scanner Error");
  MessageBoxA(driver ? driver->GetDialogWindow() : nullptr, text, caption.c_str(), kErrorBoxStyle);
  return code16;
}

const char* SDKGetVersionText() { return "Lumakit Version 2.0.11102.15001"; }
