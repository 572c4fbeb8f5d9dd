// Special folders (SHGetSpecialFolderPathA, SHGetFolderPathA) in a plain
// Windows layout under the C: root:
//   CSIDL_APPDATA        C:\Users\<user>\AppData\Roaming
//   CSIDL_LOCAL_APPDATA  C:\Users\<user>\AppData\Local
//   CSIDL_COMMON_APPDATA C:\ProgramData
//   CSIDL_WINDOWS        the Windows folder
// A Windows system always has these folders, so a lookup makes a missing one
// whether or not the caller asked for creation; a test can make every lookup
// fail instead.
#pragma once

#include <string>

#include "win32/types.h"

#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

#ifndef S_OK
#define S_OK ((HRESULT)0L)
#define S_FALSE ((HRESULT)1L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

// lpszPath receives at most MAX_PATH characters with the NUL.
ZEFWIN_API BOOL WINAPI SHGetSpecialFolderPathA(HWND hwndOwner, LPSTR lpszPath, int csidl, BOOL fCreate);
ZEFWIN_API HRESULT WINAPI SHGetFolderPathA(HWND hwndOwner, int nFolder, HANDLE hToken, DWORD dwFlags,
                                           LPSTR pszPath);

namespace zefwin {

// The Windows path of a special folder (flags in csidl ignored), made on the
// host when missing; empty for a folder this layout does not know. Not
// affected by the failure switch: the stand-in's own lookups use it.
ZEFWIN_EXPORT std::string StandardFolder(int csidl);

// While set, SHGetSpecialFolderPathA answers FALSE and SHGetFolderPathA
// E_FAIL for every folder, as on a system whose shell cannot answer.
ZEFWIN_EXPORT void SetSpecialFolderFailure(bool fail);

}  // namespace zefwin
