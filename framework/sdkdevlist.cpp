// The device list: its enumeration over the models of the string table, its
// free-text state, and its text kept in the settings file. Host thread only.
#include "framework/sdkdevlist.h"

#include <cstring>

#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "framework/sdkridevar.h"
#include "include/sdkdef.h"

namespace {

// Offers the scanners that the transport finds as the choices of one text setting and keeps the
// chosen one in the settings file. The setting gives free text until the list is asked for; then
// the devices are enumerated, tried against the models and stored as entries that later choices
// share until a reset. Setting a text runs the other way: it is split into model and connection
// and written to the file, from which the default text is joined again.
constexpr const char* kListedWithoutInquiry[] = {"Network - ", "Citrix", "none"};

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  // A text shorter than the prefix is compared whole and so does not match.
  return SDKEqualsNoCase(text.substr(0, strlen(prefix)).c_str(), prefix);
}

std::string ReadSetting(const std::string& section, const char* key, size_t length) {
  // The extra character leaves room for the terminator; the resize below then cuts the text to the
  // count returned.
  std::string value(length + 1, '\0');
  const long copied = RidevarGetString(section.c_str(), key, "", value.data(), static_cast<long>(value.size()));
  value.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return value;
}

}  // namespace

SDKDeviceTextC SDKReadConfiguredDevice(const std::string& section) {
  return SDKDeviceTextC{ReadSetting(section, SDK_KEY_MODEL, SDK_MODEL_NAME_LENGTH),
                        ReadSetting(section, SDK_KEY_CONNECTION, SDK_CONNECTION_LENGTH)};
}

std::optional<SDKDeviceTextC> SDKSplitDeviceText(std::string_view text) {
  // "KR-2400 on USB on 2" gives the model "KR-2400" and the connection "USB on 2". When the file
  // keeps neither part, SetDefault joins just " on "; the search from position 1 misses it, so
  // nothing is written back.
  const size_t at = text.find(SDK_DEVICE_TEXT_JOIN, 1);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view connection = text.substr(at + SDK_DEVICE_TEXT_JOIN.size(), SDK_CONNECTION_LENGTH);
  return SDKDeviceTextC{std::string(text.substr(0, at)), std::string(connection)};
}

void ConfigListTagBaseC::Init() {
  SDKCheckedTagAsciiC::Init();
  listBuilt_ = false;
  configuring_ = false;
  freeText_ = true;
}

void ConfigListTagBaseC::SetAsciiValue(const char* text) {
  SetAsciiRaw(text);
  const std::string value = text ? text : "";
  const std::string section = GetModuleBaseName();
  const SDKResourceGuardC resources(&GetDriver());
  // Compared in translation because BuildDeviceList enters the translated text as the list's
  // entry. The saved model stays.
  if (value == SDKTranslate(SDK_NO_DEVICES_FOUND)) RidevarWriteString(section.c_str(), SDK_KEY_CONNECTION, "");
  const std::optional<SDKDeviceTextC> device = SDKSplitDeviceText(value);
  if (!device || device->connection.empty()) return;
  RidevarWriteString(section.c_str(), SDK_KEY_MODEL, device->model.c_str());
  RidevarWriteString(section.c_str(), SDK_KEY_CONNECTION, device->connection.c_str());
}

void ConfigListTagBaseC::SetDefault() {
  const SDKDeviceTextC configured = SDKReadConfiguredDevice(GetModuleBaseName());
  SetAscii((configured.model + std::string(SDK_DEVICE_TEXT_JOIN) + configured.connection).c_str());
}

const char* ConfigListTagBaseC::GetChoiceText(long k, uint32_t mask) {
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  if (choice->GetKind() != SDK_CHOICE_LIST) return SDKCheckedTagAsciiC::GetChoiceText(k, mask);
  // The choice goes now: its text is copied.
  char* text = GetScratchBuffer();
  CopyStringBounded(text, choice->GetText(k), SDK_SCRATCH_SIZE);
  return text;
}

void ConfigListTagBaseC::ResetDeviceList() {
  listBuilt_ = false;
  freeText_ = false;
}

bool ConfigListTagBaseC::IsListedWithoutInquiry(const std::string& device) {
  for (const char* prefix : kListedWithoutInquiry)
    if (StartsWithNoCase(device, prefix)) return true;
  return false;
}

std::unique_ptr<SDKChoiceBaseC> ConfigListTagBaseC::CreateOwnChoice() {
  if (freeText_) return std::make_unique<SDKChoiceAnyAsciiC>(*this, "", 1);
  SDKDriverBaseC& driver = GetDriver();
  // Enumerating probes devices: the selection's null-device state comes
  // back afterwards, also when the enumeration fails.
  const uint8_t nullDevice = driver.GetStateFlag();
  if (!listBuilt_) {
    try {
      // A failure leaves listBuilt_ false, so the next list choice enumerates again.
      BuildDeviceList();
    } catch (...) {
      driver.SetStateFlag(nullDevice);
      driver.SetEnumeratingDevices(false);
      throw;
    }
  }
  driver.SetStateFlag(nullDevice);
  // Entry 0 is there even when no device was found, because the build then enters the "No Devices
  // Found" text.
  return std::make_unique<SDKChoiceListAsciiC>(GetEntries(), entries_[0], GetValueLists());
}

void ConfigListTagBaseC::BuildDeviceList() {
  SDKDriverBaseC& driver = GetDriver();
  // Reset here and not in ListDevices, which appends and may run twice.
  count_ = 0;
  driver.EnsureTransportOpen();
  SDKTagBaseC* scannerId = driver.FindTagByName("ScannerID");
  const std::string wanted = scannerId ? scannerId->GetAscii() : "";
  ListDevices(wanted);
  // No device of the selected model: every model's devices.
  if (count_ == 0 && !wanted.empty()) ListDevices("");
  if (count_ == 0) {
    const SDKResourceGuardC resources(&driver);
    entries_[count_++] = SDKAsciiChoiceItemC(SDKTranslate(SDK_NO_DEVICES_FOUND).c_str(), 0, 0);
  }
  listBuilt_ = true;
}

void ConfigListTagBaseC::ListDevices(const std::string& wanted) {
  SDKDriverBaseC& driver = GetDriver();
  // The inquiry of each model is matched as that model: the configured
  // model comes back however the enumeration ends.
  struct ModelKept {
    SDKDriverBaseC& driver;
    long model;
    ~ModelKept() { driver.SetModelId(model); }
  } kept{driver, driver.GetModelId()};
  // Cleared at the end of this method; when the enumeration throws, CreateOwnChoice clears it
  // instead.
  driver.SetEnumeratingDevices(true);
  driver.EnumReset();
  std::string device;
  while (driver.EnumNext(&device, nullptr)) {
    // Model ids run without gaps from the first; the first empty name ends them.
    for (long id = SDK_FIRST_MODEL;; ++id) {
      const std::string model = driver.GetModelName(id);
      if (model.empty()) break;
      if (!configuring_ && !wanted.empty() && !SDKEqualsNoCase(model.c_str(), wanted.c_str())) continue;
      // This is asked for each model, so a device such as "none" gets one entry under every model
      // that passes the filter above.
      bool taken = IsListedWithoutInquiry(device);
      if (!taken) {
        driver.SetModelId(id);
        taken = driver.MatchModelInquiry();
      }
      // Once the array is full, further matches are dropped while the loops still run to their
      // end.
      if (taken && count_ < SDK_DEVICE_LIST_SIZE)
        entries_[count_++] = SDKAsciiChoiceItemC((model + std::string(SDK_DEVICE_TEXT_JOIN) + device).c_str(), id, 0);
    }
  }
  driver.SetEnumeratingDevices(false);
}
