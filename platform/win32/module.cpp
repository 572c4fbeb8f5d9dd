/*
 * Puts the Win32 module calls on top of the one shared ModuleTable. Apart from LoadLibraryA, which
 * forwards to LoadLibraryExA, each call takes the table's lock, lets the table do the work and
 * turns a failure into the last error plus an empty answer. The lock is held through loading and
 * unloading, so a DllMain that runs meanwhile calls back in on the same thread. The functions in
 * the namespace register built-in libraries and adjust or query them under that same lock.
 */
#include "win32/module.h"

#include <cstring>

#include "win32/error.h"
#include "win32/module_table.h"

namespace zefwin {
namespace {

// The one system library the driver looks into by name.
const bool kKernelRegistered = [] {
  // Runs during static initialisation. As a resident library, kernel32.dll can be freed without a
  // counted load and FreeLibrary still answers TRUE.
  RegisterBuiltinLibrary("kernel32.dll", {"IsWow64Process"}, {}, BuiltinPresence::kResident);
  return true;
}();

// Sets the last error of a failed call and passes its answer on.
template <class T>
T Failed(DWORD error, T answer) {
  SetLastError(error);
  return answer;
}

// Applies `change` to the built-in library of that name; false when there is none.
template <class Change>
bool ChangeBuiltin(const std::string& name, Change change) {
  ModuleTable& table = ModuleTable::Instance();
  auto lock = table.Lock();
  BuiltinLibrary* library = table.Builtins().Find(name);
  if (library) change(*library);
  return library != nullptr;
}

}  // namespace

void RegisterBuiltinLibrary(const std::string& name, std::vector<BuiltinExport> exports, FileVersion version,
                            BuiltinPresence presence) {
  ModuleTable& table = ModuleTable::Instance();
  auto lock = table.Lock();
  // The install switch and the load count are left alone, so registering again neither reinstalls
  // a library nor drops its loads.
  BuiltinLibrary& library = table.Builtins().Entry(name);
  library.exports = std::move(exports);
  library.version = version;
  library.presence = presence;
}

bool SetBuiltinLibraryInstalled(const std::string& name, bool installed) {
  // Loads already counted stay; the switch is read when the library is next loaded by name.
  return ChangeBuiltin(name, [installed](BuiltinLibrary& library) { library.installed = installed; });
}

bool SetBuiltinLibraryVersion(const std::string& name, FileVersion version) {
  return ChangeBuiltin(name, [version](BuiltinLibrary& library) { library.version = version; });
}

bool BuiltinLibraryVersion(HMODULE module, FileVersion& version) {
  ModuleTable& table = ModuleTable::Instance();
  auto lock = table.Lock();
  BuiltinLibrary* library = table.Builtins().FromHandle(module);
  // `version` is written only when the handle is a built-in library's.
  if (library) version = library->version;
  return library != nullptr;
}

std::string ModuleHostPath(HMODULE module) {
  ModuleTable& table = ModuleTable::Instance();
  auto lock = table.Lock();
  std::string path;
  return table.HostPath(module, path) ? path : std::string();
}

}  // namespace zefwin

using zefwin::ModuleTable;

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) { return LoadLibraryExA(fileName, nullptr, 0); }

HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags) {
  if (!fileName || file || (flags & ~DWORD{LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH})) {
    return zefwin::Failed(ERROR_INVALID_PARAMETER, HMODULE{});
  }
  ModuleTable& table = ModuleTable::Instance();
  auto lock = table.Lock();
  DWORD error = ERROR_SUCCESS;
  // `error` means something only when the answer is null: the table presets it before it searches,
  // so it must not reach the last error after a success.
  HMODULE module = table.Load(fileName, flags & LOAD_LIBRARY_AS_DATAFILE, error);
  return module ? module : zefwin::Failed(error, HMODULE{});
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  ModuleTable& table = ModuleTable::Instance();
  auto lock = table.Lock();
  DWORD error = ERROR_SUCCESS;
  return table.Free(module, error) ? TRUE : zefwin::Failed(error, FALSE);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  ModuleTable& table = ModuleTable::Instance();
  auto lock = table.Lock();
  DWORD error = ERROR_SUCCESS;
  FARPROC procedure = table.Procedure(module, procName, error);
  return procedure ? procedure : zefwin::Failed(error, FARPROC{});
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  ModuleTable& table = ModuleTable::Instance();
  auto lock = table.Lock();
  HMODULE module = table.HandleByName(moduleName);
  return module ? module : zefwin::Failed(ERROR_MOD_NOT_FOUND, HMODULE{});
}

BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module) {
  // Tested first because the answer is written through `module` below, also when nothing is found:
  // the caller then gets a null handle.
  if (!module ||
      (flags & ~DWORD{GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS})) {
    return zefwin::Failed(ERROR_INVALID_PARAMETER, FALSE);
  }
  ModuleTable& table = ModuleTable::Instance();
  auto lock = table.Lock();
  *module = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? table.HandleByAddress(moduleName)
                                                             : table.HandleByName(moduleName);
  if (!*module) return zefwin::Failed(ERROR_MOD_NOT_FOUND, FALSE);
  // Added under the lock that covered the lookup, so no other thread can unload the module between
  // the two steps.
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) table.AddLoad(*module);
  return TRUE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  {
    ModuleTable& table = ModuleTable::Instance();
    auto lock = table.Lock();
    // Looked up before the buffer is checked, so an unknown handle reports ERROR_MOD_NOT_FOUND
    // even with a null buffer.
    if (!table.WindowsPath(module, path)) return zefwin::Failed(ERROR_MOD_NOT_FOUND, DWORD{0});
  }
  if (!fileName || size == 0) return zefwin::Failed(ERROR_INSUFFICIENT_BUFFER, DWORD{0});
  // Equality is too small as well, since the NUL needs a place. A path of 10 characters with size
  // 10 gives 9 characters and a NUL and answers 10; with size 11 it fits whole and also answers
  // 10, so only the last error tells the two apart.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    return zefwin::Failed(ERROR_INSUFFICIENT_BUFFER, size);
  }
  std::memcpy(fileName, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
