// Files and folders on the mapped drives: CreateFileA and its siblings,
// searches, the temporary folder and temporary names, the Windows and
// system folders. Every path goes through zefwin::MapPath, so names match
// existing files without regard to case. A file's read-only attribute is its
// owner-write bit, so that it holds for every user (root included).
#pragma once

#include <string>

#include "win32/types.h"

#define GENERIC_READ 0x80000000ul
#define GENERIC_WRITE 0x40000000ul

#define FILE_SHARE_READ 0x00000001ul
#define FILE_SHARE_WRITE 0x00000002ul
#define FILE_SHARE_DELETE 0x00000004ul

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001ul
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010ul
#define FILE_ATTRIBUTE_NORMAL 0x00000080ul
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFul

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFul
#define INVALID_FILE_SIZE 0xFFFFFFFFul

// Errors of this area that the common list lacks.

// One entry of a search, in the layout of 32-bit Windows (320 bytes).
typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

// Share modes, security attributes, flags, attributes and the template are
// accepted and not used: files are not locked against other openers.
ZEFWIN_API HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Overlapped reads and writes are not offered: a non-null lpOverlapped fails
// with ERROR_INVALID_PARAMETER.
ZEFWIN_API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                                LPOVERLAPPED lpOverlapped);
ZEFWIN_API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
ZEFWIN_API DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                       DWORD dwMoveMethod);
ZEFWIN_API DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);

ZEFWIN_API BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
ZEFWIN_API BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
ZEFWIN_API BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
ZEFWIN_API BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
ZEFWIN_API BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
ZEFWIN_API DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);

// A search lists its folder as it was when the search began, sorted by name
// without regard to case; "." and ".." come first in any folder but a root.
ZEFWIN_API HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
ZEFWIN_API BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
ZEFWIN_API BOOL WINAPI FindClose(HANDLE hFindFile);

// The temporary folder is the user's local application-data folder's "Temp";
// it is made when it is asked for, since a Windows system always has it.
ZEFWIN_API DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
ZEFWIN_API UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                        LPSTR lpTempFileName);
ZEFWIN_API UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
ZEFWIN_API UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
// One user per system here: the shared Windows folder is the Windows folder.
ZEFWIN_API UINT WINAPI GetSystemWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);

namespace zefwin {

// Whether a name matches a search pattern: "*" stands for any run of
// characters, "?" for one character, letters match without regard to case,
// and a pattern that ends in ".*" also matches what its part before the ".*"
// matches (so "*.*" matches every name, and "readme.*" matches "README").
ZEFWIN_EXPORT bool MatchesWildcard(const std::string& pattern, const std::string& name);

// Whether the host file carries the read-only attribute (no owner-write bit).
ZEFWIN_EXPORT bool IsReadOnlyFile(const std::string& hostPath);

// The Windows form of the temporary folder, without a trailing "\"; made on
// the host when it is missing.
ZEFWIN_EXPORT std::string TempFolder();

}  // namespace zefwin
