// Resources of a module: FindResourceA, LoadResource, LoadStringA.
//
// A module's resources are the table that the resource compiler put into
// its ".rsrc" section (win32/resource_table.h). They are read from the
// module's file on first use and kept while the module is loaded, so a
// module loaded as a data file has its resources as well. A null module
// handle means the program.
#pragma once

#include <cstdint>
#include <span>

#include "win32/types.h"

#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)

// The language fallbacks of both are those of zefwin::ResourceTable::Find;
// FindResourceA asks for the neutral language.
ZEFWIN_API HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
ZEFWIN_API HRSRC WINAPI FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
// The data stays valid while the module is loaded; nothing is copied.
ZEFWIN_API HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
ZEFWIN_API LPVOID WINAPI LockResource(HGLOBAL data);
ZEFWIN_API DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
// Resources are never freed one by one: always FALSE, as on 32-bit Windows.
ZEFWIN_API BOOL WINAPI FreeResource(HGLOBAL data);
// Copies string `id` in Windows-1252, cut to size - 1 characters and
// terminated; answers the characters copied, 0 for a missing or empty string
// (the buffer then holds an empty text) or a buffer of size 0.
ZEFWIN_API int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

namespace zefwin {

// The bytes of a resource of `module` by type and name (MAKEINTRESOURCEA or
// a text) in the neutral language; empty when there is none, with the last
// error set as FindResourceA sets it. For the image loaders of the user
// interface.
ZEFWIN_EXPORT std::span<const uint8_t> ResourceBytes(HMODULE module, LPCSTR type, LPCSTR name);

}  // namespace zefwin
