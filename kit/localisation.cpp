// Localisation: loading a module's localisation file, the translation pair
// and the selection of the module whose texts are translated.
#include <cstring>
#include <string>

#include "kit_file.h"
#include "lk1.h"
#include "loc_file.h"
#include "text_copy.h"
#include "translation_store.h"
#include "win32/module.h"
#include "win32/path.h"

namespace {

// A localisation file larger than this is not one; it is not read.
constexpr long long kMaxLocFile = 4 * 1024 * 1024;

bool HasFolder(const std::string& name) { return name.find_first_of("\\/:") != std::string::npos; }

// The Windows path of the folder that holds this library, where the module's
// files are installed beside it.
std::string RuntimeFolder() {
  HMODULE runtime = nullptr;
  char path[MAX_PATH];
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&LkLoadLocalisation), &runtime)) {
    return std::string();
  }
  const DWORD length = GetModuleFileNameA(runtime, path, sizeof path);
  if (length == 0 || length >= sizeof path) return std::string();
  const std::string file(path, length);
  const size_t separator = file.rfind('\\');
  return separator == std::string::npos ? std::string() : file.substr(0, separator);
}

// A name without a folder is looked for beside the runtime, then in the
// Windows folder; a name with a folder is opened as it is.
std::unique_ptr<lk::KitFile> OpenLocFile(const std::string& name) {
  if (HasFolder(name)) return lk::KitFile::OpenRead(name.c_str());
  for (const std::string& folder : {RuntimeFolder(), zefwin::WindowsFolder()}) {
    if (folder.empty()) continue;
    if (auto file = lk::KitFile::OpenRead((folder + "\\" + name).c_str())) return file;
  }
  return nullptr;
}

std::string ReadWhole(lk::KitFile& file) {
  const long long size = file.Size();
  if (size < 0 || size > kMaxLocFile) return std::string();
  std::string contents(static_cast<size_t>(size), '\0');
  const long got = file.Read(contents.data(), static_cast<long>(contents.size()));
  contents.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return contents;
}

// The module a file belongs to: its name without folder and without anything
// from its first "." on ("KRV400.loc" belongs to KRV400).
std::string ModuleOfFile(const std::string& name) {
  const size_t folder = name.find_last_of("\\/:");
  std::string base = folder == std::string::npos ? name : name.substr(folder + 1);
  return base.substr(0, base.find('.'));
}

}  // namespace

// Loading replaces what the module had: a file that is missing or unreadable
// leaves the module without translations.
LK1_API void LkLoadLocalisation(const char* fileName) {
  if (!fileName || !*fileName) return;
  std::vector<lk::LocEntry> entries;
  if (std::unique_ptr<lk::KitFile> file = OpenLocFile(fileName)) entries = lk::ParseLocFile(ReadWhole(*file));
  lk::TranslationStore::Instance().Load(ModuleOfFile(fileName), entries);
}

LK1_API void* LkLookupTranslation(const char* text, long* length) {
  if (!text) {
    if (length) *length = 0;
    return nullptr;
  }
  const std::string* translation = lk::TranslationStore::Instance().Lookup(text);
  if (length) *length = static_cast<long>(translation ? translation->size() : std::strlen(text)) + 1;
  return const_cast<std::string*>(translation);
}

// Copies at most length bytes, so a length smaller than the one the lookup
// gave still ends in a terminator inside the destination.
LK1_API char* LkCopyTranslation(char* destination, void* translation, long length) {
  if (translation) lk::CopyText(destination, length, static_cast<const std::string*>(translation)->c_str());
  return destination;
}

LK1_API void LkSelectResourceModule(const char* moduleBaseName) {
  lk::TranslationStore::Instance().Select(moduleBaseName);
}
