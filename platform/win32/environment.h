// Environment variables, computer and user names, MulDiv.
//
// The variables are the host process's own environment, so that programs the
// stand-in starts inherit them; names match without regard to case, as on
// Windows. At library load the stand-in sets "windir" to "C:\Windows" when
// it is absent, as every Windows process has it.
#pragma once

#include <string>

#include "win32/types.h"

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

// Answered by GetComputerNameA and GetTempFileNameA; the common list lacks it.

ZEFWIN_API DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
// A null lpValue deletes the variable.
ZEFWIN_API BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);
// The host's name, cut at its first ".", in capitals, at most
// MAX_COMPUTERNAME_LENGTH characters.
ZEFWIN_API BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
ZEFWIN_API BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);
// nNumber * nNumerator / nDenominator over 64 bits, rounded half away from
// zero; -1 for a zero denominator or a result beyond 32 bits.
ZEFWIN_API int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

namespace zefwin {

// The value of a variable; false when it is not set.
ZEFWIN_EXPORT bool EnvironmentValue(const std::string& name, std::string& value);

// Sets the variables every Windows process has ("windir") when they are
// absent; runs at library load, and tests run it again.
ZEFWIN_EXPORT void SetDefaultEnvironment();

// The host user's name, usable as one path component ("User" when the host
// gives none that is).
ZEFWIN_EXPORT std::string UserName();

// The answer of the calls that copy a text into a caller's buffer of `size`
// characters: the length without the NUL when it fits (text and NUL are
// copied), else the size needed with the NUL (the buffer is left alone).
ZEFWIN_EXPORT DWORD AnswerText(const std::string& text, LPSTR buffer, DWORD size);

}  // namespace zefwin
