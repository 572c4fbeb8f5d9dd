// The stored network scanner entries, and the connection texts that name
// a shared scanner: an address with port and share, or a computer and share
// whose share settings name the port.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/sdkpathname.h"
#include "framework/sdkridevar.h"
#include "framework/sdktext.h"
#include "include/sdknetdev.h"
#include "win32/profile.h"

namespace {

// The keys of entry n are these names, "/" and n in at least three digits.
constexpr const char* kConnectionKey = "Network.Connection";
constexpr const char* kUserNameKey = "Network.UserName";
constexpr const char* kShareSettingsFile = "\\zefnets.ini";
constexpr const char* kShareListFile = "zefshare.ini";
constexpr uint32_t kLargestPort = 0xFFFF;

// One stored value; false when the key is missing.
bool ReadEntryValue(const char* name, long n, const char* section, std::string& out) {
  char key[64];
  std::snprintf(key, sizeof key, "%s/%03ld", name, n);
  std::vector<char> buffer(SDK_NETWORK_ENTRY_SIZE);
  RidevarGetString(section, key, SDK_NETWORK_ENTRY_ABSENT, buffer.data(), SDK_NETWORK_ENTRY_SIZE);
  out = buffer.data();
  return out != SDK_NETWORK_ENTRY_ABSENT;
}

bool IsAddressText(std::string_view text) { return text.find_first_not_of("0123456789.") == std::string_view::npos; }

// The decimal port at the start of the text; 0 for none or one past the
// largest port, which no connection can use.
uint32_t PortOf(std::string_view text) {
  uint32_t port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    port = port * 10 + static_cast<uint32_t>(c - '0');
    if (port > kLargestPort) return 0;
  }
  return port;
}

// The components of a path that begins with two backslashes ("\\a\b\c");
// none when it does not, or when a component is not one.
std::vector<std::string_view> NetworkPathComponents(std::string_view path) {
  if (path.substr(0, 2) != "\\\\") return {};
  std::vector<std::string_view> components;
  path.remove_prefix(2);
  for (;;) {
    const size_t separator = path.find('\\');
    const std::string_view component = path.substr(0, separator);
    if (!SDKIsPathComponent(component)) return {};
    components.push_back(component);
    if (separator == std::string_view::npos) return components;
    path.remove_prefix(separator + 1);
  }
}

// The port a computer publishes for its share: its share settings name the
// share list, whose options hold the port. Both paths stay on that
// computer's shares. Nothing when either cannot be read.
std::optional<uint32_t> SharedPortOf(std::string_view text) {
  if (NetworkPathComponents(text).size() != 2) return std::nullopt;
  const std::string settings = std::string(text) + kShareSettingsFile;
  char shareList[SDK_NETWORK_ENTRY_SIZE];
  GetPrivateProfileStringA("Settings", "ZefNetINILoc", "", shareList, sizeof shareList, settings.c_str());
  const std::vector<std::string_view> where = NetworkPathComponents(shareList);
  if (where.size() != 3 || !SDKEqualsNoCase(std::string(where[2]).c_str(), kShareListFile)) return std::nullopt;
  const UINT port = GetPrivateProfileIntA("Options", "Port Number", 0, shareList);
  return port <= kLargestPort ? port : 0;
}

}  // namespace

long SDKNetworkDevC::ReadNetworkEntry(long n, const char* section, std::string& connection, std::string& userName) {
  if (!ReadEntryValue(kConnectionKey, n, section, connection)) return -1;
  if (!ReadEntryValue(kUserNameKey, n, section, userName)) return -1;
  return 0;
}

long SDKNetworkDevC::ParseNetworkConnection(const char* text, uint32_t& address, uint32_t& port, std::string& share,
                                            std::string* computer, bool noLookup) {
  address = 0;
  port = 0;
  share.clear();
  std::string_view rest(text);
  const size_t colon = rest.find(':');
  if (colon != std::string_view::npos && IsAddressText(rest.substr(0, colon))) {
    const size_t separator = rest.find('\\');
    if (separator != std::string_view::npos) {
      share = rest.substr(separator + 1);
      rest = rest.substr(0, separator);
    }
    port = PortOf(rest.substr(colon + 1));
    address = inet_addr(std::string(rest.substr(0, colon)).c_str());
    return 0;
  }
  if (!noLookup) {
    const std::optional<uint32_t> shared = SharedPortOf(rest);
    if (!shared) return -1;
    port = *shared;
  }
  if (rest.size() < 3) return 0;
  rest.remove_prefix(2);
  const size_t separator = rest.find('\\');
  const std::string name(rest.substr(0, separator));
  if (separator != std::string_view::npos) share = rest.substr(separator + 1);
  if (computer) *computer = name;
  if (!noLookup) {
    const hostent* host = gethostbyname(name.c_str());
    if (host && host->h_addr_list && host->h_addr_list[0]) {
      in_addr first;
      std::memcpy(&first, host->h_addr_list[0], sizeof first);
      address = first.s_addr;
    }
  }
  return 0;
}
