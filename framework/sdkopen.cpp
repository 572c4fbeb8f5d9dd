// The device opening: the configured model and connection (from the device
// list, else from the settings file) become an open, selected and verified
// device, with the configuration dialog offered once when that fails. Host
// thread only.
#include <optional>
#include <string>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "include/sdkdef.h"
#include "win32/clock.h"

namespace {

// The last page is an hour old when the device opens.
constexpr DWORD kHourMilliseconds = 3600000;
// When model 150 is missing from the string table, this string names it.
constexpr long kFirstModelStandIn = 131;

}  // namespace

bool SDKDriverBaseC::IdentifyModel(const char*) { return true; }

std::string SDKDriverBaseC::GetModelName(long id) {
  char name[SDK_MODEL_NAME_LENGTH + 1] = "";
  const auto load = [&](long stringId) {
    return LoadString(GetInstance(), static_cast<UINT>(stringId), name, static_cast<int>(sizeof name)) > 0;
  };
  if (load(id) || (id == SDK_FIRST_MODEL && load(kFirstModelStandIn))) return name;
  return std::string();
}

void SDKDriverBaseC::EnsureTransportOpen() {
  if (transportOpen_) return;
  Open(0);
  SetTimeout(static_cast<uint32_t>(CommonCapabilities().GetLong(SDK_CAP_OPEN_TIMEOUT.key, SDK_CAP_OPEN_TIMEOUT.defaultValue)));
  transportOpen_ = true;
}

bool SDKDriverBaseC::MatchModelInquiry() {
  const SDKDefValuesC caps = ModelCapabilities();
  return MatchInquiry(caps.GetString(SDK_CAP_INQUIRY_PATTERN.key, SDK_CAP_INQUIRY_PATTERN.defaultText),
                      caps.GetString(SDK_CAP_INQUIRY_MASK.key, SDK_CAP_INQUIRY_MASK.defaultText),
                      caps.GetLong(SDK_CAP_INQUIRY_LENGTH.key, SDK_CAP_INQUIRY_LENGTH.defaultValue));
}

void SDKDriverBaseC::OpenDevice() {
  lastPageTime_ = GetTickCount() - kHourMilliseconds;
  const std::string section = GetModuleBaseName();
  long lastError = 0;
  for (bool retry = false;; retry = true) {
    long error = 0;
    if (TryOpenDevice(section, retry, error)) return;
    if (error != 0) lastError = error;
    if (deviceList_) deviceList_->ResetDeviceList();
    if (retry) SDKThrow(lastError != 0 ? lastError : SDK_ERR_NO_SCANNER);
    OfferConfigureDialog();
  }
}

bool SDKDriverBaseC::TryOpenDevice(const std::string& section, bool retry, long& error) {
  SDKTagBaseC* scannerId = FindTagByName("ScannerID");
  std::string model = scannerId ? scannerId->GetAscii() : "";
  std::string connection;
  // The stored text: reading it through its choice would enumerate the
  // devices and answer the list's first one for a device it lacks.
  const std::optional<SDKDeviceTextC> chosen =
      deviceList_ ? SDKSplitDeviceText(deviceList_->GetAsciiValue()) : std::nullopt;
  if (chosen) {
    model = chosen->model;
    connection = chosen->connection;
  } else {
    SDKDeviceTextC configured = SDKReadConfiguredDevice(section);
    if (model.empty() || retry) model = std::move(configured.model);
    connection = std::move(configured.connection);
  }
  if (model.empty() || connection.empty()) return false;

  long id = SDK_FIRST_MODEL;
  for (;; ++id) {
    const std::string name = GetModelName(id);
    if (name.empty()) return false;
    if (SDKEqualsNoCase(name.c_str(), model.c_str())) break;
  }
  modelId_ = id;

  EnsureTransportOpen();
  try {
    Select(connection.c_str());
  } catch (const SDKErrorC& e) {
    // A malformed network name and a wrong sharing hello will not mend
    // with another attempt.
    if (e.code == SDK_ERR_BAD_NETWORK_NAME || e.code == SDK_ERR_BAD_HELLO) throw;
    error = e.code;
    return false;
  }
  const char* pattern =
      ModelCapabilities().GetString(SDK_CAP_INQUIRY_PATTERN.key, SDK_CAP_INQUIRY_PATTERN.defaultText);
  // The "None" device matches everything.
  if (MatchModelInquiry() && (GetStateFlag() != 0 || IdentifyModel(pattern))) {
    SetAscii(SDK_TAG_SCANNER_ID, model.c_str());
    return true;
  }
  Deselect();
  return false;
}

void SDKDriverBaseC::OfferConfigureDialog() {
  // The window stand-in has no windows to own the dialog yet: it opens
  // without an owner.
  const HWND owner = nullptr;
  if (deviceList_) deviceList_->SetConfiguring(true);
  try {
    RunConfigureDialog(owner);
  } catch (...) {
    if (deviceList_) deviceList_->SetConfiguring(false);
    throw;
  }
  if (deviceList_) deviceList_->SetConfiguring(false);
}

void SDKDriverBaseC::ReselectConfiguredDevice() {
  Deselect();
  const SDKDeviceTextC configured = SDKReadConfiguredDevice(GetModuleBaseName());
  try {
    Select(configured.connection.c_str());
  } catch (const SDKErrorC& e) {
    if (e.code != SDK_ERR_NOT_SUPPORTED) throw;
  }
}
