// The network manager's three lists. Host or dialog thread only.
#include "framework/sdknetlists.h"

#include <optional>
#include <vector>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "include/sdknetdev.h"
#include "transport/sdksharelist.h"
#include "win32/profile.h"

namespace {

// Builds the choices of three lists: the numbered network connections, this computer's own
// scanners, and those of them that are shared. Each request for a choice empties the entries, lets
// the list's BuildList fill them through Append, and puts in a placeholder if nothing came. The
// local and shared lists both start from a fresh enumeration of the device list. A share belongs
// to a device when the model and connection in its settings spell the device's text.
constexpr const char* kSharedAs = " (shared as ";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The texts of the device list, enumerated afresh, that name a scanner of
// this computer; none when the driver has no device list.
std::vector<std::string> LocalDevices(SDKDriverBaseC& driver) {
  std::vector<std::string> devices;
  ConfigListTagBaseC* list = driver.GetDeviceListTag();
  if (!list) return devices;
  list->ResetDeviceList();
  const std::unique_ptr<SDKChoiceBaseC> choice = list->CreateChoice();
  for (long k = 0; k < choice->GetCount(); ++k) {
    const std::string text = choice->GetText(k);
    // The marks are looked for anywhere in the text, not only at its start.
    if (!Contains(text, SDK_NETWORK_NAME_PREFIX) && !Contains(text, SDK_CITRIX_NAME)) devices.push_back(text);
  }
  return devices;
}

std::string ReadShareSetting(const std::string& settings, const char* key) {
  std::vector<char> value(SDK_SHARE_TEXT_SIZE);
  GetPrivateProfileStringA(SDK_SHARE_SECTION_SETTINGS, key, "", value.data(), static_cast<DWORD>(value.size()),
                           settings.c_str());
  // Stops at the first zero byte, so the unused rest of the buffer is not part of the text. A
  // missing key gives an empty text.
  return value.data();
}

// The device text "model on connection" that a share's settings name;
// none for a share name that is not a folder of the setup folder.
std::optional<std::string> SharedDeviceOf(const std::string& share) {
  // Tested before a path is made, so a name that is not a plain folder name never becomes part of
  // one.
  if (!SDKIsShareFolderName(share)) return std::nullopt;
  const std::string settings = GetShareSettingsPath(share);
  return ReadShareSetting(settings, SDK_KEY_MODEL) + std::string(SDK_DEVICE_TEXT_JOIN) +
         ReadShareSetting(settings, SDK_KEY_CONNECTION);
}

}  // namespace

std::unique_ptr<SDKChoiceBaseC> SDKNetworkListTagC::CreateOwnChoice() {
  count_ = 0;
  BuildList();
  // Keeps the list from being empty, as the first entry is also passed on as a value of its own
  // below.
  if (count_ == 0) Append(GetPlaceholder(), 0);
  return std::make_unique<SDKChoiceListAsciiC>(GetEntries(), entries_[0], GetValueLists());
}

void SDKNetworkListTagC::Append(const std::string& text, long first) {
  // Once the entries are full, further texts are dropped.
  if (count_ < entries_.size()) entries_[count_++] = SDKAsciiChoiceItemC(text.c_str(), first, 0);
}

void NetworkNetworkConfigTagBaseC::BuildList() {
  const std::string section = GetModuleBaseName();
  std::string connection;
  std::string userName;
  // Numbers start at 1 and end at the first entry that cannot be read. An empty connection is
  // passed over but keeps its number: with entry 2 empty, the list holds values 1 and 3.
  for (long n = 1; SDKNetworkDevC::ReadNetworkEntry(n, section.c_str(), connection, userName) == 0; ++n)
    if (!connection.empty()) Append(connection, n);
}

void NetworkLocalConfigTagBaseC::BuildList() {
  for (const std::string& device : LocalDevices(GetDriver())) Append(device, 0);
}

void NetworkSharedConfigTagBaseC::BuildList() {
  SDKDriverBaseC& driver = GetDriver();
  const std::vector<std::string> devices = LocalDevices(driver);
  // Nothing can be shared without a local device; the count stays 0 and the placeholder is shown.
  if (devices.empty()) return;
  const std::string computer = SDKComputerName();
  const SDKResourceGuardC resources(&driver);
  const std::string sharedAs = SDKTranslate(kSharedAs);
  std::string share;
  for (const std::string& device : devices) {
    // The shares are read through again for each device, so the list follows the device order and
    // a device shared twice appears twice.
    for (long n = 1; ReadShareEntry(n, share) == 0; ++n) {
      // The texts must match exactly, including case.
      if (share.empty() || SharedDeviceOf(share) != device) continue;
      // The closing bracket pairs with the one in the joining text: share "Scan" on computer "PC"
      // ends in "\\PC\Scan)".
      Append(device + sharedAs + "\\\\" + computer + "\\" + share + ")", 0);
    }
  }
}
