#include "win32/code_page.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "win32/error.h"
#include "win32/windows1252.h"

namespace zefwin {
namespace {

constexpr UINT kWindows1252 = 1252;
constexpr DWORD kWideningFlags = MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
constexpr DWORD kNarrowingFlags = WC_NO_BEST_FIT_CHARS;

template <class Unit>
size_t TerminatedLength(const Unit* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// The checks both directions make; the units the input holds, or 0 with the
// last error set.
template <class In, class Out>
size_t CheckedInput(UINT codePage, DWORD flags, DWORD knownFlags, const In* in, int length, const Out* out,
                    int outSize) {
  if (codePage != CP_ACP && codePage != kWindows1252) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (flags & ~knownFlags) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (!in || length == 0 || length < -1 || outSize < 0 || (outSize > 0 && !out) ||
      static_cast<const void*>(in) == static_cast<const void*>(out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return length == -1 ? TerminatedLength(in) + 1 : static_cast<size_t>(length);
}

// Hands the converted units to the caller by the size rules.
template <class Unit>
int Deliver(const std::basic_string<Unit>& converted, Unit* out, int outSize) {
  // Never longer than the input, whose length is an int.
  const int needed = static_cast<int>(converted.size());
  if (outSize == 0) return needed;
  std::memcpy(out, converted.data(), sizeof(Unit) * static_cast<size_t>(std::min(needed, outSize)));
  if (needed > outSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return needed;
}

// Runs a conversion; a failed allocation is ERROR_NOT_ENOUGH_MEMORY.
template <class Convert>
int Guarded(Convert&& convert) {
  try {
    return convert();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The byte of a character that Windows-1252 has; false for one it lacks.
bool ByteOf(char16_t unit, char& byte) {
  byte = Utf16ToWindows1252(unit);
  return Windows1252ToUtf16(static_cast<unsigned char>(byte)) == unit;
}

}  // namespace
}  // namespace zefwin

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int wideSize) {
  const size_t count = zefwin::CheckedInput(codePage, flags, zefwin::kWideningFlags, text, length, wide, wideSize);
  if (count == 0) return 0;
  return zefwin::Guarded([&] { return zefwin::Deliver(zefwin::WidenWindows1252({text, count}), wide, wideSize); });
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int length, LPSTR text, int textSize,
                               LPCSTR defaultChar, LPBOOL usedDefault) {
  const size_t count = zefwin::CheckedInput(codePage, flags, zefwin::kNarrowingFlags, wide, length, text, textSize);
  if (count == 0) return 0;
  const char substitute = defaultChar ? *defaultChar : '?';
  return zefwin::Guarded([&] {
    bool substituted = false;
    std::string narrow;
    narrow.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      char byte;
      if (!zefwin::ByteOf(wide[i], byte)) {
        // A pair of surrogates is one character, so one default character.
        if (zefwin::IsHighSurrogate(wide[i]) && i + 1 < count && zefwin::IsLowSurrogate(wide[i + 1])) ++i;
        byte = substitute;
        substituted = true;
      }
      narrow.push_back(byte);
    }
    if (usedDefault) *usedDefault = substituted ? TRUE : FALSE;
    return zefwin::Deliver(narrow, text, textSize);
  });
}
