// The kit runtime's default handling and text translation, as the module
// calls them.
#include "framework/sdkkit.h"

#include <algorithm>
#include <cstring>

#include "framework/sdkdrvr.h"
#include "kit/lk1.h"

long SDKKitDefaultMessage(SDKInstanceBlock* block, long code, long p1, void* p2) {
  if ((code & 0xFFFF) == SDK_MSG_GET_INSTANCE) {
    if (!p2) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    const HINSTANCE instance = SDKDriverBaseC::GetInstance();
    memcpy(p2, &instance, sizeof instance);
    return 0;
  }
  return LkDefaultMessage(block, code, p1, p2);
}

std::string SDKTranslate(const char* text) {
  if (!text) return std::string();
  long length = 0;
  void* translation = LkLookupTranslation(text, &length);
  std::string out(static_cast<size_t>(std::max(length, 0L)), '\0');
  if (translation)
    LkCopyTranslation(out.data(), translation, length);
  else
    memcpy(out.data(), text, std::min(out.size(), strlen(text) + 1));
  // The copied length may or may not count the terminator.
  out.resize(strnlen(out.c_str(), out.size()));
  return out;
}
