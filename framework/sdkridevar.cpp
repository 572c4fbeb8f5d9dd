// The settings file cascade over the profile calls. The paths are built at
// each use, so that no module-wide state is kept and a settings folder that
// was removed meanwhile is made again.
#include "framework/sdkridevar.h"

#include <algorithm>
#include <vector>

#include "framework/sdktext.h"
#include "win32/file.h"
#include "win32/profile.h"
#include "win32/shell.h"

namespace {

constexpr DWORD kPathSize = MAX_PATH;
constexpr const char* kSettingsFolder = "OVRA Drivers";
// Where the settings folder goes when the shell cannot name the
// application-data folder: a folder of the Windows folder.
constexpr const char* kFallbackFolder = "korvane";

// What a read of a copy answers for a missing key, so that the next copy is
// asked. A text read compares without regard to case; a number read asks
// twice, so that a stored 203 or 175 is still found.
constexpr char kMissingText[] = "ERR5435454142677";
constexpr INT kMissingNumber = 203;
constexpr INT kMissingNumberAgain = 175;

using PathOfCopy = std::string (*)();
// The copies that may answer before the legacy one, in the order asked.
constexpr PathOfCopy kCascade[] = {&GetUserRidevarPath, &GetMachineRidevarPath};

std::string ApplicationDataFolder(int csidl) {
  char folder[kPathSize] = "";
  if (SHGetSpecialFolderPathA(nullptr, folder, csidl, FALSE)) return folder;
  const UINT length = GetWindowsDirectoryA(folder, kPathSize);
  std::string path = length > 0 && length < kPathSize ? folder : "";
  if (!path.empty() && path.back() == '\\') path.pop_back();
  path = path + "\\" + kFallbackFolder;
  // Without this folder the settings folder inside it could never be made,
  // and every setting written would be lost.
  CreateSettingsDirectory(path.c_str());
  return path;
}

std::string RidevarPath(int csidl) {
  std::string path = ApplicationDataFolder(csidl);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += kSettingsFolder;
  CreateSettingsDirectory(path.c_str());
  return path + "\\" + SDK_RIDEVAR_LEGACY;
}

long AsNumber(UINT value) { return static_cast<int32_t>(value); }

}  // namespace

std::string GetUserRidevarPath() { return RidevarPath(CSIDL_APPDATA); }

std::string GetMachineRidevarPath() { return RidevarPath(CSIDL_COMMON_APPDATA); }

void CreateSettingsDirectory(const char* path) {
  // An existing folder fails here and is what the caller wants; any other
  // failure leaves the profile calls to answer their defaults.
  CreateDirectoryA(path, nullptr);
}

long RidevarGetString(const char* section, const char* key, const char* defaultText, char* out, long size) {
  if (!out || size <= 0) return 0;
  // Room for the whole marker even when the caller's buffer is shorter, so
  // that a cut marker is never taken for a stored value.
  std::vector<char> text(std::max(static_cast<size_t>(size), sizeof kMissingText));
  for (const PathOfCopy path : kCascade) {
    GetPrivateProfileStringA(section, key, kMissingText, text.data(), static_cast<DWORD>(text.size()),
                             path().c_str());
    if (!SDKEqualsNoCase(text.data(), kMissingText)) return SDKCopyText(out, size, text.data());
  }
  return static_cast<long>(
      GetPrivateProfileStringA(section, key, defaultText, out, static_cast<DWORD>(size), SDK_RIDEVAR_LEGACY));
}

long RidevarGetInt(const char* section, const char* key, long defaultValue) {
  for (const PathOfCopy path : kCascade) {
    const std::string file = path();
    for (const INT missing : {kMissingNumber, kMissingNumberAgain}) {
      const long value = AsNumber(GetPrivateProfileIntA(section, key, missing, file.c_str()));
      if (value != missing) return value;
    }
  }
  return AsNumber(GetPrivateProfileIntA(section, key, static_cast<INT>(defaultValue), SDK_RIDEVAR_LEGACY));
}

long RidevarGetSection(const char* section, char* out, long size) {
  if (!out || size <= 0) return 0;
  for (const PathOfCopy path : kCascade) {
    const DWORD copied = GetPrivateProfileSectionA(section, out, static_cast<DWORD>(size), path().c_str());
    if (copied > 0) return static_cast<long>(copied);
  }
  return static_cast<long>(GetPrivateProfileSectionA(section, out, static_cast<DWORD>(size), SDK_RIDEVAR_LEGACY));
}

void RidevarWriteString(const char* section, const char* key, const char* value) {
  // The profile calls report nothing the driver could act on: a write that
  // did not land reads back as the caller's default.
  WritePrivateProfileStringA(section, key, value, GetUserRidevarPath().c_str());
}
