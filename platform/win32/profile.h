// INI profile files (GetPrivateProfileStringA and its siblings).
//
// A file name without a folder names a file in the Windows folder; a null
// file name is "win.ini" there. Reads of a file that is missing answer the
// default. Lists (section names, key names, a section's entries) are texts
// one after the other, each ended by a zero byte, with a second zero byte
// after the last. A read that does not fit is cut and still ended: a value
// answers size - 1, a list size - 2.
#pragma once

#include "win32/types.h"

// Null section: the section names. Null key: the key names of the section.
// Otherwise the key's value, or the default without its trailing blanks.
ZEFWIN_API DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                                                 DWORD size, LPCSTR fileName);
// The number at the start of the value (an optional sign, decimal digits; 0
// without digits); the default when the key is missing or empty.
ZEFWIN_API UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// The entries of a section as "key=value" texts.
ZEFWIN_API DWORD WINAPI GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);
ZEFWIN_API DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName);
// Sets a key, creating the file and the section when missing. A null value
// deletes the key, a null key the section. Names and values holding a line
// break, a section name holding "]" and a key holding "=" (or starting with
// ";" or "[") would not read back as written: they fail with
// ERROR_INVALID_PARAMETER.
ZEFWIN_API BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// Replaces the entries of a section by the "key=value" texts of a list; a
// null list deletes the section.
ZEFWIN_API BOOL WINAPI WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName);
