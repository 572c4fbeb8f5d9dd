// The preset folder's backup, with which the settings dialog runs as a
// transaction: copied into a fresh temporary folder before the dialog, put
// back after a cancel, dropped afterwards. File failures are ignored: the
// presets stay as they are. Host thread only.
#include <cstdio>
#include <functional>
#include <string>

#include "framework/sdkdrvr.h"
#include "framework/sdkpreset.h"
#include "win32/file.h"

namespace {

constexpr const char* kBackupPrefix = "ZEFPRETMP";
constexpr long kBackupNumbers = 5000;
constexpr DWORD kTempPathSize = 1024;
// The shortest folder path whose files are ever deleted.
constexpr size_t kShortestDeletedFolder = 11;

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::string TempFolder() {
  char buffer[kTempPathSize] = "";
  const DWORD length = GetTempPathA(kTempPathSize, buffer);
  return WithSeparator(length > 0 && length < kTempPathSize ? buffer : "");
}

// Runs `visit` on the name of every file directly inside the folder; names
// that start with "." and subfolders are passed over.
void ForEachFile(const std::string& folder, const std::function<void(const std::string&)>& visit) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((WithSeparator(folder) + "*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.cFileName[0] == '.' || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    visit(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void CopyFolderFiles(const std::string& from, const std::string& to) {
  ForEachFile(from, [&](const std::string& name) {
    CopyFileA((WithSeparator(from) + name).c_str(), (WithSeparator(to) + name).c_str(), FALSE);
  });
}

}  // namespace

void DeleteFolderFiles(const char* folder) {
  const std::string path = folder ? folder : "";
  if (path.size() < kShortestDeletedFolder || path.front() == '\\' || path.back() == '\\') return;
  ForEachFile(path, [&](const std::string& name) { DeleteFileA((path + "\\" + name).c_str()); });
}

bool SDKDriverBaseC::IsPresetBackup() const {
  const std::string prefix = TempFolder() + kBackupPrefix;
  return presetBackup_.compare(0, prefix.size(), prefix) == 0 && presetBackup_.size() > prefix.size();
}

void SDKDriverBaseC::BackupPresets() {
  presetBackup_.clear();
  const std::string temp = TempFolder();
  for (long n = 0; n < kBackupNumbers; ++n) {
    char number[8];
    snprintf(number, sizeof number, "%04ld", n);
    const std::string candidate = temp + kBackupPrefix + number;
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      presetBackup_ = candidate;
      break;
    }
  }
  if (!presetBackup_.empty()) CopyFolderFiles(GetPresetFolder(), presetBackup_);
}

void SDKDriverBaseC::RestorePresetsBackup() {
  if (!IsPresetBackup()) return;
  const std::string folder = GetPresetFolder();
  DeleteFolderFiles(folder.c_str());
  CopyFolderFiles(presetBackup_, folder);
  DeletePresetsBackup();
}

void SDKDriverBaseC::DeletePresetsBackup() {
  if (!IsPresetBackup()) return;
  DeleteFolderFiles(presetBackup_.c_str());
  RemoveDirectoryA(presetBackup_.c_str());
  presetBackup_.clear();
}
