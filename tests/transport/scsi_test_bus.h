// What the tests of the SCSI and Still Image transports share: a virtual bus
// emptied around each test with the WOW64 answer and the launching device
// set, devices with INQUIRY data of their own, and the pass-through as a
// driver class completes it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/raised_code.h"
#include "include/sdkpsthr.h"
#include "sti/sti.h"
#include "support/bus_support.h"
#include "win32/module.h"
#include "win32/process.h"
#include "win32/version.h"

namespace zeftest {

using Listing = std::vector<std::pair<std::string, std::string>>;

// The 36 bytes of standard INQUIRY data: device type, then the space-padded
// vendor, product and revision.
inline Bytes InquiryBytes(uint8_t type, std::string_view vendor, std::string_view product,
                          std::string_view revision) {
  Bytes data(36, ' ');
  data[0] = type;
  for (size_t i = 1; i < 8; ++i) data[i] = 0;
  std::copy(vendor.begin(), vendor.end(), data.begin() + 8);
  std::copy(product.begin(), product.end(), data.begin() + 16);
  std::copy(revision.begin(), revision.end(), data.begin() + 32);
  return data;
}

// A scanner, and a device of another type, with their descriptions in a
// SCSI device list.
inline const Bytes kScannerInquiry = InquiryBytes(6, "TOVAK", "KR-4400", "1.00");
inline const std::string kScannerDescription = "006TOVAK   KR-4400         1.00";
inline const Bytes kProbeInquiry = InquiryBytes(3, "ZEFLAB", "Probe", "0.1");
inline const std::string kProbeDescription = "003ZEFLAB  Probe           0.1 ";

// A device that answers INQUIRY with `inquiry` (as much as the request has
// room for) and every other command good without data.
inline std::shared_ptr<ScriptedDevice> InquiryDevice(Bytes inquiry = kScannerInquiry) {
  return std::make_shared<ScriptedDevice>([inquiry](const zefwin::ScsiRequest& request) {
    zefwin::ScsiAnswer answer;
    if (request.cdb[0] == 0x12) {
      answer.dataIn = inquiry;
      answer.dataIn.resize(std::min<size_t>({inquiry.size(), request.cdb[4], request.dataInRoom}));
    }
    return answer;
  });
}

// The operation codes a device was sent, in order.
inline Bytes OperationsOf(ScriptedDevice& device) {
  Bytes codes;
  for (const zefwin::ScsiRequest& request : device.Requests()) codes.push_back(request.cdb[0]);
  return codes;
}

// Two upper-case hex digits per byte, as an inquiry pattern has them.
inline std::string HexOf(const Bytes& bytes) {
  std::string text;
  for (const uint8_t byte : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", byte);
    text += pair;
  }
  return text;
}

// A Still Image identity of the scanner family, or of another maker's device.
inline zefwin::StillImageIdentity FamilyIdentity(std::u16string name, uint32_t feature = 0) {
  return {std::move(name), u"TOVAK KR-2400/3400/4400 Scanner", u"TOVAK", feature};
}
inline zefwin::StillImageIdentity ForeignIdentity(std::u16string name) {
  return {std::move(name), u"Other Maker Camera", u"Other", 0};
}

// Each test starts on an empty bus, outside WOW64 (unless it says otherwise),
// not started by a Still Image event, with the ASPI manager and the Still
// Image service installed and the system's default version.
class TransportBusTest : public BusTest {
 protected:
  TransportBusTest() { Restore(); }
  ~TransportBusTest() override {
    Restore();
    zefwin::SetWow64ForTests(std::nullopt);
  }

 private:
  static void Restore() {
    zefwin::SetWow64ForTests(false);
    zefwin::SetStillImageLaunch(std::nullopt);
    zefwin::SetBuiltinLibraryInstalled("wnaspi32.dll", true);
    zefwin::SetBuiltinLibraryInstalled("STI.DLL", true);
    zefwin::SetBuiltinLibraryVersion("wnaspi32.dll", {4, 60, 0, 0});
    zefwin::SetWindowsVersion({});
  }
};

// A SCSI transport, opened, with `device` at `at` selected by `name`.
class SelectedScsiDeviceTest : public TransportBusTest {
 protected:
  SelectedScsiDeviceTest(zefwin::ScsiAddress at, const char* name, std::shared_ptr<ScriptedDevice> device)
      : device_(std::move(device)) {
    EXPECT_TRUE(zefwin::AttachScsiDevice(at, device_));
    scsi_.Open(0);
    scsi_.Select(name);
  }

  std::shared_ptr<ScriptedDevice> device_;
  SDKScsiC scsi_;
};

// The pass-through as the scanner's driver class completes it: it drives
// the devices whose description begins with "TOVAK".
class TestStiTransport : public SDKSTIPassthroughC {
 public:
  bool AcceptsStiDevice(const SDKStiDeviceRecord* record) override {
    return std::strncmp(record->description, "TOVAK", 5) == 0;
  }
  bool IsBuildingDeviceList() const override { return buildingList; }

  bool buildingList = false;
};

// Everything an enumeration lists after a reset.
inline Listing Enumerate(SDKDevC& dev) {
  Listing listing;
  dev.EnumReset();
  std::string name;
  std::string description;
  while (dev.EnumNext(&name, &description)) listing.emplace_back(name, description);
  return listing;
}

}  // namespace zeftest
