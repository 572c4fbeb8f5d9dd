// Reading the share list and the share settings. Runs on the thread of
// the conversation that asks.
#include "netsrv/sharedscanner.h"

#include <filesystem>
#include <string>

#include "framework/sdkdevlist.h"
#include "framework/sdktext.h"
#include "transport/sdksharelist.h"
#include "win32/path.h"
#include "win32/profile.h"

namespace zefnetsr {

namespace {

std::string SettingOf(const std::string& file, const char* key) {
  char value[SDK_SHARE_TEXT_SIZE] = "";
  GetPrivateProfileStringA(SDK_SHARE_SECTION_SETTINGS, key, "", value, sizeof value, file.c_str());
  return value;
}

// The share list's own spelling of the share, or nothing.
std::optional<std::string> ListedShare(const std::string& share) {
  std::string entry;
  for (long n = 1; ReadShareEntry(n, entry) == 0; ++n) {
    if (!entry.empty() && SDKEqualsNoCase(entry.c_str(), share.c_str())) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<SharedScanner> FindSharedScanner(const std::string& share) {
  // The name comes from the network: it must name one share folder.
  if (!SDKIsShareFolderName(share)) return std::nullopt;
  const std::optional<std::string> listed = ListedShare(share);
  if (!listed) return std::nullopt;
  const std::string settings = GetShareSettingsPath(*listed);
  SharedScanner scanner;
  scanner.share = *listed;
  scanner.driver = SettingOf(settings, SDK_SHARE_KEY_DRIVER);
  scanner.connection = SettingOf(settings, SDK_KEY_CONNECTION);
  scanner.timeoutSeconds = static_cast<long>(GetPrivateProfileIntA(SDK_SHARE_SECTION_SETTINGS, SDK_SHARE_KEY_TIMEOUT,
                                                                   0, settings.c_str()));
  // The driver becomes a module file name beside the server.
  if (!SDKIsShareFolderName(scanner.driver) || scanner.driver.find('.') != std::string::npos) return std::nullopt;
  if (scanner.connection.empty()) return std::nullopt;
  if (scanner.timeoutSeconds < 0) scanner.timeoutSeconds = 0;
  return scanner;
}

uint32_t ConfiguredPort() {
  return GetPrivateProfileIntA(SDK_SHARE_SECTION_OPTIONS, SDK_SHARE_KEY_PORT, 0, GetShareListPath().c_str());
}

void PublishPort(uint32_t port) {
  // A computer that shares nothing yet has no setup folder; the server is
  // no program of the driver's, so it makes the folder as a host program.
  std::error_code ignored;
  std::filesystem::create_directories(zefwin::MapPath(GetNetworkSetupFolder().c_str()), ignored);
  WritePrivateProfileStringA(SDK_SHARE_SECTION_OPTIONS, SDK_SHARE_KEY_PORT, std::to_string(port).c_str(),
                             GetShareListPath().c_str());
}

}  // namespace zefnetsr
