// File version information (GetFileVersionInfoA and VerQueryValueA) and the
// Windows version (GetVersionExA).
//
// A file's version information is the version block (win32/version_block.h)
// of its version resource (RT_VERSION, id 1). The name is found as
// LoadLibraryExA finds a data file (win32/module.h): a built-in stand-in
// library answers the version it was registered with, which a test can
// change with zefwin::SetBuiltinLibraryVersion.
#pragma once

#include <string>

#include "win32/types.h"

typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO keeps its Windows layout");

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_DLL 0x00000002L

typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA;

typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;
static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156,
              "the version records keep their Windows layouts");

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1

// The size of the buffer GetFileVersionInfoA needs; 0 when the file has no
// version information. `handle` is set to 0.
ZEFWIN_API DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
// Fills `data` with the version block and room for the narrow copies of its
// texts; fails with ERROR_INSUFFICIENT_BUFFER when `size` is less than
// GetFileVersionInfoSizeA answered.
ZEFWIN_API BOOL WINAPI GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
// "\" gives the VS_FIXEDFILEINFO; "\VarFileInfo\Translation" the language
// and code page pairs; "\StringFileInfo\040904b0\FileVersion" and its kin a
// Windows-1252 text, with its length in characters including the NUL. Keys
// are compared without regard to case.
ZEFWIN_API BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);

// Accepts OSVERSIONINFOA and OSVERSIONINFOEXA by their size; any other size
// fails with ERROR_INSUFFICIENT_BUFFER.
ZEFWIN_API BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info);

namespace zefwin {

// The Windows version the stand-in reports. The default is Windows 7 with
// Service Pack 1 (6.1, build 7601, NT), the newest kind of system the driver
// tells apart (major version above 5).
struct WindowsVersion {
  DWORD major = 6;
  DWORD minor = 1;
  DWORD build = 7601;
  DWORD platform = VER_PLATFORM_WIN32_NT;
  std::string servicePack = "Service Pack 1";
  WORD servicePackMajor = 1;
  WORD servicePackMinor = 0;
};

ZEFWIN_EXPORT void SetWindowsVersion(const WindowsVersion& version);
ZEFWIN_EXPORT WindowsVersion CurrentWindowsVersion();

}  // namespace zefwin
