// The network device's client side: selecting a shared scanner on another
// computer, listing the stored network scanner entries beside the local
// devices, and the remote device's inquiry and lock.
#include <cstring>

#include "framework/sdkdrvr.h"
#include "include/sdknetdev.h"

namespace {

constexpr WORD kWinsockVersion = MAKEWORD(2, 2);

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

SDKNetworkDevC::SDKNetworkDevC() {
  WSADATA data;
  winsockStarted_ = WSAStartup(kWinsockVersion, &data) == 0;
}

SDKNetworkDevC::~SDKNetworkDevC() {
  citrix_.Close();
  tcp_.Close();
  // Only a start that succeeded is balanced: another's would be ended.
  if (winsockStarted_) WSACleanup();
}

CSDKSocketBase& SDKNetworkDevC::GetSocket() {
  if (mode_ == Mode::kCitrix) return citrix_;
  return tcp_;
}

bool SDKNetworkDevC::IsBuildingDeviceList() const { return GetOwner() && GetOwner()->IsEnumeratingDevices(); }

long SDKNetworkDevC::LongSetting(const char* name) const {
  SDKTagBaseC* tag = GetOwner() ? GetOwner()->FindTagByName(name) : nullptr;
  return tag ? tag->GetLong(0) : 0;
}

std::string SDKNetworkDevC::TextSetting(const char* name) const {
  SDKTagBaseC* tag = GetOwner() ? GetOwner()->FindTagByName(name) : nullptr;
  return tag ? std::string(tag->GetAscii()) : std::string();
}

// ---- Selection ----

void SDKNetworkDevC::Select(const char* name) {
  if (StartsWith(name, SDK_NETWORK_NAME_PREFIX)) {
    SelectNetworkDevice(name);
    return;
  }
  if (StartsWith(name, SDK_CITRIX_NAME)) {
    SelectCitrixDevice();
    return;
  }
  network_ = false;
  SDKSTIPassthroughC::Select(name);
}

std::string SDKNetworkDevC::StoredUserName(const std::string& name) const {
  const std::string title = moduleBaseName_ + " on " + name;
  std::string connection;
  std::string userName;
  for (long n = 1; ReadNetworkEntry(n, moduleBaseName_.c_str(), connection, userName) == 0; ++n) {
    if (connection == title) return userName;
  }
  return std::string();
}

void SDKNetworkDevC::SelectNetworkDevice(const char* name) {
  SetStateFlag(0);
  if (NetworkingDisabled()) SDKThrow(SDK_ERR_NET_DISABLED);
  network_ = true;
  try {
    GetSocket().Close();
    mode_ = Mode::kTcp;
    // An opening from the settings file selects without listing first.
    moduleBaseName_ = GetModuleBaseName();
    const std::string userName = StoredUserName(name);
    uint32_t address = 0;
    uint32_t port = 0;
    std::string share;
    ParseNetworkConnection(name + std::strlen(SDK_NETWORK_NAME_PREFIX), address, port, share, nullptr, false);
    // An address that did not resolve (0) is no address either.
    if (address == INADDR_NONE || address == 0 || port == 0 || share.empty()) SDKThrow(SDK_ERR_BAD_NETWORK_NAME);
    tcp_.Connect(address, port);
    tcp_.ClientHandshake(share.c_str(), userName.c_str());
    ClearScsiMode();
  } catch (...) {
    network_ = false;
    throw;
  }
}

// The scanner of the ICA client machine, from inside the session.
void SDKNetworkDevC::SelectCitrixDevice() {
  SetStateFlag(0);
  if (NetworkingDisabled() || LongSetting("SupportsCitrix") == 0) SDKThrow(SDK_ERR_NET_DISABLED);
  network_ = true;
  try {
    GetSocket().Close();
    mode_ = Mode::kCitrix;
    citrix_.Open();
    citrix_.ClientHandshake(SDK_CITRIX_NAME, SDK_CITRIX_CLIENT_USER);
    ClearScsiMode();
  } catch (...) {
    network_ = false;
    throw;
  }
}

void SDKNetworkDevC::Deselect() {
  if (network_) {
    std::lock_guard<std::mutex> exchange(exchange_);
    try {
      GetSocket().SendTyped(nullptr, SocketPacketType::Close, SDK_PACKET_PLAIN);
      CSocketPacketResponse answer;
      GetSocket().ReceiveTyped(answer, SDK_NET_CLOSE_TIMEOUT);
    } catch (const SDKErrorC&) {
      // The conversation ends here whatever the serving end answers.
    }
  }
  GetSocket().Close();
  SDKSTIPassthroughC::Deselect();
}

// ---- Enumeration ----

void SDKNetworkDevC::EnumReset() {
  SDKSTIPassthroughC::EnumReset();
  entryIndex_ = 1;
  moduleBaseName_ = GetModuleBaseName();
  localWalkDone_ = false;
  citrixOffered_ = false;
}

bool SDKNetworkDevC::EnumNext(std::string* name, std::string* description) {
  // Inside an ICA session the client machine's scanner is the only one.
  if (LongSetting("SupportsCitrix") != 0 && CCitrixServer::IsICASession()) {
    if (citrixOffered_) return false;
    citrixOffered_ = true;
    if (name) *name = SDK_CITRIX_NAME;
    if (description) description->clear();
    return true;
  }
  if (!localWalkDone_) {
    if (SDKSTIPassthroughC::EnumNext(name, description)) return true;
    localWalkDone_ = true;
  }
  if (NetworkingDisabled()) return false;
  if (description) description->clear();
  std::string connection;
  std::string userName;
  while (ReadNetworkEntry(entryIndex_, moduleBaseName_.c_str(), connection, userName) == 0) {
    ++entryIndex_;
    const size_t at = connection.find(SDK_NETWORK_NAME_PREFIX);
    if (at == std::string::npos) continue;
    // A caller without a name slot still moves on, so that its walk ends.
    if (name) *name = connection.substr(at);
    return true;
  }
  return false;
}

// ---- The remote device stands in for the local one ----

bool SDKNetworkDevC::MatchInquiry(const char* hex, const char* mask, long length) {
  return network_ || SDKSTIPassthroughC::MatchInquiry(hex, mask, length);
}

void SDKNetworkDevC::LockDevice() {
  if (!network_) SDKSTIPassthroughC::LockDevice();
}

void SDKNetworkDevC::UnlockDevice() {
  if (!network_) SDKSTIPassthroughC::UnlockDevice();
}
