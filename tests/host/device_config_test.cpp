// The host's reading of the device a module keeps in its settings file:
// the user's copy first, then the one for every user, then the Windows
// folder's, key by key, and nothing unless both keys name something.
#include <gtest/gtest.h>

#include <string>

#include "host/deviceconfig.h"
#include "support/temp_root.h"
#include "win32/file.h"
#include "win32/profile.h"
#include "win32/shell.h"

namespace {

// The copy in that special folder, its folder made.
std::string CopyIn(int folder) {
  char path[MAX_PATH] = "";
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, folder, TRUE));
  const std::string drivers = std::string(path) + "\\OVRA Drivers";
  CreateDirectoryA(drivers.c_str(), nullptr);
  return drivers + "\\ridevar.ini";
}

class DeviceConfigTest : public zeftest::RootTest {
 protected:
  void Write(const std::string& file, const char* key, const char* value) {
    ASSERT_TRUE(WritePrivateProfileStringA("KRV400", key, value, file.c_str()));
  }
  const std::string user_ = CopyIn(CSIDL_APPDATA);
  const std::string machine_ = CopyIn(CSIDL_COMMON_APPDATA);
  const std::string legacy_ = "ridevar.ini";
};

TEST_F(DeviceConfigTest, NothingIsConfiguredWithoutBothKeys) {
  EXPECT_EQ(zefhost::ConfiguredDevice("KRV400"), "");
  Write(user_, "Model", "TOVAK KR-4400");
  EXPECT_EQ(zefhost::ConfiguredDevice("KRV400"), "");
  Write(user_, "Connection", "");
  EXPECT_EQ(zefhost::ConfiguredDevice("KRV400"), "");
}

TEST_F(DeviceConfigTest, EachKeyComesFromTheFirstCopyThatHasIt) {
  Write(legacy_, "Model", "TOVAK KR-2400");
  Write(legacy_, "Connection", "SCSI 0:1:0");
  EXPECT_EQ(zefhost::ConfiguredDevice("KRV400"), "TOVAK KR-2400 on SCSI 0:1:0");
  Write(machine_, "Connection", "SCSI 0:2:0");
  EXPECT_EQ(zefhost::ConfiguredDevice("KRV400"), "TOVAK KR-2400 on SCSI 0:2:0");
  Write(user_, "Model", "TOVAK KR-4400");
  EXPECT_EQ(zefhost::ConfiguredDevice("KRV400"), "TOVAK KR-4400 on SCSI 0:2:0");
  // Another module's section is its own.
  EXPECT_EQ(zefhost::ConfiguredDevice("OTHER"), "");
}

}  // namespace
