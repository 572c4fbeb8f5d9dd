// The driver object's construction and its life cycle.
#include "framework/sdkdrvr.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "kit/lk1.h"

namespace {

// The tags that the open prepares so that the host can select and share the
// scanner before the device is opened; the start leaves them alone.
constexpr const char* kConfigurationTags[] = {
    "ScannerID", "Configurations", "Rescan", "Config_1", "Config_2", "Config_3", "Config_4",
    "DefaultPageSize", "CopyrightInfo", "SelectedDeviceText", "NetworkConnectionInfo", "NetworkYieldProc",
    "NetworkYieldProcParam", "NetworkSocketHandle", "NetworkSocketTimeout", "NetworkNetworkConfig",
    "NetworkLocalConfig", "NetworkSharedConfig", "NetworkLocalSelected", "NetworkSharedSelected",
    "NetworkNetworkSelected", "NetworkAddServerType", "NetworkAddServerName", "NetworkAddServerIP",
    "NetworkAddServerPort", "NetworkAddShareName", "NetworkAddUserName", "NetworkAddTimeout",
    "NetworkPortNumberText", "NetworkIPText", "NetworkDisableNetworking", "NetworkDisableNetworkingDialog",
    "ProfileUseAdvancedConfig", "SupportsCitrix", "NotUsingCitrix", "WiaHandle",
};
static_assert(std::size(kConfigurationTags) == 36);

// Tags whose values the start keeps, so that a scanner selected before the
// start stays selected.
constexpr uint16_t kScannerIdTag = 1290;
constexpr uint16_t kKeptTagsFirst = 0x600;
constexpr uint16_t kKeptTagsLast = 0x604;
constexpr uint16_t kNoDefaultTag = 0x7FFF;
constexpr const char* kRescanTag = "Rescan";

bool KeepsValueAtStart(SDKTagBaseC& tag) {
  const uint16_t number = tag.GetNumber();
  return number == kScannerIdTag || (number >= kKeptTagsFirst && number <= kKeptTagsLast) ||
         number == kNoDefaultTag || strcmp(tag.GetName(), kRescanTag) == 0;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

SDKDriverBaseC::SDKDriverBaseC() : moduleName_(UpperCase(GetModuleBaseName())) {}

SDKDriverBaseC::~SDKDriverBaseC() = default;

bool SDKDriverBaseC::IsConfigurationTag(SDKTagBaseC& tag) {
  const char* name = tag.GetName();
  return std::any_of(std::begin(kConfigurationTags), std::end(kConfigurationTags),
                     [name](const char* config) { return strcmp(config, name) == 0; });
}

template <class Filter>
void SDKDriverBaseC::NumberTags(Filter filter) {
  for (SDKTagEntry& entry : tags_)
    if (filter(*entry.tag)) entry.number = entry.tag->GetNumber();
}

void SDKDriverBaseC::NumberAllTags() {
  NumberTags([](SDKTagBaseC&) { return true; });
}

void SDKDriverBaseC::OnNewDriver() {
  const SDKResourceGuardC resources(this);
  LkLoadLocalisation((moduleName_ + ".loc").c_str());
  for (SDKTagEntry& entry : tags_) {
    if (!IsConfigurationTag(*entry.tag)) continue;
    entry.tag->Init();
    entry.number = entry.tag->GetNumber();
    entry.tag->SetDefault();
  }
  started_ = false;
}

void SDKDriverBaseC::OnStartDriver() {
  NumberTags([](SDKTagBaseC& tag) { return !IsConfigurationTag(tag); });
  windowTag_ = GetTagByName("Window");
  {
    const SDKAllValuesScopeC allValues(*this);
    for (const SDKTagEntry& entry : tags_)
      if (!IsConfigurationTag(*entry.tag)) entry.tag->Init();
  }
  for (const SDKTagEntry& entry : tags_)
    if (!KeepsValueAtStart(*entry.tag)) entry.tag->SetDefault();
  started_ = true;
}

void SDKDriverBaseC::OnEndDriver() {
  if (callback_) {
    callback_(SDK_CALLBACK_DROPPED, 0, callbackContext_);
    callback_ = nullptr;
  }
}

void SDKDriverBaseC::SetHostCallback(SDKHostCallback callback, void* context) {
  const SDKHostCallback old = callback_;
  if (old && old != callback) old(SDK_CALLBACK_DROPPED, 0, callbackContext_);
  callback_ = callback;
  callbackContext_ = context;
  if (callback && callback != old && callback(SDK_CALLBACK_INSTALLED, 0, context) < 0) callback_ = nullptr;
}
