/*
 * Keeps the records of the built-in libraries and turns an export name or ordinal into a function
 * of libzefwin.so. A library is found by name or by handle, and Resolve then maps its export to a
 * symbol and looks that up in the loaded image. The image's handle and base are found once and
 * kept.
 */
#include "win32/builtin_library.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstring>

namespace zefwin {
namespace {

struct OwnLibrary {
  void* handle = nullptr;
  const void* base = nullptr;
};

// libzefwin.so itself, found from one of its own functions; it stays loaded
// for the life of the process.
const OwnLibrary& Own() {
  static const OwnLibrary own = [] {
    OwnLibrary library;
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&Own), &info) && info.dli_fname) {
      // RTLD_NOLOAD only yields a handle to the image already in memory. If this fails the handle
      // stays null and Resolve finds nothing.
      library.handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
      library.base = info.dli_fbase;
    }
    return library;
  }();
  return own;
}

std::string WithExtension(std::string_view name) {
  std::string full(name);
  // Only a dot after the last separator counts as an extension: "C:\a.b\foo" gets ".dll" although
  // its folder has a dot.
  const size_t slash = full.find_last_of("\\/:");
  if (full.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) full += ".dll";
  return full;
}

}  // namespace

BuiltinExport::BuiltinExport(const char* exportName, WORD exportOrdinal, const char* symbolName)
    : name(exportName), ordinal(exportOrdinal), symbol(symbolName ? symbolName : exportName) {}

BuiltinLibrary& BuiltinRegistry::Entry(const std::string& name) {
  if (BuiltinLibrary* found = Find(name)) return *found;
  // Each record has its own allocation, so its address, which serves as the handle, survives
  // growth of the vector.
  libraries_.push_back(std::make_unique<BuiltinLibrary>());
  libraries_.back()->name = name;
  return *libraries_.back();
}

BuiltinLibrary* BuiltinRegistry::Find(std::string_view name) const {
  const std::string full = WithExtension(name);
  for (const auto& library : libraries_) {
    if (strcasecmp(library->name.c_str(), full.c_str()) == 0) return library.get();
  }
  return nullptr;
}

BuiltinLibrary* BuiltinRegistry::FromHandle(HMODULE handle) const {
  // Handles are only compared, never dereferenced, so a foreign one simply gives null.
  for (const auto& library : libraries_) {
    if (library->Handle() == handle) return library.get();
  }
  return nullptr;
}

FARPROC BuiltinRegistry::Resolve(const BuiltinLibrary& library, LPCSTR procName) const {
  const BuiltinExport* chosen = nullptr;
  // The loop does not stop at a match, so the last of several equal exports wins. Ordinal 0 means
  // none, so a null procName matches nothing.
  for (const BuiltinExport& candidate : library.exports) {
    const bool match = IS_INTRESOURCE(procName) ? candidate.ordinal != 0 && candidate.ordinal == LOWORD(procName)
                                                : candidate.name == procName;
    if (match) chosen = &candidate;
  }
  const OwnLibrary& own = Own();
  if (!chosen || !own.handle) return nullptr;
  void* symbol = dlsym(own.handle, chosen->symbol.c_str());
  Dl_info info;
  // Only libzefwin.so's own functions serve, never one of a library it uses.
  if (!symbol || !dladdr(symbol, &info) || info.dli_fbase != own.base) return nullptr;
  return reinterpret_cast<FARPROC>(symbol);
}

}  // namespace zefwin
