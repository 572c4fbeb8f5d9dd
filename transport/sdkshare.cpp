// Sharing and unsharing this computer's scanners. Dialog or host thread.
#include "transport/sdkshare.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkridevar.h"
#include "framework/sdkstdtags.h"
#include "framework/sdktext.h"
#include "include/sdk.h"
#include "transport/sdknetbox.h"
#include "transport/sdknetshare.h"
#include "transport/sdksharelist.h"
#include "win32/file.h"
#include "win32/profile.h"

namespace {

// EnsureShareRoot tries these in order and keeps the first one the network accepts.
constexpr const char* kRootNames[] = {"ZEFSHARE", "ZEFNETSH", "ZEFELSHR"};
// The model and the connection of a shared scanner keep at most this many
// characters each.
constexpr size_t kDevicePartLength = 255;
constexpr const char* kNameTaken =
    "There appears to already be a scanner shared by that name.  Please choose another name.";
constexpr const char* kCannotShare =
    "The scanner can't be shared with that name.  There may already be a shared resource with that name.  Please "
    "choose another name.";

std::string TextOf(SDKDriverBaseC& driver, const char* name) {
  const char* text = SDKRequiredTag(driver.FindTagByName(name)).GetAscii();
  return text ? text : "";
}

// A missing file, section or key reads as "", just like an empty value. Longer values are cut to
// fit the buffer.
std::string ShareListValue(const char* section, const char* key) {
  char value[SDK_SHARE_TEXT_SIZE] = "";
  GetPrivateProfileStringA(section, key, "", value, sizeof value, GetShareListPath().c_str());
  return value;
}

}  // namespace

void EnsureShareRoot() {
  const std::string folder = GetNetworkSetupFolder();
  // Every level from the first below the drive.
  for (size_t at = folder.find('\\', folder.find('\\') + 1); at != std::string::npos; at = folder.find('\\', at + 1))
    CreateSettingsDirectory(folder.substr(0, at).c_str());
  // The loop above stops at the last backslash: for C:\A\B it makes C:\A, and this call makes
  // C:\A\B.
  CreateSettingsDirectory(folder.c_str());
  // A recorded root means that the folder was published before, so it is not shared a second time.
  if (!ShareListValue(SDK_SHARE_SECTION_OPTIONS, SDK_SHARE_KEY_ROOT).empty()) return;
  for (const char* name : kRootNames) {
    std::string published = folder;
    std::string root = name;
    if (AddNetworkShare(published, root, SDK_SHARE_REMARK) != 0) continue;
    // Recorded only once the share exists. ShareScanner reads the name back to build the location
    // of the list.
    WritePrivateProfileStringA(SDK_SHARE_SECTION_OPTIONS, SDK_SHARE_KEY_ROOT, root.c_str(), GetShareListPath().c_str());
    return;
  }
  SDKThrow(SDK_ERR_SHARE_REFUSED);
}

long SDKScannerSharingC::ShareScanner(uint32_t flags) {
  std::string share = TextOf(driver_, "NetworkAddShareName");
  const long timeout = SDKRequiredTag(driver_.FindTagByName("NetworkAddTimeout")).GetLong(0);
  const std::string device = TextOf(driver_, "NetworkLocalConfig");
  if (SDKEqualsNoCase(device.c_str(), "None")) return SDK_ERR_NOT_SUPPORTED;
  // The name becomes a folder and a network share: one folder name only.
  if (!SDKIsShareFolderName(share))
    return SDKNetworkRefusal(driver_, flags, kCannotShare, SDK_ERR_SHARE_REFUSED, SDK_ERR_SHARE_REFUSED);
  const size_t join = device.find(SDK_DEVICE_TEXT_JOIN);
  // Without a join `join` is npos, so the minimum is 255 and the text as a whole, up to that
  // length, is the model; the connection is then empty.
  const std::string model = device.substr(0, std::min(join, kDevicePartLength));
  const std::string connection =
      join == std::string::npos ? "" : device.substr(join + SDK_DEVICE_TEXT_JOIN.size(), kDevicePartLength);
  const std::string section = GetModuleBaseName();

  EnsureShareRoot();
  std::string folder = GetShareFolder(share);
  const std::string settings = GetShareSettingsPath(share);
  // An existing settings file marks the name as taken. Tested before the folder is made and
  // published, so that a share already there is left alone.
  if (GetFileAttributesA(settings.c_str()) != INVALID_FILE_ATTRIBUTES)
    return SDKNetworkRefusal(driver_, flags, kNameTaken, SDK_ERR_NOT_SUPPORTED, SDK_ERR_BAD_NETWORK_NAME);
  CreateSettingsDirectory(folder.c_str());
  if (AddNetworkShare(folder, share, SDK_SHARE_REMARK) != 0)
    return SDKNetworkRefusal(driver_, flags, kCannotShare, SDK_ERR_SHARE_REFUSED, SDK_ERR_SHARE_REFUSED);

  const char* file = settings.c_str();
  WritePrivateProfileStringA(SDK_SHARE_SECTION_SETTINGS, SDK_SHARE_KEY_DRIVER, section.c_str(), file);
  WritePrivateProfileStringA(SDK_SHARE_SECTION_SETTINGS, SDK_KEY_MODEL, model.c_str(), file);
  WritePrivateProfileStringA(SDK_SHARE_SECTION_SETTINGS, SDK_KEY_CONNECTION, connection.c_str(), file);
  WritePrivateProfileStringA(SDK_SHARE_SECTION_SETTINGS, SDK_SHARE_KEY_TIMEOUT, std::to_string(timeout).c_str(), file);
  const std::string root = ShareListValue(SDK_SHARE_SECTION_OPTIONS, SDK_SHARE_KEY_ROOT);
  // For a computer PC and the root ZEFSHARE this is \\PC\ZEFSHARE\zefshare.ini. The root is known
  // only after EnsureShareRoot has run.
  const std::string location = "\\\\" + SDKComputerName() + "\\" + root + "\\zefshare.ini";
  WritePrivateProfileStringA(SDK_SHARE_SECTION_SETTINGS, SDK_SHARE_KEY_LIST_LOCATION, location.c_str(), file);

  // Finds the first free number, counting from 1: an entry that is empty or cannot be read. With 1
  // and 3 in use and 2 emptied by UnshareScanner, the new share becomes 2.
  long n = 1;
  for (std::string entry; ReadShareEntry(n, entry) == 0 && !entry.empty();) ++n;
  WriteShareEntry(n, share.c_str());
  return 0;
}

long SDKScannerSharingC::UnshareScanner(const char* requested) {
  std::string share = requested ? requested : "";
  for (char& c : share) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Checked before the name becomes part of paths that are deleted below. A name that cannot be a
  // share leaves nothing to do, which is no error.
  if (!SDKIsShareFolderName(share)) return 0;
  const std::string settings = GetShareSettingsPath(share);
  char owner[SDK_SHARE_TEXT_SIZE] = "";
  GetPrivateProfileStringA(SDK_SHARE_SECTION_SETTINGS, SDK_SHARE_KEY_DRIVER, "", owner, sizeof owner, settings.c_str());
  // Only shares made by this driver are removed. A missing settings file leaves the owner empty,
  // which ends here as well.
  if (!SDKEqualsNoCase(owner, GetModuleBaseName().c_str())) return 0;
  // The file goes before its folder, since RemoveDirectoryA removes only an empty one.
  DeleteFileA(settings.c_str());
  RemoveNetworkShare(share);
  RemoveDirectoryA(GetShareFolder(share).c_str());
  std::string entry;
  // Goes on past empty entries, because earlier removals leave gaps, and ends at the first one
  // that cannot be read.
  for (long n = 1; ReadShareEntry(n, entry) == 0; ++n) {
    if (!SDKEqualsNoCase(entry.c_str(), share.c_str())) continue;
    // Emptied, not closed up, so the other shares keep their numbers and ShareScanner can use this
    // one again.
    WriteShareEntry(n, "");
    break;
  }
  return 0;
}
