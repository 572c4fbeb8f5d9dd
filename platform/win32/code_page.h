// Conversions between wide (UTF-16) texts and the narrow texts of the system
// code page: WideCharToMultiByte and MultiByteToWideChar. The system code
// page (CP_ACP) is Windows-1252, the only one there is; it may also be
// named by its number, 1252.
//
// The size rules are those callers rely on: a text length of -1 means up to
// and with the terminator, which is then converted and counted; an output
// size of 0 asks for the size needed and writes nothing; a buffer too small
// for the whole text gets what fits and the call answers 0 with
// ERROR_INSUFFICIENT_BUFFER. No input, a length of 0 or below -1, a negative
// output size, a size without a buffer, a buffer that is the input, or
// another code page: 0 with ERROR_INVALID_PARAMETER.
//
// Narrowing never picks a look-alike: a character that Windows-1252 lacks
// becomes the default character ('?', or the caller's), once per character
// (a surrogate pair is one), and *usedDefault tells whether that happened.
// Every byte widens to a character, so there are no invalid bytes.
#pragma once

#include "win32/error.h"
#include "win32/types.h"

#define CP_ACP 0u

#define MB_PRECOMPOSED 0x00000001ul
#define MB_ERR_INVALID_CHARS 0x00000008ul
#define WC_NO_BEST_FIT_CHARS 0x00000400ul

// Not yet among the system error codes of win32/error.h.

// Flags: MB_PRECOMPOSED and MB_ERR_INVALID_CHARS, which change nothing for
// Windows-1252; any other gives 0 with ERROR_INVALID_FLAGS.
ZEFWIN_API int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide,
                                          int wideSize);
// Flags: WC_NO_BEST_FIT_CHARS, which is how narrowing always works here; any
// other gives 0 with ERROR_INVALID_FLAGS.
ZEFWIN_API int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int length, LPSTR text,
                                          int textSize, LPCSTR defaultChar, LPBOOL usedDefault);
