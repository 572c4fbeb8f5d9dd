/*
 * Keeps the records behind the module calls: ELF images the dynamic loader has mapped, files
 * opened for their resources alone, and the built-in libraries. ELF records are made on demand
 * from the loader's own list, so libraries that came in by other ways are known too. A load goes
 * from the name search through dlopen to Start, which has DllMain called; a free tells DllMain
 * first, then closes the handle, drops records of images that are gone and marks those still
 * mapped as lingering. The methods do not lock by themselves: callers hold Lock() for as long as
 * they use a record.
 */
#include "win32/module_table.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "win32/elf_section.h"
#include "win32/error.h"
#include "win32/path.h"

namespace zefwin {
namespace {

using DllEntry = BOOL (*)(HINSTANCE, DWORD, LPVOID);

constexpr char kResourceSection[] = ".rsrc";

bool HasFolder(const std::string& name) { return name.find_first_of("\\/:") != std::string::npos; }

std::string BaseName(const std::string& name) {
  const size_t slash = name.find_last_of("\\/:");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A name without an extension gets ".dll"; a trailing "." stands for none.
std::string WithDefaultExtension(const std::string& name) {
  // The dot is looked for in the last part only: "C:\v1.2\LK1" becomes "C:\v1.2\LK1.dll", and
  // "LK1." becomes "LK1".
  const std::string base = BaseName(name);
  if (!base.empty() && base.back() == '.') return name.substr(0, name.size() - 1);
  return base.find('.') == std::string::npos ? name + ".dll" : name;
}

// "lk1.dll" and "LK1" both name ".../LK1.dll".
bool MatchesBaseName(const std::string& imagePath, const std::string& query) {
  const std::string file = std::filesystem::path(imagePath).filename().string();
  const std::string wanted = BaseName(query);
  if (strcasecmp(file.c_str(), wanted.c_str()) == 0) return true;
  // Without a dot in the query, the file name counts up to its first dot: "foo" matches
  // "foo.so.6", while "foo.so" does not.
  return wanted.find('.') == std::string::npos && strcasecmp(file.substr(0, file.find('.')).c_str(), wanted.c_str()) == 0;
}

bool IsRegularFile(const std::string& hostPath) {
  // stat follows symbolic links, so a link to a regular file passes and a folder does not.
  struct stat info;
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The host file a module name stands for, searched as win32/module.h says;
// empty when there is none.
std::string FindModuleFile(const std::string& name, const std::string& programPath) {
  const std::string file = WithDefaultExtension(name);
  // A name with a folder stands for that one file; the search folders below are no fallback for
  // it.
  if (HasFolder(file)) {
    const std::string host = MapPath(file.c_str());
    return IsRegularFile(host) ? host : std::string();
  }
  const std::string programFolder = WindowsPathOf(std::filesystem::path(programPath).parent_path().string());
  for (const std::string& folder : {programFolder, WindowsFolder() + "\\System32"}) {
    const std::string host = MapPath((folder + "\\" + file).c_str());
    if (IsRegularFile(host)) return host;
  }
  return std::string();
}

}  // namespace

ModuleTable& ModuleTable::Instance() {
  // Built on the first call, so static initialisers of other files can register libraries whatever
  // order they run in.
  static ModuleTable table;
  return table;
}

// The caller must keep the result in a named variable, or the lock is released at once. It is
// recursive because DllMain runs under it and may call the module functions again.
std::unique_lock<std::recursive_mutex> ModuleTable::Lock() { return std::unique_lock<std::recursive_mutex>(lock_); }

Module& ModuleTable::Adopt(const LoadedImage& image) {
  std::unique_ptr<Module>& slot = modules_[image.base];
  // The loader can reuse an address after an unload. A record at the same base with another path
  // is stale and is replaced, which ends the life of the old Module and of pointers to it.
  if (!slot || slot->hostPath != image.path) {
    slot = std::make_unique<Module>();
    slot->handle = reinterpret_cast<HMODULE>(image.base);
    slot->hostPath = image.path;
    slot->program = image.program;
  }
  return *slot;
}

Module* ModuleTable::Find(HMODULE handle) {
  // A null handle means the program: a record marked as such if there is one, otherwise the first
  // image in the loader's list.
  if (!handle) {
    for (auto& [base, module] : modules_) {
      if (module->program) return module.get();
    }
    const std::vector<LoadedImage> images = LoadedImages();
    return images.empty() ? nullptr : &Adopt(images.front());
  }
  auto found = modules_.find(reinterpret_cast<uintptr_t>(handle));
  if (found != modules_.end()) return found->second.get();
  // A handle without a record is still good if it is the base of a mapped image, for instance a
  // library the program was linked with. Data files are not in that list and are found by their
  // record alone.
  for (const LoadedImage& image : LoadedImages()) {
    if (image.base == reinterpret_cast<uintptr_t>(handle)) return &Adopt(image);
  }
  return nullptr;
}

Module* ModuleTable::ElfByPath(const std::string& canonicalPath) {
  for (const LoadedImage& image : LoadedImages()) {
    if (image.path == canonicalPath) return &Adopt(image);
  }
  return nullptr;
}

HMODULE ModuleTable::AddReference(Module& module) {
  // An image mapped as a dependency has no handle of its own yet. RTLD_NOLOAD takes a reference to
  // what is mapped without loading anything, and a null name stands for the program. Later loads
  // just raise the count, so one dlclose in Free is enough.
  if (module.kind == Module::Kind::kElf && !module.dl) {
    module.dl = dlopen(module.program ? nullptr : module.hostPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  }
  ++module.loads;
  return module.handle;
}

HMODULE ModuleTable::Reference(Module& module, DWORD& error) {
  // A lingering library was told DLL_PROCESS_DETACH but never left memory. It counts as unloaded,
  // so it goes through Start again; the empty set says that no image is new, which leaves the
  // lingering ones it needs, itself included.
  if (!module.lingering) return AddReference(module);
  module.dl = dlopen(module.hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  ++module.loads;
  return Start(module, {}, error);
}

HMODULE ModuleTable::Load(const std::string& name, bool asDataFile, DWORD& error) {
  // Preset for the plain null returns below: an empty name, a built-in library switched off and a
  // file not found.
  error = ERROR_MOD_NOT_FOUND;
  if (name.empty()) return nullptr;
  const std::vector<LoadedImage> images = LoadedImages();
  if (!HasFolder(name)) {
    if (BuiltinLibrary* builtin = builtins_.Find(name)) {
      // A library switched off ends the search here; a file or loaded image of the same name does
      // not take its place.
      if (!builtin->installed) return nullptr;
      ++builtin->loads;
      return builtin->Handle();
    }
    for (const LoadedImage& image : images) {
      // An image already loaded wins over the data file flag, which matters only at the last line.
      if (MatchesBaseName(image.path, name)) return Reference(Adopt(image), error);
    }
  }
  const std::string host = FindModuleFile(name, images.empty() ? std::string() : images.front().path);
  if (host.empty()) return nullptr;
  // The file may be mapped already under this path; a second dlopen is then avoided and the
  // existing record gains the load.
  if (Module* loaded = ElfByPath(CanonicalPath(host))) return Reference(*loaded, error);
  return asDataFile ? LoadDataFile(host, error) : LoadElf(host, error);
}

HMODULE ModuleTable::LoadElf(const std::string& hostPath, DWORD& error) {
  std::set<uintptr_t> before;
  // Bases mapped before dlopen. What the list holds beyond them afterwards came with this load:
  // {A, B} before and {A, B, C, D} after makes C and D fresh.
  for (const LoadedImage& image : LoadedImages()) before.insert(image.base);
  const std::string canonical = CanonicalPath(hostPath);
  void* dl = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
  link_map* map = nullptr;
  if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    if (dl) dlclose(dl);
    error = ERROR_BAD_EXE_FORMAT;
    return nullptr;
  }
  // The loader may have found the library loaded under another path.
  const std::string mappedPath = CanonicalPath(map->l_name);
  Module* loaded = nullptr;
  std::set<uintptr_t> fresh;
  for (const LoadedImage& image : LoadedImages()) {
    if (!before.count(image.base)) {
      // Marks the image as one this table brought in. Images without the mark are never told
      // DLL_PROCESS_DETACH by Free and keep what they need mapped.
      Adopt(image).cameWithLoad = true;
      fresh.insert(image.base);
    }
    if (image.path == mappedPath) loaded = &Adopt(image);
  }
  if (!loaded) {
    dlclose(dl);
    error = ERROR_BAD_EXE_FORMAT;
    return nullptr;
  }
  // Each successful dlopen counts a reference. The record keeps one, so a second is given back at
  // once; the image stays mapped through the first.
  if (loaded->dl) {
    dlclose(dl);
  } else {
    loaded->dl = dl;
  }
  // Counted before DllMain runs, so that a FreeLibrary of another module from inside DllMain finds
  // this one in use.
  ++loaded->loads;
  return Start(*loaded, fresh, error);
}

HMODULE ModuleTable::Start(Module& loaded, const std::set<uintptr_t>& fresh, DWORD& error) {
  const std::vector<LoadedImage> images = LoadedImages();
  // Besides fresh images, lingering ones that this library needs must be attached again, since
  // they were told DLL_PROCESS_DETACH earlier.
  const std::set<uintptr_t> needed = NeededClosure(images, {reinterpret_cast<uintptr_t>(loaded.handle)});
  // Dependencies first: the loader lists them after the libraries that need them.
  std::vector<Module*> order;
  for (auto image = images.rbegin(); image != images.rend(); ++image) {
    auto found = modules_.find(image->base);
    if (found == modules_.end()) continue;
    Module& module = *found->second;
    if (fresh.count(image->base) || (module.lingering && needed.count(image->base))) {
      order.push_back(&module);
    }
  }
  // Puts the requested library last, whatever its place in the loader's list, and keeps the order
  // of the others. If A needs B, B is attached first and A after it.
  std::stable_partition(order.begin(), order.end(), [&loaded](const Module* module) { return module != &loaded; });
  std::vector<uintptr_t> started;
  for (Module* module : order) {
    // Cleared before Attach, so that a DllMain can already find these libraries by name. Their
    // addresses are kept, not pointers, because Prune below may destroy the records.
    module->lingering = false;
    started.push_back(reinterpret_cast<uintptr_t>(module->handle));
  }
  if (Attach(order)) return loaded.handle;
  // Attach has already told DLL_PROCESS_DETACH where it was due. What remains is to give up the
  // handle, drop the records of images that left, and mark those still mapped so that the next
  // load attaches them again.
  loaded.loads = 0;
  if (void* dl = std::exchange(loaded.dl, nullptr)) dlclose(dl);
  Prune();
  MarkLingering(started);
  error = ERROR_DLL_INIT_FAILED;
  return nullptr;
}

HMODULE ModuleTable::LoadDataFile(const std::string& hostPath, DWORD& error) {
  const std::string canonical = CanonicalPath(hostPath);
  for (auto& [handle, module] : modules_) {
    // Loading the same file again answers the same handle with one more load. The search compares
    // paths because the records are keyed by handle.
    if (module->kind == Module::Kind::kDataFile && module->hostPath == canonical) return AddReference(*module);
  }
  std::vector<uint8_t> bytes;
  std::unique_ptr<ResourceTable> resources;
  switch (ReadElfSection(canonical, kResourceSection, bytes)) {
    case ElfSectionRead::kUnreadable:
      error = ERROR_ACCESS_DENIED;
      return nullptr;
    case ElfSectionRead::kNotElf:
      error = ERROR_BAD_EXE_FORMAT;
      return nullptr;
    case ElfSectionRead::kNoSection:
      // An ELF file without a resource section loads all the same, with an empty table; a damaged
      // section fails the load.
      resources = std::make_unique<ResourceTable>();
      break;
    case ElfSectionRead::kFound:
      resources = ResourceTable::Parse(std::move(bytes));
      if (!resources) {
        error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
      }
      break;
  }
  auto module = std::make_unique<Module>();
  module->kind = Module::Kind::kDataFile;
  // Odd, as the load addresses of images never are.
  module->handle = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(module.get()) + 1);
  module->hostPath = canonical;
  module->resources = std::move(resources);
  module->loads = 1;
  // Copied first, because `module` is null once it has been moved into the map. The handle is also
  // the key, so Find reaches the record by it.
  const HMODULE handle = module->handle;
  modules_[reinterpret_cast<uintptr_t>(handle)] = std::move(module);
  return handle;
}

void* ModuleTable::OwnSymbol(const Module& module, const char* name) const {
  void* dl = module.dl;
  const bool temporary = !dl;
  // A dependency may have no stored handle. This one is borrowed for the lookup: RTLD_NOLOAD maps
  // nothing and gives null when the image is gone.
  if (temporary) dl = dlopen(module.program ? nullptr : module.hostPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!dl) return nullptr;
  void* symbol = dlsym(dl, name);
  Dl_info info;
  // dlsym also searches the libraries the module uses; only its own count.
  if (symbol && (!dladdr(symbol, &info) || info.dli_fbase != reinterpret_cast<void*>(module.handle))) {
    symbol = nullptr;
  }
  // Gives back just the borrowed reference; the symbol stays valid as long as whatever had the
  // image mapped before keeps it so.
  if (temporary) dlclose(dl);
  return symbol;
}

void ModuleTable::TellEntry(Module& module, DWORD reason, BOOL& answer) {
  auto entry = reinterpret_cast<DllEntry>(OwnSymbol(module, "DllMain"));
  // Without a DllMain `answer` keeps the caller's value, so callers set it to TRUE first.
  if (entry) answer = entry(module.handle, reason, nullptr);
}

bool ModuleTable::Attach(const std::vector<Module*>& order) {
  std::vector<Module*> attached;
  for (Module* module : order) {
    // A library without DllMain keeps attachOrder 0, which later keeps it out of the detach calls.
    if (!OwnSymbol(*module, "DllMain")) continue;
    module->attachOrder = ++attachCount_;
    BOOL answer = TRUE;
    TellEntry(*module, DLL_PROCESS_ATTACH, answer);
    if (answer) {
      attached.push_back(module);
      continue;
    }
    // The library that refused is told first, then those attached before it, latest first. With B
    // attached and A refusing, A is told, then B, and both are back at attachOrder 0.
    TellEntry(*module, DLL_PROCESS_DETACH, answer);
    module->attachOrder = 0;
    for (auto undo = attached.rbegin(); undo != attached.rend(); ++undo) {
      TellEntry(**undo, DLL_PROCESS_DETACH, answer);
      (*undo)->attachOrder = 0;
    }
    return false;
  }
  return true;
}

std::vector<uintptr_t> ModuleTable::DetachUnneeded() {
  // What stays mapped: whatever the table did not load, whatever is still
  // loaded by name, and everything those need.
  const std::vector<LoadedImage> images = LoadedImages();
  // The images that must stay. Say A was loaded and brought in B: once A's count is 0 neither is a
  // root and both go. If C, still loaded, also needs B, then B is in the closure and A goes alone.
  std::set<uintptr_t> roots;
  for (const LoadedImage& image : images) {
    auto found = modules_.find(image.base);
    const Module* module = found == modules_.end() ? nullptr : found->second.get();
    if (!module || !module->cameWithLoad || module->loads > 0) roots.insert(image.base);
  }
  const std::set<uintptr_t> needed = NeededClosure(images, roots);
  std::vector<Module*> leaving;
  std::vector<uintptr_t> unneeded;
  for (auto& [handle, module] : modules_) {
    if (module->kind != Module::Kind::kElf || !module->cameWithLoad || needed.count(handle)) continue;
    // Listed even without a DllMain: the caller marks every one that turns out to be still mapped.
    unneeded.push_back(handle);
    if (module->attachOrder) leaving.push_back(module.get());
  }
  // Latest attached first, so that a library is told before the dependencies that were attached
  // ahead of it.
  std::sort(leaving.begin(), leaving.end(),
            [](const Module* a, const Module* b) { return a->attachOrder > b->attachOrder; });
  for (Module* module : leaving) {
    BOOL ignored = TRUE;
    TellEntry(*module, DLL_PROCESS_DETACH, ignored);
    // Back to 0 so that a library the loader keeps mapped is not told a second time by a later
    // free.
    module->attachOrder = 0;
  }
  return unneeded;
}

void ModuleTable::MarkLingering(const std::vector<uintptr_t>& handles) {
  for (uintptr_t handle : handles) {
    auto found = modules_.find(handle);
    // Addresses whose records Prune has removed are passed over, so this comes after Prune.
    if (found != modules_.end()) found->second->lingering = true;
  }
}

// Compares the records with what the loader has mapped now. A record goes when its base is empty
// or holds another file; data files are never in that list and are left to Free. Pointers to
// removed modules are dead afterwards.
void ModuleTable::Prune() {
  std::map<uintptr_t, std::string> present;
  for (const LoadedImage& image : LoadedImages()) present.emplace(image.base, image.path);
  std::erase_if(modules_, [&present](const auto& entry) {
    const Module& module = *entry.second;
    if (module.kind != Module::Kind::kElf) return false;
    auto found = present.find(entry.first);
    return found == present.end() || found->second != module.hostPath;
  });
}

bool ModuleTable::Free(HMODULE handle, DWORD& error) {
  error = ERROR_INVALID_HANDLE;
  if (!handle) return false;
  if (BuiltinLibrary* builtin = builtins_.FromHandle(handle)) {
    // With no loads left, a resident library still answers true, while one loaded on demand fails
    // with ERROR_INVALID_HANDLE.
    if (builtin->loads) {
      --builtin->loads;
      return true;
    }
    return builtin->presence == BuiltinPresence::kResident;
  }
  Module* module = Find(handle);
  if (!module) return false;
  if (module->kind == Module::Kind::kDataFile) {
    // A data file's record starts with one load and is erased at zero, so the count here is at
    // least 1.
    if (--module->loads == 0) modules_.erase(reinterpret_cast<uintptr_t>(handle));
    return true;
  }
  // The program and the libraries it holds by itself stay.
  if (module->loads == 0 || --module->loads > 0) return true;
  // The handle is taken out of the record but closed only after DetachUnneeded, because DllMain
  // must still be mapped when it is called. Prune may then destroy the record, so `module` is not
  // used after it.
  void* dl = std::exchange(module->dl, nullptr);
  const std::vector<uintptr_t> unneeded = module->cameWithLoad ? DetachUnneeded() : std::vector<uintptr_t>();
  if (dl) dlclose(dl);
  Prune();
  MarkLingering(unneeded);
  return true;
}

HMODULE ModuleTable::HandleByName(const char* name) {
  if (!name) {
    Module* program = Find(nullptr);
    return program ? program->handle : nullptr;
  }
  const std::string query = name;
  if (HasFolder(query)) {
    Module* module = ElfByPath(CanonicalPath(MapPath(WithDefaultExtension(query).c_str())));
    // A lingering library is still mapped, but to callers it is unloaded.
    return module && !module->lingering ? module->handle : nullptr;
  }
  // A built-in name settles the answer: if that library is not loaded, no image of the same name
  // is looked for.
  if (BuiltinLibrary* builtin = builtins_.Find(query)) return builtin->Loaded() ? builtin->Handle() : nullptr;
  for (const LoadedImage& image : LoadedImages()) {
    if (!MatchesBaseName(image.path, query)) continue;
    Module& module = Adopt(image);
    // The search goes on past a lingering match, as another image may share the base name.
    if (!module.lingering) return module.handle;
  }
  return nullptr;
}

HMODULE ModuleTable::HandleByAddress(const void* address) {
  Dl_info info;
  // dladdr names the image that holds the address, and its base is the key of the record. Data
  // files are not mapped, so no address leads to them.
  if (!dladdr(address, &info) || !info.dli_fbase) return nullptr;
  Module* module = Find(static_cast<HMODULE>(info.dli_fbase));
  return module ? module->handle : nullptr;
}

bool ModuleTable::AddLoad(HMODULE handle) {
  if (BuiltinLibrary* builtin = builtins_.FromHandle(handle)) {
    ++builtin->loads;
    return true;
  }
  Module* module = Find(handle);
  if (!module) return false;
  AddReference(*module);
  return true;
}

FARPROC ModuleTable::Procedure(HMODULE handle, LPCSTR procName, DWORD& error) {
  error = ERROR_PROC_NOT_FOUND;
  // Ordinals can be answered only here; for other modules a value below 0x10000 is turned away
  // before it could be read as a string.
  if (BuiltinLibrary* builtin = builtins_.FromHandle(handle)) return builtins_.Resolve(*builtin, procName);
  Module* module = Find(handle);
  if (!module) {
    error = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  // ELF libraries have no ordinals, and data files no code.
  if (module->kind == Module::Kind::kDataFile || IS_INTRESOURCE(procName)) return nullptr;
  return reinterpret_cast<FARPROC>(OwnSymbol(*module, procName));
}

bool ModuleTable::HostPath(HMODULE handle, std::string& path) {
  if (builtins_.FromHandle(handle)) {
    // True with an empty path: the handle is known, but no file stands behind it. An unknown
    // handle answers false instead.
    path.clear();
    return true;
  }
  Module* module = Find(handle);
  if (!module) return false;
  path = module->hostPath;
  return true;
}

bool ModuleTable::WindowsPath(HMODULE handle, std::string& path) {
  if (BuiltinLibrary* builtin = builtins_.FromHandle(handle)) {
    // The path is composed from the registered name; no file has to exist there.
    path = FullWindowsPath((WindowsFolder() + "\\System32\\" + builtin->name).c_str());
    return true;
  }
  Module* module = Find(handle);
  if (!module) return false;
  path = WindowsPathOf(module->hostPath);
  return true;
}

// Null, with `error` set, means an unknown handle; a module without resources gives an empty table
// instead. The pointer belongs to the table and, except for built-in libraries, lasts as long as
// the module's record.
const ResourceTable* ModuleTable::Resources(HMODULE handle, DWORD& error) {
  static const ResourceTable kNone;
  if (builtins_.FromHandle(handle)) return &kNone;
  Module* module = Find(handle);
  if (!module) {
    error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return nullptr;
  }
  // Read from the file at the first request and kept in the record, the empty result too, so the
  // file is read once. Data files had theirs filled in when loaded.
  if (!module->resources) {
    std::vector<uint8_t> bytes;
    if (ReadElfSection(module->hostPath, kResourceSection, bytes) == ElfSectionRead::kFound) {
      module->resources = ResourceTable::Parse(std::move(bytes));
    }
    // A module whose table is damaged has no resources.
    if (!module->resources) module->resources = std::make_unique<ResourceTable>();
  }
  return module->resources.get();
}

}  // namespace zefwin
