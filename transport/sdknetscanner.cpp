/*
 * Keeps the numbered network scanner entries of the module's settings section. Adding turns the
 * add dialog's settings into a connection text, puts the module name before it and stores the
 * result with the user name. Removing blanks both values of an entry and leaves the later entries
 * at their numbers, and a later add fills the blank slot.
 */
#include "transport/sdknetscanner.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "framework/sdkdrvr.h"
#include "framework/sdkridevar.h"
#include "framework/sdkstdtags.h"
#include "framework/sdktext.h"
#include "include/sdk.h"
#include "include/sdknetdev.h"
#include "transport/sdknetbox.h"
#include "transport/sdksharelist.h"

namespace {

constexpr long kLargestPort = 65535;
// StoredUserName rebuilds a title from the module name, " on " and the selected name, and readers
// cut it at SDK_NETWORK_NAME_PREFIX, so this text must agree with both.
constexpr const char* kTitleJoin = " on Network - ";
constexpr const char* kIncomplete = "Incorrect information or not enough information provided to create a connection.";
constexpr const char* kDuplicate =
    "There appears to already be a network scanner configured with that name.  Please choose another name.";

// Tests the characters, not the form: "10.1" passes, and so does an empty text.
bool IsAddressText(std::string_view text) { return text.find_first_not_of("0123456789.") == std::string_view::npos; }

// Must build the same keys as ReadEntryValue: entry 7 gives "Network.UserName/007".
std::string EntryKey(const char* name, long n) {
  char key[64];
  std::snprintf(key, sizeof key, "%s/%03ld", name, n);
  return key;
}

SDKTagBaseC& Setting(SDKDriverBaseC& driver, const char* name) { return SDKRequiredTag(driver.FindTagByName(name)); }

std::string TextOf(SDKDriverBaseC& driver, const char* name) {
  const char* text = Setting(driver, name).GetAscii();
  return text ? text : "";
}

// The connection the dialog's fields name; false when they name none. The
// server and the share each stay one component of the network path.
bool ConnectionOf(SDKDriverBaseC& driver, std::string& connection) {
  const std::string share = TextOf(driver, "NetworkAddShareName");
  if (!SDKIsShareFolderName(share)) return false;
  if (Setting(driver, "NetworkAddServerType").GetLong(0) == 0) {
    const std::string name = TextOf(driver, "NetworkAddServerName");
    if (!SDKIsShareFolderName(name)) return false;
    // A name of digits and dots alone, such as "1234", counts as an address there and is refused
    // for its port 0.
    return FormatNetworkConnection(connection, name.c_str(), 0, share.c_str()) == 0;
  }
  const std::string address = TextOf(driver, "NetworkAddServerIP");
  const long port = Setting(driver, "NetworkAddServerPort").GetLong(0);
  if (!SDKIsShareFolderName(address) || port < 1 || port > kLargestPort) return false;
  return FormatNetworkConnection(connection, address.c_str(), port, share.c_str()) == 0;
}

}  // namespace

long WriteNetworkEntry(long n, const char* section, const char* title, const char* userName) {
  RidevarWriteString(section, EntryKey("Network.Connection", n).c_str(), title);
  RidevarWriteString(section, EntryKey("Network.UserName", n).c_str(), userName);
  return 0;
}

long FormatNetworkConnection(std::string& out, const char* server, long port, const char* share) {
  out.clear();
  if (!server || !share) return -1;
  if (!*server) return 0;
  if (IsAddressText(server)) {
    if (port == 0) return -1;
    out = std::string(server) + ":" + std::to_string(port) + "\\" + share;
    return 0;
  }
  out = std::string("\\\\") + server + "\\" + share;
  return 0;
}

long SDKNetworkScannersC::AddNetworkScanner(uint32_t flags) {
  std::string connection;
  if (!ConnectionOf(driver_, connection))
    return SDKNetworkRefusal(driver_, flags, kIncomplete, SDK_ERR_CANCELLED, SDK_ERR_BAD_NETWORK_NAME);
  const std::string section = GetModuleBaseName();
  const std::string title = section + kTitleJoin + connection;
  std::string stored;
  std::string userName;
  long freeSlot = 0;
  long n = 1;
  // The walk runs to the first missing entry, since a duplicate may follow a blank slot. With
  // entries 1 and 3 in use and 2 blank, the new one goes to 2; with no blank it goes to 4.
  for (; SDKNetworkDevC::ReadNetworkEntry(n, section.c_str(), stored, userName) == 0; ++n) {
    if (SDKEqualsNoCase(stored.c_str(), title.c_str()))
      return SDKNetworkRefusal(driver_, flags, kDuplicate, SDK_ERR_CANCELLED, SDK_ERR_BAD_NETWORK_NAME);
    if (freeSlot == 0 && stored.empty() && userName.empty()) freeSlot = n;
  }
  WriteNetworkEntry(freeSlot ? freeSlot : n, section.c_str(), title.c_str(),
                    TextOf(driver_, "NetworkAddUserName").c_str());
  return 0;
}

long SDKNetworkScannersC::RemoveNetworkScanner() {
  SDKTagBaseC& list = Setting(driver_, "NetworkNetworkConfig");
  const std::string selected = list.GetAscii() ? list.GetAscii() : "";
  // The position found serves as the entry number, so the list must keep the order of the entries.
  const long n = list.CreateChoice()->FindText(selected.c_str(), nullptr);
  WriteNetworkEntry(n, GetModuleBaseName().c_str(), "", "");
  list.CreateChoice();
  return 0;
}
