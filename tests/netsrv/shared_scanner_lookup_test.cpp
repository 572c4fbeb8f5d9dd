// What the networking server takes from the share list and a share's
// settings: a listed share is found whatever its letter case, with its
// driver, device and time-out; a name from the network that is not one
// folder, a share that is not listed, and settings that name no usable
// driver or device are refused; the port number goes back and forth.
#include <gtest/gtest.h>

#include <string>

#include "framework/sdkridevar.h"
#include "netsrv/sharedscanner.h"
#include "support/temp_root.h"
#include "transport/sdksharelist.h"
#include "win32/profile.h"

namespace {

class SharedScannerLookup : public zeftest::RootTest {
 protected:
  // A share's folder and settings, and its line in the share list.
  void Share(long n, const std::string& share, const char* driver, const char* connection, const char* timeout) {
    CreateSettingsDirectory(GetNetworkSetupFolder().c_str());
    CreateSettingsDirectory(GetShareFolder(share).c_str());
    const std::string file = GetShareSettingsPath(share);
    WritePrivateProfileStringA("Settings", "Driver", driver, file.c_str());
    WritePrivateProfileStringA("Settings", "Model", "TOVAK KR-4400", file.c_str());
    WritePrivateProfileStringA("Settings", "Connection", connection, file.c_str());
    WritePrivateProfileStringA("Settings", "Timeout", timeout, file.c_str());
    WriteShareEntry(n, share.c_str());
  }
};

TEST_F(SharedScannerLookup, AListedShareIsFoundWhateverItsLetterCase) {
  Share(1, "FRONTDESK", "KRV400", "SCSI 2:0", "30");
  Share(2, "BACKOFFICE", "KRV400", "SCSI 3:0", "0");
  for (const char* asked : {"backoffice", "BackOffice", "BACKOFFICE"}) {
    const auto found = zefnetsr::FindSharedScanner(asked);
    ASSERT_TRUE(found) << asked;
    EXPECT_EQ(found->share, "BACKOFFICE");
    EXPECT_EQ(found->driver, "KRV400");
    EXPECT_EQ(found->connection, "SCSI 3:0");
    EXPECT_EQ(found->timeoutSeconds, 0);
  }
  EXPECT_EQ(zefnetsr::FindSharedScanner("frontdesk")->timeoutSeconds, 30);
}

TEST_F(SharedScannerLookup, AFreedSlotDoesNotEndTheSearch) {
  Share(1, "GONE", "KRV400", "SCSI 2:0", "0");
  WriteShareEntry(1, "");
  Share(2, "KEPT", "KRV400", "SCSI 3:0", "0");
  EXPECT_FALSE(zefnetsr::FindSharedScanner("GONE"));
  EXPECT_TRUE(zefnetsr::FindSharedScanner("KEPT"));
}

TEST_F(SharedScannerLookup, NamesAndSettingsThatCannotBeServedAreRefused) {
  struct Case {
    const char* what;
    const char* listed;
    const char* asked;
    const char* driver;
    const char* connection;
  } cases[] = {
      {"a share that is not listed", "SCAN", "OTHER", "KRV400", "SCSI 2:0"},
      {"a name that climbs out of the setup folder", "SCAN", "..\\SCAN", "KRV400", "SCSI 2:0"},
      {"a name with a separator", "SCAN", "SCAN/x", "KRV400", "SCSI 2:0"},
      {"an empty name", "SCAN", "", "KRV400", "SCSI 2:0"},
      {"a driver that is a path", "SCAN", "SCAN", "..\\KRV400", "SCSI 2:0"},
      {"a driver with an extension", "SCAN", "SCAN", "KRV400.so", "SCSI 2:0"},
      {"no driver", "SCAN", "SCAN", "", "SCSI 2:0"},
      {"no device", "SCAN", "SCAN", "KRV400", ""},
  };
  for (const Case& c : cases) {
    const zeftest::TempRoot fresh;
    Share(1, c.listed, c.driver, c.connection, "0");
    EXPECT_FALSE(zefnetsr::FindSharedScanner(c.asked)) << c.what;
  }
}

TEST_F(SharedScannerLookup, ANegativeTimeOutServesWithTheDriversOwnLimit) {
  Share(1, "SCAN", "KRV400", "SCSI 2:0", "-5");
  EXPECT_EQ(zefnetsr::FindSharedScanner("SCAN")->timeoutSeconds, 0);
}

TEST_F(SharedScannerLookup, ThePortNumberIsReadWhereItWasPublished) {
  EXPECT_EQ(zefnetsr::ConfiguredPort(), 0u);
  zefnetsr::PublishPort(5123);
  EXPECT_EQ(zefnetsr::ConfiguredPort(), 5123u);
  char text[16] = "";
  GetPrivateProfileStringA("Options", "Port Number", "", text, sizeof text, GetShareListPath().c_str());
  EXPECT_STREQ(text, "5123");
}

}  // namespace
