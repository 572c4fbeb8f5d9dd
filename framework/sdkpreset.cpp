// Presets: saving, loading, listing, comparing, deleting and importing the
// preset files, and the host messages that ask for it. Host thread only.
#include "framework/sdkpreset.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkinisect.h"
#include "framework/sdkkit.h"
#include "framework/sdkpathname.h"
#include "framework/sdkridevar.h"
#include "framework/sdktext.h"
#include "win32/crt.h"
#include "win32/file.h"
#include "win32/profile.h"

namespace {

// Characters a preset name never keeps in its file name.
constexpr std::string_view kUnsafeNameCharacters = "~`!@#$%^&*\\|\"':;?/.,<>";
// The folder, "\" and the name hold at most this many characters; the
// extension follows.
constexpr size_t kMaxPathBeforeExtension = 255;
// Counts the terminating null: saving cuts the text to 1023 characters, which is what the buffer
// in LoadPreset can hold.
constexpr size_t kDescriptionSize = 1024;
// A line break would end the entry in the settings file, so CR and LF are stored as characters 1
// and 2 and turned back by LoadPreset.
constexpr char kStoredCarriageReturn = 1;
constexpr char kStoredLineFeed = 2;
constexpr const char* kDescriptionKey = "Preset Description";
constexpr const char* kDriverKey = "Preset Driver";
constexpr const char* kDefaultDescription = "Default settings.";
constexpr long kUniqueIndexLast = 1000;

// Keys that never make two presets differ.
constexpr const char* kKeysNeverDiffering[] = {
    "ProfileNameSelect",       "ProfileUseAdvancedConfig", "ProfileNewDescription", "ProfileSetupDescription",
    kDescriptionKey,           "Preset",                   "Preset Protection",     kDriverKey,
};

bool NeverDiffers(const char* key) {
  return std::any_of(std::begin(kKeysNeverDiffering), std::end(kKeysNeverDiffering),
                     [key](const char* never) { return SDKEqualsNoCase(key, never); });
}

// The name is translated, so file names and comparisons must use this result and not
// SDK_DEFAULT_PRESET itself.
std::string DefaultPresetName() { return SDKTranslate(SDK_DEFAULT_PRESET); }

// The preset folder lies beside the machine's settings file.
std::string SettingsFolder() {
  // For example, "C:\Data\a.ini" gives "C:\Data". A path without "\" gives an empty text, which
  // GetPresetFolder passes on as "no folder".
  std::string path = GetMachineRidevarPath();
  const size_t separator = path.rfind('\\');
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

// Whether the text ends with "[digits]" (no digits allowed); where "[" is.
std::optional<size_t> TrailingIndex(const std::string& text) {
  // "Photo[12]" and "Photo[]" both give 5, the place of the bracket; "Photo[a]" gives nothing.
  if (text.empty() || text.back() != ']') return std::nullopt;
  const size_t open = text.rfind('[');
  if (open == std::string::npos) return std::nullopt;
  for (size_t i = open + 1; i + 1 < text.size(); ++i)
    if (!isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  return open;
}

}  // namespace

// Gives null before the driver has started as well as for an unknown name. Callers for which the
// setting is optional test for null; the others use GetProfileTag, which raises an error instead.
SDKTagBaseC* SDKDriverBaseC::FindProfileTag(const char* name) const {
  return IsStarted() ? FindTagByName(name) : nullptr;
}

SDKTagBaseC& SDKDriverBaseC::GetProfileTag(const char* name) const {
  SDKTagBaseC* tag = FindProfileTag(name);
  if (!tag) SDKThrow(SDK_ERR_NO_SUCH_TAG);
  return *tag;
}

// The text is copied into the result before the scope ends, so callers can go on to change the
// selection.
std::string SDKDriverBaseC::SelectedPresetName(SDKTagBaseC& select) {
  const SDKAllValuesScopeC allValues(*this);
  return select.GetAsciiValue();
}

void SDKDriverBaseC::MarkPresetsChanged() {
  if (SDKTagBaseC* update = FindProfileTag(SDK_PROFILE_DIALOG_UPDATE)) update->SetLong(0, 1);
}

// Builds settings folder, "Presets", module name and scanner name into one path, without creating
// anything. An empty scanner name falls back to the model number, such as "Model 150". An empty
// result means that there is no usable folder, and callers must test for it.
std::string SDKDriverBaseC::GetPresetFolder() {
  const std::string settings = SettingsFolder();
  if (settings.empty()) return std::string();
  std::string scanner;
  if (SDKTagBaseC* scannerId = FindTag(SDK_TAG_SCANNER_ID)) scanner = scannerId->GetAscii();
  if (scanner.empty()) scanner = "Model " + std::to_string(GetModelId());
  // The scanner's name comes from a setting: it names one folder or none.
  if (!SDKIsPathComponent(scanner)) return std::string();
  return settings + "\\Presets\\" + GetModuleName() + "\\" + scanner;
}

// Replaces one character by one, so the length stays: "a:b.c" becomes "a_b_c". Since dots are
// replaced too, ".." becomes "__" and the only dot in a preset's file name is that of the
// extension. Brackets are kept, because the default name and the numbered names contain them. Null
// gives an empty text.
std::string SDKDriverBaseC::SanitizePresetName(const char* name) {
  std::string sanitised = name ? name : "";
  for (char& c : sanitised)
    if (kUnsafeNameCharacters.find(c) != std::string_view::npos) c = '_';
  return sanitised;
}

std::string SDKDriverBaseC::GetPresetPath(const char* name) {
  const std::string folder = GetPresetFolder();
  if (folder.empty()) return std::string();
  std::string path = folder + "\\";
  if (path.size() >= kMaxPathBeforeExtension) return std::string();
  // If the folder with its "\" takes 240 characters, the name is cut to 15. The extension is added
  // after the cut, so a long name cannot lose it and drop out of the "*.ODP" search.
  const std::string file = SanitizePresetName(name).substr(0, kMaxPathBeforeExtension - path.size());
  if (!SDKIsPathComponent(file)) return std::string();
  return path + file + SDK_PRESET_EXTENSION;
}

// A name for which no path can be built counts as not existing.
bool SDKDriverBaseC::PresetExists(const char* name) {
  const std::string path = GetPresetPath(name);
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

long SDKDriverBaseC::WritePresetDescription(const char* text, const char* file) {
  std::string stored(text ? text : "");
  // The cut comes first, and the replacements below keep the length, so the stored text fits the
  // reading buffer.
  stored.resize(std::min(stored.size(), kDescriptionSize - 1));
  std::replace(stored.begin(), stored.end(), '\r', kStoredCarriageReturn);
  std::replace(stored.begin(), stored.end(), '\n', kStoredLineFeed);
  WritePrivateProfileStringA(SDK_PRESET_SECTION, kDescriptionKey, stored.c_str(), file);
  return 0;
}

long SDKDriverBaseC::SavePreset(long flags) {
  if (flags == 0) flags = SDK_PRESET_ALL;
  {
    // Stays in force until the values are written, so SaveTagsToFile also runs under it; it has
    // ended when the change is announced.
    const SDKAllValuesScopeC allValues(*this);
    SDKTagBaseC& newName = GetProfileTag(SDK_PROFILE_NEW_NAME);
    SDKTagBaseC& newDescription = GetProfileTag(SDK_PROFILE_NEW_DESCRIPTION);
    const std::string name = newName.GetAscii();
    if (name.empty()) SDKThrow(SDK_ERR_PRESET_NO_NAME);
    const std::string path = GetPresetPath(name.c_str());
    if (path.empty()) SDKThrow(SDK_ERR_PRESET_NO_PATH);
    // Creates the folders from the top down, since each needs its parent. The search starts behind
    // the first "\", so for "C:\Data\Presets\M\S\x.ODP" the first folder is "C:\Data" and the last
    // "C:\Data\Presets\M\S"; the file name is never taken for a folder. Results are ignored
    // because existing folders are normal.
    for (size_t separator = path.find('\\', path.find('\\') + 1); separator != std::string::npos;
         separator = path.find('\\', separator + 1))
      CreateSettingsDirectory(path.substr(0, separator).c_str());
    // Opening for appending creates a missing file and leaves an existing one as it is. A file
    // that cannot be written thus raises its error here, before any value is stored.
    FILE* created = zefwin_fopen(path.c_str(), "a");
    if (!created) SDKThrow(SDK_ERR_FILE_WRITE);
    fclose(created);
    if (flags & SDK_PRESET_VALUES) SaveTagsToFile(SDK_PRESET_SECTION, path.c_str());
    if (flags & SDK_PRESET_DESCRIPTION) WritePresetDescription(newDescription.GetAscii(), path.c_str());
    if (flags & SDK_PRESET_DRIVER)
      WritePrivateProfileStringA(SDK_PRESET_SECTION, kDriverKey, GetModuleName().c_str(), path.c_str());
  }
  MarkPresetsChanged();
  return 0;
}

long SDKDriverBaseC::SaveSelectedPreset(long flags) {
  SDKTagBaseC* newName = FindProfileTag(SDK_PROFILE_NEW_NAME);
  SDKTagBaseC* select = FindProfileTag(SDK_PROFILE_NAME_SELECT);
  if (!newName || !select) return 0;
  // A changed preset is saved under its proposed new name.
  const std::string name = select->GetAsciiValue();
  // SavePreset takes the name from the new-name setting, so the selected name is put there first.
  newName->SetAscii(name.c_str());
  const long result = SavePreset(flags);
  // Selected again from the copy read before the save, so the selection ends on the preset just
  // saved.
  select->SetAscii(name.c_str());
  return result;
}

long SDKDriverBaseC::LoadPreset() {
  SDKTagBaseC& select = GetProfileTag(SDK_PROFILE_NAME_SELECT);
  SDKTagBaseC& newDescription = GetProfileTag(SDK_PROFILE_NEW_DESCRIPTION);
  const std::string name = SelectedPresetName(select);
  if (name.empty()) SDKThrow(SDK_ERR_PRESET_NO_NAME);
  const std::string path = GetPresetPath(name.c_str());
  if (path.empty()) SDKThrow(SDK_ERR_PRESET_NO_PATH);
  // The path was worked out beforehand, so restoring the settings cannot change which file the
  // description is read from. The description is set last, so the file's text is the one that
  // remains.
  RestoreTagsFromFile(SDK_PRESET_SECTION, path.c_str());
  char description[kDescriptionSize] = "";
  // A preset without this key gives an empty text, which clears the former description.
  GetPrivateProfileStringA(SDK_PRESET_SECTION, kDescriptionKey, "", description, sizeof description, path.c_str());
  std::string text(description);
  std::replace(text.begin(), text.end(), kStoredCarriageReturn, '\r');
  std::replace(text.begin(), text.end(), kStoredLineFeed, '\n');
  newDescription.SetAscii(text.c_str());
  return 0;
}

// SavePreset writes the live settings, so the defaults are made current before the save. With
// `keep` the former values are put aside first and brought back at the end; without it the driver
// stays on the defaults.
void SDKDriverBaseC::ResetToDefaultPreset(bool keep) {
  if (keep) SaveValue(0);
  SetDefault(0);
  if (SDKTagBaseC* newName = FindProfileTag(SDK_PROFILE_NEW_NAME)) newName->SetAscii(DefaultPresetName().c_str());
  if (SDKTagBaseC* description = FindProfileTag(SDK_PROFILE_NEW_DESCRIPTION))
    description->SetAscii(SDKTranslate(kDefaultDescription).c_str());
  SavePreset(SDK_PRESET_ALL);
  if (keep) RestoreValue(0);
}

// The default preset comes first whether or not it has a file, and it counts towards the maximum:
// with 3, at most two files follow. Without a folder or any match it is the only item.
std::vector<SDKAsciiChoiceItemC> SDKDriverBaseC::ListPresets(long maximum) {
  const std::string defaultName = DefaultPresetName();
  std::vector<SDKAsciiChoiceItemC> items{{defaultName.c_str(), 0, 0}};
  const std::string folder = GetPresetFolder();
  if (folder.empty()) return items;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "\\*" + SDK_PRESET_EXTENSION).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return items;
  for (bool more = true; more && static_cast<long>(items.size()) < maximum; more = FindNextFileA(search, &found)) {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    // Removes the extension, so "Photo.ODP" is listed as "Photo". The names are those of the
    // files, with the replacements of SanitizePresetName already made.
    name = name.substr(0, name.rfind('.'));
    // The default preset's own file is skipped, as its item already heads the list.
    if (!SDKEqualsNoCase(name.c_str(), defaultName.c_str())) items.emplace_back(name.c_str(), 0, 0);
  }
  FindClose(search);
  return items;
}

// Decides whether a key with unequal values counts; this one accepts each difference, so the first
// one settles PresetsDiffer.
bool SDKDriverBaseC::CountPresetDifferences(const char*, const char*, const char*) { return true; }

// Walks the keys of the first file and looks each up in the second, so the order of the arguments
// matters: a key found only in the second file is not noticed. Values are compared without regard
// to case.
bool SDKDriverBaseC::PresetsDiffer(const char* fileA, const char* fileB) {
  SDKIniSectionReaderC a;
  SDKIniSectionReaderC b;
  a.Load(SDK_PRESET_SECTION, fileA);
  b.Load(SDK_PRESET_SECTION, fileB);
  a.First();
  const char* key = nullptr;
  const char* valueA = nullptr;
  while (a.Next(&key, &valueA) == 0) {
    if (NeverDiffers(key)) continue;
    const char* valueB = nullptr;
    if (b.Find(key, &valueB) == 0 && SDKEqualsNoCase(valueA, valueB)) continue;
    if (CountPresetDifferences(key, valueA, valueB)) return true;
  }
  return false;
}

// Returns a free name unchanged. If "Photo[3]" is taken, the number is dropped and "Photo[2]",
// "Photo[3]" and so on are tried up to "Photo[1000]", then "[2]Photo" and onwards.
std::string SDKDriverBaseC::MakeUniquePresetName(const char* name) {
  std::string base = name ? name : "";
  if (!PresetExists(base.c_str())) return base;
  // Without this, copies of copies would pile up numbers, as in "Photo[2][2]".
  if (const std::optional<size_t> open = TrailingIndex(base)) base.resize(*open);
  for (long n = 2; n <= kUniqueIndexLast; ++n) {
    const std::string candidate = base + "[" + std::to_string(n) + "]";
    if (!PresetExists(candidate.c_str())) return candidate;
  }
  // A name that fills the room left by GetPresetPath loses its suffix to the cut, so each
  // candidate above would lead to the same file. A number in front survives the cut.
  for (long n = 2;; ++n) {
    const std::string candidate = std::string("[").append(std::to_string(n)).append("]").append(base);
    if (!PresetExists(candidate.c_str())) return candidate;
  }
}

long SDKDriverBaseC::DeleteSelectedPreset() {
  SDKTagBaseC& select = GetProfileTag(SDK_PROFILE_NAME_SELECT);
  const std::string name = SelectedPresetName(select);
  if (name.empty()) SDKThrow(SDK_ERR_PRESET_NO_NAME);
  const std::string path = GetPresetPath(name.c_str());
  // Without a path there is no file to delete; the selection stays and nothing is announced.
  if (path.empty()) return 0;
  DeleteFileA(path.c_str());
  // The selection must not stay on a deleted preset, so it moves to the default one.
  select.SetAscii(DefaultPresetName().c_str());
  MarkPresetsChanged();
  return 0;
}

// DeleteSelectedPreset works on the selection, so the given name is selected for the deletion and
// the former selection is put back afterwards.
long SDKDriverBaseC::DeletePresetByName(const char* name) {
  SDKTagBaseC& select = GetProfileTag(SDK_PROFILE_NAME_SELECT);
  const std::string kept = SelectedPresetName(select);
  select.SetAscii(name ? name : "");
  const long result = DeleteSelectedPreset();
  // A selection of the deleted preset is no longer possible and is left.
  select.SetAscii(kept.c_str());
  return result;
}

// Reports failure by its return value, where saving and loading raise an error. The source needs a
// folder part: "a.ODP" alone is refused.
long SDKDriverBaseC::ImportPresetFile(const char* source) {
  const std::string path = source ? source : "";
  const size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return SDK_ERR_PRESET_IMPORT;
  const std::string name = path.substr(separator + 1);
  const std::string folder = GetPresetFolder();
  // The file name comes from outside: it names one file in the folder.
  if (folder.empty() || !SDKIsPathComponent(name)) return SDK_ERR_PRESET_IMPORT;
  // TRUE makes the copy fail when the file already exists, so an import never replaces a preset.
  if (!CopyFileA(path.c_str(), (folder + "\\" + name).c_str(), TRUE)) return SDK_ERR_PRESET_IMPORT;
  MarkPresetsChanged();
  return 0;
}

// ---- Host messages ----

long SDKDriverBaseC::OnSavePreset(const SDKHostMessage& m) { return SavePreset(reinterpret_cast<long>(m.p2)); }

long SDKDriverBaseC::OnDeletePreset(const SDKHostMessage& m) {
  return DeletePresetByName(static_cast<const char*>(m.p2));
}

long SDKDriverBaseC::OnImportPreset(const SDKHostMessage& m) {
  return ImportPresetFile(static_cast<const char*>(m.p2));
}
