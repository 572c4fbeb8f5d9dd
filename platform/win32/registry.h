// The registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER kept in one file,
// "registry.txt" in the root folder beside the drives (its text form is
// described in ini_hive.h). Key and value names compare without regard to
// case; subkey paths use "\". Every call reads the file afresh, and every
// change rewrites it whole, so that other processes see it at once.
#pragma once

#include "win32/types.h"

typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000ul)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001ul)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002ul)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003ul)

#define REG_NONE 0ul
#define REG_SZ 1ul
#define REG_EXPAND_SZ 2ul
#define REG_BINARY 3ul
#define REG_DWORD 4ul
#define REG_MULTI_SZ 7ul

#define KEY_QUERY_VALUE 0x0001ul
#define KEY_SET_VALUE 0x0002ul
#define KEY_CREATE_SUB_KEY 0x0004ul
#define KEY_ENUMERATE_SUB_KEYS 0x0008ul
#define KEY_NOTIFY 0x0010ul
#define KEY_WOW64_64KEY 0x0100ul
#define KEY_WOW64_32KEY 0x0200ul
#define KEY_READ 0x20019ul
#define KEY_WRITE 0x20006ul
#define KEY_ALL_ACCESS 0xF003Ful

#define REG_OPTION_NON_VOLATILE 0ul
#define REG_OPTION_VOLATILE 1ul
#define REG_CREATED_NEW_KEY 1ul
#define REG_OPENED_EXISTING_KEY 2ul

// A missing key is ERROR_FILE_NOT_FOUND; a malformed subkey path ERROR_BAD_PATHNAME.
ZEFWIN_API LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Volatile keys are kept like the others.
ZEFWIN_API LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                       REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                                       LPDWORD disposition);
// With a null data pointer, answers the size the value needs; when *dataSize
// is smaller than that, ERROR_MORE_DATA with the needed size in *dataSize.
// A null or empty name is the key's unnamed value.
ZEFWIN_API LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                        LPDWORD dataSize);
// A REG_SZ or REG_EXPAND_SZ text without its closing zero byte gains one.
ZEFWIN_API LONG WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                      DWORD dataSize);
ZEFWIN_API LONG WINAPI RegCloseKey(HKEY key);
