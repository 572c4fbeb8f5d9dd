// BSTR: one block of a u32 byte count, the wide characters and a 0.
#include <cstdlib>
#include <cstring>

#include "com/com.h"

ZEFWIN_API BSTR WINAPI SysAllocStringLen(const WCHAR* text, UINT length) {
  // Solves the block size for length, so that neither the allocation size nor the byte count can
  // overflow.
  if (length > (0x7FFFFFF0u - sizeof(uint32_t)) / sizeof(WCHAR) - 1) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(sizeof(uint32_t) + (length + 1) * sizeof(WCHAR)));
  if (!block) return nullptr;
  const uint32_t bytes = length * sizeof(WCHAR);
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<WCHAR*>(block + sizeof(uint32_t));
  if (text)
    std::memcpy(chars, text, bytes);
  else
    std::memset(chars, 0, bytes);
  chars[length] = 0;
  // Callers get the address after the count; SysFreeString and SysStringLen step back over it.
  return chars;
}

ZEFWIN_API BSTR WINAPI SysAllocString(const WCHAR* text) {
  if (!text) return nullptr;
  UINT length = 0;
  while (text[length]) ++length;
  return SysAllocStringLen(text, length);
}

ZEFWIN_API void WINAPI SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<uint8_t*>(text) - sizeof(uint32_t));
}

ZEFWIN_API UINT WINAPI SysStringLen(BSTR text) {
  if (!text) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<uint8_t*>(text) - sizeof(uint32_t), sizeof bytes);
  // Uses the stored count instead of searching for a 0, so zeros inside the text count as
  // characters.
  return bytes / sizeof(WCHAR);
}
