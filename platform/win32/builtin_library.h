// The registry of built-in stand-in libraries (see win32/module.h). Every
// call is made with the loader lock held (ModuleTable::Lock).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win32/module.h"

namespace zefwin {

struct BuiltinLibrary {
  std::string name;
  std::vector<BuiltinExport> exports;
  FileVersion version;
  BuiltinPresence presence = BuiltinPresence::kOnDemand;
  bool installed = true;
  unsigned loads = 0;

  // The record's own address, which no ELF image and no data file shares.
  HMODULE Handle() const { return reinterpret_cast<HMODULE>(const_cast<BuiltinLibrary*>(this)); }
  // Whether GetModuleHandleA finds it.
  bool Loaded() const { return installed && (loads > 0 || presence == BuiltinPresence::kResident); }
};

class BuiltinRegistry {
 public:
  // The library of that name, made when there is none.
  BuiltinLibrary& Entry(const std::string& name);
  // By name without regard to case; a name without an extension gets ".dll".
  BuiltinLibrary* Find(std::string_view name) const;
  BuiltinLibrary* FromHandle(HMODULE handle) const;
  // The libzefwin.so function behind an export, by name or ordinal; null
  // when the library has no such export or libzefwin.so no such function.
  FARPROC Resolve(const BuiltinLibrary& library, LPCSTR procName) const;

 private:
  std::vector<std::unique_ptr<BuiltinLibrary>> libraries_;
};

}  // namespace zefwin
