// The device list: the setting "Config_1", whose value names the scanner the
// driver opens as "model on connection". Its choice lists every device the
// transport finds under every model whose inquiry pattern it matches; its
// text is kept in the settings file as "Model" and "Connection", from which
// the device opening and the next driver read it back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "include/sdkchoic.h"
#include "include/sdktags.h"

constexpr uint16_t SDK_TAG_CONFIG_1 = 1537;
constexpr uint16_t SDK_TAG_SCANNER_ID = 1290;

// Where a device text joins the model and the connection.
constexpr std::string_view SDK_DEVICE_TEXT_JOIN = " on ";
// The longest model name and the longest connection, in characters, as the
// settings file keeps them. A connection is cut to this length wherever it
// is read or saved, so that both read the same device.
constexpr size_t SDK_MODEL_NAME_LENGTH = 128;
constexpr size_t SDK_CONNECTION_LENGTH = 80;
// The device list shows at most this many devices.
constexpr size_t SDK_DEVICE_LIST_SIZE = 25;

// The settings file keys of the configured device, in the section named
// after the module.
constexpr const char* SDK_KEY_MODEL = "Model";
constexpr const char* SDK_KEY_CONNECTION = "Connection";
// The one entry of a list that found no device.
constexpr const char* SDK_NO_DEVICES_FOUND = "No Devices Found";

struct SDKDeviceTextC {
  std::string model;
  std::string connection;
};

// Splits at the first " on " that has at least one character before it (a
// model name never holds " on "; a connection may); the connection is cut
// to SDK_CONNECTION_LENGTH. None when the text holds no such " on ".
std::optional<SDKDeviceTextC> SDKSplitDeviceText(std::string_view text);
// The model and connection that the settings file keeps in the section,
// each cut to its length; empty texts when it keeps none.
SDKDeviceTextC SDKReadConfiguredDevice(const std::string& section);

class ConfigListTagBaseC : public SDKCheckedTagAsciiC {
 public:
  explicit ConfigListTagBaseC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}

  // The text tag's initialisation; then free text until the host first
  // reads the tag.
  void Init() override;
  uint16_t GetNumber() override { return SDK_TAG_CONFIG_1; }
  const char* GetName() override { return "Config_1"; }
  bool IsPersistent() override { return false; }
  // Stores the text and writes its model and connection to the settings
  // file; "No Devices Found" empties the connection there.
  void SetAsciiValue(const char* text) override;
  // The settings file's model and connection.
  void SetDefault() override;
  // The item's own text: device names are not translated.
  const char* GetChoiceText(long k, uint32_t mask) override;

  // The next choice enumerates the devices again.
  void ResetDeviceList();
  // The next choice is the device list, not free text.
  void ShowDeviceList() { freeText_ = false; }
  // While set, every model is listed, whatever "ScannerID" names.
  void SetConfiguring(bool on) { configuring_ = on; }
  // The entries of the list built last: {text, model id, 0}.
  std::span<const SDKAsciiChoiceItemC> GetEntries() const { return {entries_.data(), count_}; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
  // Devices that are listed under every model without being asked for
  // their inquiry data: network and Citrix devices and the "None" device.
  virtual bool IsListedWithoutInquiry(const std::string& device);

 private:
  void BuildDeviceList();
  // Adds every (device, model) pair the transport reports; with a non-empty
  // `wanted` only that model (unless the dialog is configuring).
  void ListDevices(const std::string& wanted);

  std::array<SDKAsciiChoiceItemC, SDK_DEVICE_LIST_SIZE> entries_;
  size_t count_ = 0;
  bool listBuilt_ = false;
  bool freeText_ = false;
  bool configuring_ = false;
};
