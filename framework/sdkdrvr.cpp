// The driver object's construction and its life cycle: the open prepares
// the configuration tags, the start opens the device, sets up the
// capabilities and publishes every other tag, and the end closes the
// transport. Host thread only.
#include "framework/sdkdrvr.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "framework/sdkdevlist.h"
#include "include/ipmgr.h"
#include "include/sdkipstage.h"
#include "include/sdkdef.h"
#include "kit/lk1.h"
#include "ui/sdkdlghook.h"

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

// The start's lookups: by host number, or by name (case folded).
struct StartLookupC {
  SDKStartTag slot;
  uint16_t number;
  const char* name;
};
constexpr StartLookupC kStartLookups[] = {
    {SDKStartTag::SamplesPerPixel, 277, nullptr},  {SDKStartTag::BitsPerSample, 258, nullptr},
    {SDKStartTag::Compression, 259, nullptr},      {SDKStartTag::PhotoMetric, 262, nullptr},
    {SDKStartTag::XResolution, 282, nullptr},      {SDKStartTag::YResolution, 283, nullptr},
    {SDKStartTag::PageSize, 1294, nullptr},        {SDKStartTag::XPosition, 286, nullptr},
    {SDKStartTag::YPosition, 287, nullptr},        {SDKStartTag::ImageWidth, 256, nullptr},
    {SDKStartTag::ImageLength, 257, nullptr},      {SDKStartTag::Brightness, 1282, nullptr},
    {SDKStartTag::Contrast, 1281, nullptr},        {SDKStartTag::Window, 0, "Window"},
    {SDKStartTag::Mode, 0, "Mode"},                {SDKStartTag::Units, 0, "Units"},
    {SDKStartTag::XPositionInch, 0, "XPositionInch"},
    {SDKStartTag::YPositionInch, 0, "YPositionInch"},
    {SDKStartTag::ImageWidthInch, 0, "ImageWidthInch"},
    {SDKStartTag::ImageLengthInch, 0, "ImageLengthInch"},
    {SDKStartTag::BrightnessAuto, 0, "BrightnessAuto"},
    {SDKStartTag::BrightnessManual, 0, "BrightnessManual"},
    {SDKStartTag::ContrastAuto, 0, "ContrastAuto"},
    {SDKStartTag::ContrastManual, 0, "ContrastManual"},
};
static_assert(std::size(kStartLookups) == static_cast<size_t>(SDKStartTag::Count));

// The kit's own table: the end pair alone.
SDKDefPair kNoCapabilities[] = {{SDK_DEF_END, 0}};

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

SDKDriverBaseC::SDKDriverBaseC() : moduleName_(UpperCase(GetModuleBaseName())) { SetOwner(this); }

SDKDriverBaseC::~SDKDriverBaseC() { SDKForgetCurrentDriver(this); }

SDKDefPair* SDKDriverBaseC::GetConfigRecords() { return kNoCapabilities; }

void SDKDriverBaseC::AfterHelpSetup() {}

void SDKDriverBaseC::RidEvarnerId(const char* text) {
  if (!text || !*text) return;
  if (SDKTagBaseC* scannerId = FindTag(SDK_TAG_SCANNER_ID)) scannerId->SetAscii(text);
}

long SDKDriverBaseC::GetNetworkingPolicy() { return 0; }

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

void SDKDriverBaseC::LookUpStartTags() {
  for (const StartLookupC& lookup : kStartLookups)
    startTags_[static_cast<size_t>(lookup.slot)] = lookup.name ? GetTagByName(lookup.name) : GetTag(lookup.number);
  windowTag_ = GetStartTag(SDKStartTag::Window);
}

void SDKDriverBaseC::OnNewDriver() {
  const SDKResourceGuardC resources(this);
  LkLoadLocalisation((moduleName_ + ".loc").c_str());
  // The help object, which comes with the user interface, takes its flags
  // and its file from the first model's help keys here.
  AfterHelpSetup();
  for (SDKTagEntry& entry : tags_) {
    if (!IsConfigurationTag(*entry.tag)) continue;
    entry.tag->Init();
    entry.number = entry.tag->GetNumber();
    entry.tag->SetDefault();
  }
  deviceList_ = dynamic_cast<ConfigListTagBaseC*>(FindTagByName("Config_1"));
  started_ = false;
}

void SDKDriverBaseC::OnStartDriver() {
  OpenDevice();
  CreateIPManager();
  SetTimeout(static_cast<uint32_t>(
      CommonCapabilities().GetLong(SDK_CAP_DEVICE_TIMEOUT.key, SDK_CAP_DEVICE_TIMEOUT.defaultValue)));
  InitCapabilities();
  ConfigureIPManager();
  NumberTags([](SDKTagBaseC& tag) { return !IsConfigurationTag(tag); });
  LookUpStartTags();
  LookUpOptionalTags();
  {
    const SDKAllValuesScopeC allValues(*this);
    for (const SDKTagEntry& entry : tags_)
      if (!IsConfigurationTag(*entry.tag)) entry.tag->Init();
  }
  // Defaults may probe the device: its null-device state comes back.
  const uint8_t nullDevice = GetStateFlag();
  for (const SDKTagEntry& entry : tags_)
    if (!KeepsValueAtStart(*entry.tag)) entry.tag->SetDefault();
  SetStateFlag(nullDevice);
  // The help object takes the configured model's help keys here.
  AfterHelpSetup();
  // The gamma manager is made here once the gamma editor exists.
  started_ = true;
  LockForPendingRelease();
}

void SDKDriverBaseC::OnEndDriver() {
  if (callback_) {
    callback_(SDK_CALLBACK_DROPPED, 0, callbackContext_);
    callback_ = nullptr;
  }
  // A running scan ends before the device goes, whatever the transport:
  // its threads use this driver.
  StopScan();
  if (transportOpen_) {
    Close();
    transportOpen_ = false;
  }
  Deselect();
}

void SDKDriverBaseC::SetHostCallback(SDKHostCallback callback, void* context) {
  const SDKHostCallback old = callback_;
  if (old && old != callback) old(SDK_CALLBACK_DROPPED, 0, callbackContext_);
  callback_ = callback;
  callbackContext_ = context;
  if (callback && callback != old && callback(SDK_CALLBACK_INSTALLED, 0, context) < 0) callback_ = nullptr;
}
