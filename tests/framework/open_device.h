// A device for the tests of the driver's life cycle and device opening: the
// kit's selection settings over the scripted test transport, with model
// names, a capability table, the model check and the configuration dialog
// scripted by the test, opened through ZefMain as a host opens it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkridevar.h"
#include "framework/sdkseltags.h"
#include "host/modulehost.h"
#include "include/sdkdef.h"
#include "support/temp_root.h"
#include "test_device.h"
#include "test_driver.h"
#include "transport/test_transport.h"

namespace zeftest {

// INQUIRY data of the three models: "KR24", "KR34", "KR44".
inline std::vector<uint8_t> InquiryOf(long model) {
  const char* text = model == 150 ? "KR24" : model == 151 ? "KR34" : "KR44";
  return std::vector<uint8_t>(text, text + 4);
}

class OpenTestDevice : public StartableDriver, public TestTransport {
 public:
  WindowTags windows{*this};
  SDKTagScannerIdC scannerId{*this};
  SDKTagRescanC rescan{*this};
  ConfigListTagBaseC config1{*this};

  OpenTestDevice() {
    // Each model's section matches its own INQUIRY data; the first holds
    // the time-outs.
    const char* patterns[] = {"4B523234", "4B523334", "4B523434"};
    for (long model = 150; model <= 152; ++model) {
      table.push_back({SDK_DEF_SECTION, static_cast<int32_t>(model)});
      table.push_back(SDKDefText(SDK_CAP_INQUIRY_PATTERN.key, patterns[model - 150]));
      table.push_back(SDKDefText(SDK_CAP_INQUIRY_MASK.key, "1111"));
      table.push_back({static_cast<int32_t>(SDK_CAP_INQUIRY_LENGTH.key), 4});
    }
    table.insert(table.begin() + 1, {static_cast<int32_t>(SDK_CAP_OPEN_TIMEOUT.key), 1500});
    table.insert(table.begin() + 1, {static_cast<int32_t>(SDK_CAP_DEVICE_TIMEOUT.key), 30000});
    table.push_back({SDK_DEF_END, 0});
  }

  // The string table: model names by id; other ids as the module has them.
  std::map<long, std::string> strings{{150, "TOVAK KR-2400"}, {151, "TOVAK KR-3400"}, {152, "TOVAK KR-4400"}};
  int LoadString(HINSTANCE instance, UINT id, char* buffer, int size) override {
    const auto found = strings.find(static_cast<long>(id));
    if (found == strings.end()) return SDKDriverBaseC::LoadString(instance, id, buffer, size);
    CopyStringBounded(buffer, found->second.c_str(), static_cast<size_t>(size));
    return static_cast<int>(strlen(buffer));
  }

  std::vector<SDKDefPair> table;
  SDKDefPair* GetConfigRecords() override { return table.data(); }

  // The model check: the patterns it was asked with, and its answer.
  std::vector<std::string> identified;
  bool identifies = true;
  bool IdentifyModel(const char* pattern) override {
    identified.push_back(pattern);
    return identifies;
  }

  // The configuration dialog: the dialogs that ran, and what a run does
  // (as cancelled when unset).
  std::vector<std::string> dialogs;
  std::function<long()> dialog;
  long RunDialog(HWND, const char* name, uint32_t) override {
    dialogs.push_back(name);
    return dialog ? dialog() : SDK_ERR_CANCELLED;
  }

  // As the SCSI and Still Image transports do, the enumeration's restart
  // leaves no device selected and each step probes a real one. Each step
  // notes whether the driver was listing devices.
  std::vector<bool> listingSeen;
  void EnumReset() override {
    TestTransport::EnumReset();
    SetStateFlag(1);
  }
  bool EnumNext(std::string* name, std::string* description) override {
    listingSeen.push_back(IsEnumeratingDevices());
    SetStateFlag(0);
    return TestTransport::EnumNext(name, description);
  }

  // Where the transport's calls go when the driver is destroyed.
  std::vector<std::string>* callsAtEnd = nullptr;
  ~OpenTestDevice() override {
    if (callsAtEnd) *callsAtEnd = CallTexts();
  }

  // Calls of the capability set-up.
  int capabilitySetUps = 0;
  void InitCapabilities() override {
    ++capabilitySetUps;
    SDKDriverBaseC::InitCapabilities();
  }
};

class OpenTest : public RootTest {
 protected:
  OpenTestDevice& device() { return *device_; }

  // The section of the settings file that the module keeps its device in.
  static std::string Section() { return GetModuleBaseName(); }
  static void Configure(const std::string& model, const std::string& connection) {
    RidevarWriteString(Section().c_str(), SDK_KEY_MODEL, model.c_str());
    RidevarWriteString(Section().c_str(), SDK_KEY_CONNECTION, connection.c_str());
  }
  static std::string Setting(const char* key) {
    char value[256] = "";
    RidevarGetString(Section().c_str(), key, "(none)", value, sizeof value);
    return value;
  }
  static long Status(long code) { return static_cast<long>(static_cast<uint32_t>(code) << 16); }
  long SetText(uint16_t number, const std::string& text) {
    return host_.Send(ZEF_TAG_SET_ASCII, number, const_cast<char*>(text.c_str()));
  }
  std::string GetText(uint16_t number) {
    char text[256] = "";
    const long status = host_.Send(ZEF_TAG_GET_ASCII, static_cast<long>((uint32_t{sizeof text} << 16) | number), text);
    return status == 0 ? std::string(text) : "status " + std::to_string(status);
  }
  // The number of calls that begin with the word.
  long CountCalls(const std::string& word) {
    long count = 0;
    for (const std::string& call : device().CallTexts())
      if (call.rfind(word, 0) == 0) ++count;
    return count;
  }

  OpenTestDevice* device_ = nullptr;
  DeviceFactoryScope factory_{[this] {
    auto device = std::make_unique<OpenTestDevice>();
    device_ = device.get();
    return device;
  }};
  zefhost::ModuleHost host_{&ZefMain};
};

}  // namespace zeftest
