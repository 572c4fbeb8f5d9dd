// What zefhost use takes for a scanner's network address.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/devicecommands.h"

namespace {

using zefhost::ParseScannerAddress;

// ParseScannerAddress has three outcomes: the bare address, with an optional port 1865 dropped,
// nullopt for a device name, or a HostError.
TEST(ScannerAddress, AnAddressMayNameTheScannersPort) {
  EXPECT_EQ(ParseScannerAddress("192.168.0.20"), "192.168.0.20");
  EXPECT_EQ(ParseScannerAddress("127.0.0.2:1865"), "127.0.0.2");
}

// A colon alone doesn't make an address: "SCSI 2:0" stays a name.
TEST(ScannerAddress, OtherTextsAreDeviceNames) {
  for (const char* name : {"SCSI 2:0", "TOVAK KR-4400 on SCSI 2:0", "scanner1", ""})
    EXPECT_EQ(ParseScannerAddress(name), std::nullopt) << name;
}

// Text that looks like an address but is malformed must not pass as a device name.
TEST(ScannerAddress, AnAddressThatIsNoneOrAnotherPortIsRefused) {
  for (const char* bad : {"1..2", "999.1", "256.0.0.1", "10.0.0.5:", "10.0.0.5:80", "10.0.0.5:1865:1", ":1865"})
    EXPECT_THROW(ParseScannerAddress(bad), zefhost::HostError) << bad;
}

}  // namespace
