// The share list and the share folders: paths and the numbered share keys.
#include "transport/sdksharelist.h"

#include <cstdio>
#include <vector>

#include "framework/sdkpathname.h"
#include "framework/sdkridevar.h"
#include "include/sdknetdev.h"
#include "win32/environment.h"
#include "win32/file.h"
#include "win32/profile.h"
#include "win32/version.h"

namespace {

// Systems from this major version on keep settings in the user's folders.
constexpr DWORD kUserFoldersMajor = 6;
constexpr const char* kSetupFolder = "Network Setup";
constexpr const char* kOldSetupFolder = "korvane\\shared";
constexpr const char* kShareListFile = "\\zefshare.ini";
constexpr const char* kShareSettingsFile = "\\zefnets.ini";

// An empty path becomes a lone "\"; one that already ends in a separator, such as "C:\", is kept,
// so no separator is doubled.
std::string WithSeparator(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string ShareKey(long n) {
  char key[32];
  std::snprintf(key, sizeof key, "Share%ld", n);
  return key;
}

}  // namespace

// The size field must be set before the call, or the system refuses it. A failed call counts as an
// older system without user folders.
bool SDKHasUserFolders() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwMajorVersion >= kUserFoldersMajor;
}

std::string GetNetworkSetupFolder() {
  if (SDKHasUserFolders()) {
    // The settings file's own folder, which falls back to the Windows
    // folder the same way when the shell cannot name the user's folder.
    const std::string settings = GetUserRidevarPath();
    // The cut keeps the last "\": "C:\Data\a.ini" gives "C:\Data\Network Setup". A path without
    // one leaves just the folder name, since npos + 1 wraps to 0.
    return settings.substr(0, settings.rfind('\\') + 1) + kSetupFolder;
  }
  char windows[SDK_SHARE_TEXT_SIZE] = "";
  const UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  // When the buffer is too small the call returns the size it needs, so a length at or above the
  // buffer's size means there is no usable text.
  return WithSeparator(length < sizeof windows ? windows : "") + kOldSetupFolder;
}

std::string GetShareListPath() { return GetNetworkSetupFolder() + kShareListFile; }

std::string GetShareFolder(const std::string& share) { return WithSeparator(GetNetworkSetupFolder()) + share; }

std::string GetShareSettingsPath(const std::string& share) { return GetShareFolder(share) + kShareSettingsFile; }

// The absent marker is passed as the default text, which tells a missing key (-1) from a key with
// an empty value (0, a free slot).
long ReadShareEntry(long n, std::string& out) {
  std::vector<char> text(SDK_SHARE_TEXT_SIZE);
  GetPrivateProfileStringA(SDK_SHARE_SECTION_SHARED, ShareKey(n).c_str(), SDK_NETWORK_ENTRY_ABSENT, text.data(),
                           static_cast<DWORD>(text.size()), GetShareListPath().c_str());
  out = text.data();
  return out == SDK_NETWORK_ENTRY_ABSENT ? -1 : 0;
}

// A null share removes the key, while an empty text keeps it as a free slot.
void WriteShareEntry(long n, const char* share) {
  WritePrivateProfileStringA(SDK_SHARE_SECTION_SHARED, ShareKey(n).c_str(), share, GetShareListPath().c_str());
}

bool SDKIsShareFolderName(std::string_view share) { return SDKIsPathComponent(share); }

std::string SDKComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? name : "";
}
