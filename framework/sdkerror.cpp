// Error texts for the host: the text of a status from this module's string
// table, from the kit runtime's message table, or from the module that
// raised it further down the chain; the driver's extended error texts; the
// settings section of the selected scanner; and the kit's error box with
// the texts it shows, which any thread may ask for. The rest runs on the
// host thread.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "kit/lk1.h"
#include "win32/resource.h"
#include "winui/msgbox.h"

namespace {

// Untranslated texts have at most 127 characters.
constexpr int kUntranslatedSize = 128;

constexpr const char* kScannerIdTag = "ScannerID";

constexpr long kErrorTextSize = 132;
constexpr long kModuleNameSize = 256;
constexpr size_t kFormattedErrorSize = SDK_ERROR_TEXT_SIZE;
constexpr uint32_t kModuleNameRequest = 0xFF800000;
constexpr UINT kErrorBoxStyle = MB_ICONINFORMATION | MB_OK;

// Set while an error text is being built: a second request meanwhile, from
// this or another thread, gets its code without a text.
std::atomic<bool> buildingErrorText{false};

}  // namespace

int SDKDriverBaseC::LoadString(HINSTANCE instance, UINT id, char* buffer, int size) {
  return LoadStringA(instance, id, buffer, size);
}

bool SDKDriverBaseC::GetErrorString(long status, char* buffer) {
  if (!buffer) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  uint32_t word = static_cast<uint32_t>(status);
  if (SDKIsPlainCode(status)) word <<= 16;
  const int16_t code = static_cast<int16_t>(word >> 16);
  const uint16_t module = static_cast<uint16_t>(word & 0xFFFF);

  if (module != 0 && module != moduleId_) {
    // Another module's error: that module explains it when it can.
    const SDKChainRecord& next = chain_[static_cast<size_t>(level_)];
    if (next.context) {
      const long r = next.route ? next.route(next.context, ZEF_DRV_GET_STRING, static_cast<long>(word), buffer) : 0;
      if (r >= 0) return true;
    }
  }

  char text[kUntranslatedSize] = "";
  if (LoadString(GetInstance(), static_cast<UINT>(-code), text, kUntranslatedSize) <= 0 &&
      LkMessageText(0, nullptr, static_cast<long>(static_cast<uint32_t>(code) << 16), text, kUntranslatedSize - 1) == 0)
    return true;
  const SDKResourceGuardC resources(this);
  const std::string shown = SDKTranslate(text);
  const size_t length = std::min(shown.size(), static_cast<size_t>(SDK_ERROR_STRING_SIZE - 1));
  memcpy(buffer, shown.data(), length);
  buffer[length] = '\0';
  return true;
}

long SDKDriverBaseC::GetExtendedErrorLength() { return SDK_EXTENDED_ERROR_SIZE; }

long SDKDriverBaseC::GetExtendedError(long, char* buffer) {
  buffer[0] = '\0';
  return SDK_ERR_NO_EXTENDED_TEXT;
}

long SDKDriverBaseC::OnGetExtendedError(long status, char* buffer) {
  if (!buffer) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  buffer[0] = '\0';
  const long code = SDKIsPlainCode(status) ? status : SDKStatusCode(status);
  if (GetExtendedError(code, buffer) != 0 || buffer[0] == '\0') GetErrorString(status, buffer);
  return 0;
}

std::string SDKDriverBaseC::GetSettingsSection() const {
  std::string section = GetModuleBaseName() + "-";
  if (SDKTagBaseC* scannerId = FindTagByName(kScannerIdTag)) section += scannerId->GetAscii();
  return section;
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
