// Error texts for the host: the text of a status from this module's string
// table, from the kit runtime's message table, or from the module that
// raised it further down the chain; the driver's extended error texts; and
// the settings section of the selected scanner. Host thread only.
#include <algorithm>
#include <cstring>

#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "kit/lk1.h"
#include "win32/resource.h"

namespace {

// Untranslated texts have at most 127 characters.
constexpr int kUntranslatedSize = 128;

constexpr const char* kScannerIdTag = "ScannerID";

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
