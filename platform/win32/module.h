// Modules: LoadLibraryA, GetProcAddress, module handles and names, built-in
// stand-in libraries.
//
// A module is one of:
//  - an ELF shared object: loaded with dlopen, or in the process already
//    (the program and the libraries it was linked with, and the libraries a
//    loaded module was linked with, such as LK1.dll). Its handle is its load
//    address, as on Windows.
//  - a file loaded as a data file (LOAD_LIBRARY_AS_DATAFILE): only its
//    resources are read; nothing is mapped and no code runs. Its handle is
//    odd, which no load address is.
//  - a built-in stand-in library ("wnaspi32.dll", "comctl32.dll", ...): a
//    name and the exports it serves, each a function of libzefwin.so. A test
//    can switch one off to play "not installed".
//
// Finding a name: a name with a folder ("\", "/" or ":") is that file. A
// bare name is, in this order, a built-in library; a module already loaded
// under that base name (without regard to case); a file in the program's
// folder; a file in the Windows "System32" folder. Nothing else is searched
// (no PATH, no current folder): a name found nowhere fails with
// ERROR_MOD_NOT_FOUND. A name without an extension gets ".dll".
//
// DllMain: when a loaded library exports "DllMain" (BOOL DllMain(HINSTANCE,
// DWORD reason, LPVOID)), it is called with DLL_PROCESS_ATTACH after dlopen,
// and so is that of every library the same dlopen brought in, dependencies
// first; a FALSE fails the load with ERROR_DLL_INIT_FAILED after that
// library was told DLL_PROCESS_DETACH. The last FreeLibrary tells
// DLL_PROCESS_DETACH to the library and to the libraries that go with it
// (those that nothing still loaded needs), then unloads. A library that the
// dynamic loader keeps mapped all the same counts as unloaded: it is not
// found by name, and a new load attaches it again. The entries run under the loader lock, which is recursive,
// so that they may call these functions. Libraries of the program itself
// are not told (they were there before the stand-in), nor are threads
// (DLL_THREAD_ATTACH), nor the end of the process.
#pragma once

#include <string>
#include <vector>

#include "win32/error.h"
#include "win32/types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

ZEFWIN_API HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
// Flags: 0, LOAD_LIBRARY_AS_DATAFILE, LOAD_WITH_ALTERED_SEARCH_PATH (which
// searches as above); `file` must be null. A name that is loaded as a module
// already answers that module, also as a data file.
ZEFWIN_API HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags);
// Counts loads down; the last one unloads. Freeing the program or a library
// the program was linked with changes nothing and answers TRUE.
ZEFWIN_API BOOL WINAPI FreeLibrary(HMODULE module);
// By exported name (a C symbol of the module itself, never of a library it
// uses), or, for a built-in library that defines ordinals, by
// MAKEINTRESOURCEA(ordinal). Decorated names ("_Name@8") are never exported
// on Linux. Fails with ERROR_PROC_NOT_FOUND.
ZEFWIN_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
// Null: the program. Otherwise a loaded module by base name, with or without
// its extension, or by path; data files are not found. No reference is added.
ZEFWIN_API HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, `moduleName` is an address
// inside the module. Without GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT
// the module gains a load, to be given back with FreeLibrary. Other flags
// are refused with ERROR_INVALID_PARAMETER.
ZEFWIN_API BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module);
// The Windows path of the module's file (zefwin::WindowsPathOf); a built-in
// library lies in the Windows "System32" folder. A buffer too small gets the
// path cut to size - 1 characters and a NUL; the answer is then `size`, with
// ERROR_INSUFFICIENT_BUFFER.
ZEFWIN_API DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

namespace zefwin {

// One export of a built-in library: its name, its ordinal (0 for none), and
// the libzefwin.so function that serves it (the name when null).
struct ZEFWIN_EXPORT BuiltinExport {
  BuiltinExport(const char* exportName, WORD exportOrdinal = 0, const char* symbolName = nullptr);
  std::string name;
  WORD ordinal;
  std::string symbol;
};

struct FileVersion {
  WORD major = 1;
  WORD minor = 0;
  WORD build = 0;
  WORD revision = 0;
};

enum class BuiltinPresence {
  kOnDemand,  // loaded by LoadLibraryA
  kResident,  // a system library every process has (kernel32.dll)
};

// Registers a built-in library, or replaces the exports, version and
// presence of one registered under that name before (its handle stays).
// One call per library, typically from a static initialiser of the file
// that implements it, e.g.
//   RegisterBuiltinLibrary("hhctrl.ocx", {{"HtmlHelpA", 14}});
ZEFWIN_EXPORT void RegisterBuiltinLibrary(const std::string& name, std::vector<BuiltinExport> exports,
                                          FileVersion version = {},
                                          BuiltinPresence presence = BuiltinPresence::kOnDemand);
// A built-in library that is not installed fails to load with
// ERROR_MOD_NOT_FOUND. False when no library has that name.
ZEFWIN_EXPORT bool SetBuiltinLibraryInstalled(const std::string& name, bool installed);
// The file version a built-in library reports. False when no library has that name.
ZEFWIN_EXPORT bool SetBuiltinLibraryVersion(const std::string& name, FileVersion version);
// The file version of a built-in library's handle; false for other modules.
ZEFWIN_EXPORT bool BuiltinLibraryVersion(HMODULE module, FileVersion& version);

// GetProcAddress's answer as the function type it really has, without the
// warning a direct cast between function types draws.
template <class Function>
Function ProcAs(FARPROC procedure) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(procedure));
}

// The host path of a loaded module's file; empty for a built-in library or
// an unknown handle.
ZEFWIN_EXPORT std::string ModuleHostPath(HMODULE module);

}  // namespace zefwin
