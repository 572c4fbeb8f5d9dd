// The elevation and help programs, started as processes: the elevation
// program publishes and withdraws the shares the driver asks for and says
// by its exit code when it could not; the help viewer records the file it
// was asked to show.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/test_driver.h"
#include "framework/test_tags.h"
#include "netapi/netapi.h"
#include "netsrv/help_record.h"
#include "support/temp_root.h"
#include "transport/sdkshare.h"
#include "transport/sdksharelist.h"
#include "win32/file.h"
#include "win32/process.h"
#include "win32/sync.h"

namespace {

using zeftest::LongTag;
using zeftest::TextTag;

// The settings a sharing operation takes from its driver. The fixture fills in the name and the
// configuration and leaves the time-out alone.
class SharingDevice : public zeftest::TestDriver {
 public:
  TextTag shareName{*this, {5829, "NetworkAddShareName", {}}};
  LongTag timeout{*this, {5831, "NetworkAddTimeout", {}}};
  TextTag localConfig{*this, {5827, "NetworkLocalConfig", {}}};
};

// Keeps the order in which the shares are listed; the tests compare the whole vector, so an extra
// or reordered share fails them.
std::vector<std::string> ShareNames() {
  std::vector<std::string> names;
  for (const zefwin::NetworkShare& share : zefwin::NetworkShares()) names.push_back(share.name);
  return names;
}

// Runs a program to its end: its exit code.
DWORD RunProgram(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessA takes a writable command line, hence the copy.
  std::string line = commandLine;
  EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  // Without the wait the exit code could be read as STILL_ACTIVE.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return exitCode;
}

class HelperProgramsTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    device_.OnNewDriver();
    device_.shareName.SetAscii("desk");
    device_.localConfig.SetAscii("TOVAK KR-2400 on SCSI 0:1:0");
  }
  // Declared before sharing_, which is constructed from it.
  SharingDevice device_;
  SDKScannerSharingC sharing_{device_};
};

TEST_F(HelperProgramsTest, TheElevationProgramPublishesAndWithdrawsTheDriversShares) {
  ASSERT_EQ(sharing_.ShareScanner(0), 0);
  // The name given as "desk" is published as DESK, and sharing the first scanner publishes
  // ZEFSHARE as well.
  EXPECT_EQ(ShareNames(), (std::vector<std::string>{"ZEFSHARE", "DESK"}));
  const std::optional<zefwin::NetworkShare> desk = zefwin::FindNetworkShare("DESK");
  ASSERT_TRUE(desk);
  EXPECT_EQ(desk->remark, "OVRA Networking Share");
  EXPECT_NE(GetFileAttributesA(desk->path.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(sharing_.UnshareScanner("desk"), 0);
  // Withdrawing the scanner's share leaves ZEFSHARE published.
  EXPECT_EQ(ShareNames(), (std::vector<std::string>{"ZEFSHARE"}));
}

TEST_F(HelperProgramsTest, AShareTheElevationProgramCannotPublishIsRefused) {
  ASSERT_EQ(sharing_.ShareScanner(0), 0);
  // Another folder is published as DESK2 already.
  device_.shareName.SetAscii("desk2");
  const std::string other = "C:\\Windows";
  // Run directly, the program takes S, the folder, the share name and a last argument. This
  // occupies DESK2 with a folder that is not the one ShareScanner will ask for.
  ASSERT_EQ(RunProgram("C:\\Windows\\korvane\\zefelev.exe S \"" + other + "\" DESK2 x"), 0u);
  EXPECT_EQ(sharing_.ShareScanner(0), SDK_ERR_SHARE_REFUSED);
  // The refused attempt has not redirected the existing share.
  EXPECT_EQ(zefwin::FindNetworkShare("DESK2")->path, other);
  // The folder made for it stays, as the list does.
  EXPECT_NE(GetFileAttributesA(GetShareFolder("desk2").c_str()), INVALID_FILE_ATTRIBUTES);
  std::string entry;
  // Entry 1 belongs to "desk"; "desk2" would have been entry 2, so -1 shows that the refusal left
  // no line in the list.
  EXPECT_EQ(ReadShareEntry(2, entry), -1);
}

TEST_F(HelperProgramsTest, TheElevationProgramRefusesCommandsItDoesNotKnow) {
  for (const char* line :
       {"zefelev.exe", "zefelev.exe X \"C:\\Windows\" A b", "zefelev.exe S \"C:\\Windows\" A", "zefelev.exe U"}) {
    // Exit code 2 marks a malformed command: none at all, an unknown letter, S without its last
    // argument, U without a name.
    EXPECT_EQ(RunProgram(std::string("C:\\Windows\\korvane\\") + line), 2u) << line;
  }
  // Well formed, but there is no such share to withdraw: that is 1, not 2.
  EXPECT_EQ(RunProgram("C:\\Windows\\korvane\\zefelev.exe U NOSUCH"), 1u);
}

TEST_F(HelperProgramsTest, TheHelpViewerRecordsTheFileAfterItsFirstArgument) {
  // The path is unquoted and has two spaces before file.chm. It arrives split into C:\Program,
  // Files\help and file.chm, and the record shows the pieces joined by single spaces, so the
  // double space becomes one.
  ASSERT_EQ(RunProgram("C:\\Windows\\korvane\\zefhelp.exe -mapid C:\\Program Files\\help  file.chm"), 0u);
  std::ifstream record(zefnetsrv::HelpRecordPath());
  std::stringstream text;
  text << record.rdbuf();
  EXPECT_EQ(text.str(), "C:\\Program Files\\help file.chm\n");
}

}  // namespace
