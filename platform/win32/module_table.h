// The module table behind LoadLibraryA and its siblings: one record per ELF
// image and data file that a handle has been given out for, the built-in
// libraries, and the loader lock. Process-wide; every call but Lock() is
// made with the loader lock held.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "win32/builtin_library.h"
#include "win32/loaded_images.h"
#include "win32/resource_table.h"
#include "win32/types.h"

namespace zefwin {

struct Module {
  enum class Kind { kElf, kDataFile };
  Kind kind = Kind::kElf;
  HMODULE handle = nullptr;
  std::string hostPath;  // canonical
  bool program = false;
  void* dl = nullptr;         // the dlopen handle held while LoadLibraryA references it
  unsigned loads = 0;         // LoadLibraryA references not yet freed
  bool cameWithLoad = false;  // mapped by one of the table's own dlopens
  uint64_t attachOrder = 0;   // not 0 while its DllMain knows it is attached
  // Freed for the last time and detached, yet still mapped: the dynamic
  // loader keeps some libraries for good. Not found by name; loaded again,
  // it is attached again.
  bool lingering = false;
  std::unique_ptr<ResourceTable> resources;  // read on first use
};

class ModuleTable {
 public:
  static ModuleTable& Instance();

  // The loader lock: recursive, as a DllMain may load and free modules.
  std::unique_lock<std::recursive_mutex> Lock();

  HMODULE Load(const std::string& name, bool asDataFile, DWORD& error);
  bool Free(HMODULE handle, DWORD& error);
  // GetModuleHandleA: null for the program.
  HMODULE HandleByName(const char* name);
  HMODULE HandleByAddress(const void* address);
  // One more load of a module found by handle; false for an unknown handle.
  bool AddLoad(HMODULE handle);
  FARPROC Procedure(HMODULE handle, LPCSTR procName, DWORD& error);
  // The host path of the module's file; false for an unknown handle. A
  // built-in library has no file and answers an empty path.
  bool HostPath(HMODULE handle, std::string& path);
  // The Windows path GetModuleFileNameA answers.
  bool WindowsPath(HMODULE handle, std::string& path);
  // Null (with ERROR_RESOURCE_DATA_NOT_FOUND) for an unknown handle; a
  // module without resources has an empty table.
  const ResourceTable* Resources(HMODULE handle, DWORD& error);

  BuiltinRegistry& Builtins() { return builtins_; }

 private:
  ModuleTable() = default;

  Module* Find(HMODULE handle);
  Module& Adopt(const LoadedImage& image);
  Module* ElfByPath(const std::string& canonicalPath);
  HMODULE AddReference(Module& module);
  // AddReference, or a new start of a lingering module.
  HMODULE Reference(Module& module, DWORD& error);
  HMODULE LoadElf(const std::string& hostPath, DWORD& error);
  HMODULE LoadDataFile(const std::string& hostPath, DWORD& error);
  // Attaches `loaded`, the images in `fresh` and the lingering ones it
  // needs, dependencies first; undoes the load when an entry refuses.
  HMODULE Start(Module& loaded, const std::set<uintptr_t>& fresh, DWORD& error);
  bool Attach(const std::vector<Module*>& order);
  // Detaches what no longer needs to stay; answers every image the table
  // loaded that may now go.
  std::vector<uintptr_t> DetachUnneeded();
  void Prune();
  // After Prune: those of `handles` still mapped linger.
  void MarkLingering(const std::vector<uintptr_t>& handles);
  void* OwnSymbol(const Module& module, const char* name) const;
  void TellEntry(Module& module, DWORD reason, BOOL& answer);

  std::recursive_mutex lock_;
  std::map<uintptr_t, std::unique_ptr<Module>> modules_;  // by handle value
  BuiltinRegistry builtins_;
  uint64_t attachCount_ = 0;
};

}  // namespace zefwin
