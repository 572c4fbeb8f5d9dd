// Sharing a scanner of this computer and storing the network scanners of
// others: what the share list, the share's settings, the share table and
// the settings file hold afterwards, the platform's way of publishing a
// share, and the requests that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdknetlists.h"
#include "framework/sdkridevar.h"
#include "framework/sdktext.h"
#include "framework/test_driver.h"
#include "framework/test_tags.h"
#include "include/sdk.h"
#include "include/sdknetdev.h"
#include "netapi/netapi.h"
#include "support/temp_root.h"
#include "transport/sdknetscanner.h"
#include "transport/sdknetshare.h"
#include "transport/sdkshare.h"
#include "transport/sdksharelist.h"
#include "win32/environment.h"
#include "win32/file.h"
#include "win32/module.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/version.h"
#include "winui/msgbox.h"

namespace {

using zeftest::LongTag;
using zeftest::TextTag;
using Keys = std::map<std::string, std::string>;

// Carries the fields that the sharing and storing calls take their input from. A test fills these
// tags, calls ShareScanner or AddNetworkScanner on an object built over the same device, then
// reads back the profile files, the share table, the recorded processes and the message boxes. The
// tags keep their values between calls, so a test that runs several cases on one device has to set
// each field its case depends on.
class SharingDevice : public zeftest::TestDriver {
 public:
  // Read by both directions: ShareScanner publishes a local scanner under this name, and
  // AddNetworkScanner takes it as the share part of a remote connection.
  TextTag shareName{*this, {5829, "NetworkAddShareName", {}}};
  LongTag timeout{*this, {5831, "NetworkAddTimeout", {}}};
  // Holds the scanner as model and connection joined by " on "; sharing splits it there into the
  // Model and Connection settings. The text "none" is refused.
  TextTag localConfig{*this, {5827, "NetworkLocalConfig", {}}};
  // Decides which fields name the server: 0 goes by serverName, 1 by serverIP, with serverPort
  // when that is a numeric address.
  LongTag serverType{*this, {5835, "NetworkAddServerType", {}}};
  TextTag serverName{*this, {5836, "NetworkAddServerName", {}}};
  TextTag serverIP{*this, {5837, "NetworkAddServerIP", {}}};
  LongTag serverPort{*this, {5838, "NetworkAddServerPort", {}}};
  TextTag userName{*this, {5830, "NetworkAddUserName", {}}};
  NetworkNetworkConfigTagBaseC networkConfig{*this};
};

// The keys of a section of a profile file.
Keys SectionOf(const std::string& file, const char* section) {
  char text[4096] = "";
  const DWORD length = GetPrivateProfileSectionA(section, text, sizeof text, file.c_str());
  Keys keys;
  // The section comes back as strings that each end in a null, with an empty string after the
  // last. "Driver=X" is 8 characters, so the next entry starts 9 bytes on.
  for (const char* entry = text; entry < text + length && *entry; entry += strlen(entry) + 1) {
    const std::string line(entry);
    const size_t equals = line.find('=');
    // Splits at the first equals sign, so a value may contain more of them. A line without one
    // becomes a key with an empty value, since substr up to npos takes the whole line.
    keys[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
  }
  return keys;
}

std::string Computer() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  // Goes in as the room in the buffer, terminating null included, which is why the array is one
  // larger than the longest name.
  DWORD size = sizeof name;
  GetComputerNameA(name, &size);
  return name;
}

// Keeps the order of the share table, so a comparison with a list also checks which share was
// published first.
std::vector<std::string> ShareNames() {
  std::vector<std::string> names;
  for (const zefwin::NetworkShare& share : zefwin::NetworkShares()) names.push_back(share.name);
  return names;
}

class ScannerSharingTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    device_.OnNewDriver();
    device_.shareName.SetAscii("desk");
    device_.timeout.SetLong(0, 30);
    device_.localConfig.SetAscii("TOVAK KR-2400 on SCSI 0:1:0");
    // Drops boxes recorded earlier, so that a test's count covers its own calls only.
    zefwin::TakeMessageBoxCalls();
  }
  // The Windows version and the installed libraries are set outside the fixture and outlive it.
  // The library test ends with both libraries absent, so without this the tests after it would
  // find none.
  void TearDown() override {
    zefwin::SetWindowsVersion(zefwin::WindowsVersion{});
    zefwin::SetBuiltinLibraryInstalled("NETAPI32.DLL", true);
    zefwin::SetBuiltinLibraryInstalled("SVRAPI.DLL", true);
  }
  // A system before the user folders, which publishes through the network
  // share library.
  static void UseNetworkLibrary() {
    zefwin::WindowsVersion version;
    version.major = 5;
    zefwin::SetWindowsVersion(version);
  }
  static std::string Section() { return GetModuleBaseName(); }

  // Must stay ahead of the two objects below: members are constructed in declaration order, and
  // both are given this device in their constructors.
  SharingDevice device_;
  SDKScannerSharingC sharing_{device_};
  SDKNetworkScannersC scanners_{device_};
};

TEST_F(ScannerSharingTest, ASharedScannerIsPublishedListedAndWithdrawnTogether) {
  UseNetworkLibrary();
  ASSERT_EQ(sharing_.ShareScanner(0), 0);
  const std::string list = GetShareListPath();
  EXPECT_EQ(SectionOf(list, "Options"), (Keys{{"Share Name", "ZEFSHARE"}}));
  EXPECT_EQ(SectionOf(list, "Shared Scanners"), (Keys{{"Share1", "DESK"}}));
  // The folder keeps the name as entered; the share and the list carry it
  // in capitals.
  const std::string settings = GetShareSettingsPath("desk");
  // Model and Connection are the two halves of localConfig around " on ", and Timeout is the tag's
  // 30 as text. ZefNetINILoc is the list's network path, made of this computer's name and the root
  // share.
  EXPECT_EQ(SectionOf(settings, "Settings"),
            (Keys{{"Driver", Section()},
                  {"Model", "TOVAK KR-2400"},
                  {"Connection", "SCSI 0:1:0"},
                  {"Timeout", "30"},
                  {"ZefNetINILoc", "\\\\" + Computer() + "\\ZEFSHARE\\zefshare.ini"}}));
  // The root share has to come first: the first ShareScanner publishes it before the scanner's own
  // share.
  EXPECT_EQ(ShareNames(), (std::vector<std::string>{"ZEFSHARE", "DESK"}));
  const std::optional<zefwin::NetworkShare> desk = zefwin::FindNetworkShare("desk");
  ASSERT_TRUE(desk);
  EXPECT_TRUE(SDKEqualsNoCase(desk->path.c_str(), GetShareFolder("desk").c_str())) << desk->path;
  EXPECT_EQ(desk->remark, "OVRA Networking Share");
  EXPECT_EQ(desk->permissions, ACCESS_READ);
  EXPECT_EQ(desk->library, "NETAPI32.DLL");

  // A second scanner takes the next line; the root stays.
  device_.shareName.SetAscii("back");
  ASSERT_EQ(sharing_.ShareScanner(0), 0);
  EXPECT_EQ(SectionOf(list, "Shared Scanners"), (Keys{{"Share1", "DESK"}, {"Share2", "BACK"}}));

  // Spelled in a third way on purpose: the name is matched without regard to case. The list line
  // is emptied and not deleted, so BACK keeps its number as Share2.
  EXPECT_EQ(sharing_.UnshareScanner("Desk"), 0);
  EXPECT_EQ(SectionOf(list, "Shared Scanners"), (Keys{{"Share1", ""}, {"Share2", "BACK"}}));
  EXPECT_EQ(GetFileAttributesA(GetShareFolder("desk").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ShareNames(), (std::vector<std::string>{"ZEFSHARE", "BACK"}));
  // The free line is taken again.
  device_.shareName.SetAscii("desk");
  ASSERT_EQ(sharing_.ShareScanner(0), 0);
  EXPECT_EQ(SectionOf(list, "Shared Scanners"), (Keys{{"Share1", "DESK"}, {"Share2", "BACK"}}));
}

// NETAPI32 is taken when both libraries are there, SVRAPI only when NETAPI32 is absent, and with
// neither the share is refused. The permissions differ because each library has its own flags for
// a read-only share.
TEST_F(ScannerSharingTest, TheNetworkLibraryInUseDecidesHowAShareIsPublished) {
  struct Case {
    bool netapi;
    bool svrapi;
    long result;
    const char* library;
    DWORD permissions;
  } cases[] = {
      {true, true, 0, "NETAPI32.DLL", ACCESS_READ},
      {false, true, 0, "SVRAPI.DLL", SHI50F_RDONLY | SHI50F_PERSIST},
      {false, false, SDK_ERR_SHARE_REFUSED, nullptr, 0},
  };
  UseNetworkLibrary();
  for (const Case& c : cases) {
    // Each case needs a start without the earlier shares: the second publishes DESK again, and the
    // last expects not to find it.
    zeftest::TempRoot root;
    zefwin::SetBuiltinLibraryInstalled("NETAPI32.DLL", c.netapi);
    zefwin::SetBuiltinLibraryInstalled("SVRAPI.DLL", c.svrapi);
    long result = 0;
    // A refusal may come back as a return value or as a thrown SDKErrorC; both end up in the one
    // result that is compared.
    try {
      result = sharing_.ShareScanner(0);
    } catch (const SDKErrorC& e) {
      result = e.code;
    }
    EXPECT_EQ(result, c.result) << c.netapi << c.svrapi;
    const std::optional<zefwin::NetworkShare> desk = zefwin::FindNetworkShare("DESK");
    // A null library in the table stands for no share at all. The check below then leaves the case
    // before the empty optional is read.
    ASSERT_EQ(desk.has_value(), c.library != nullptr);
    if (!desk) continue;
    EXPECT_EQ(desk->library, c.library);
    EXPECT_EQ(desk->permissions, c.permissions);
  }
}

// Leaves the Windows version at its default, so publishing goes through the started program
// instead of a network library. Three starts are expected: the root share, the scanner's share,
// and one withdrawal. The root is not withdrawn with its last scanner.
TEST_F(ScannerSharingTest, OnSystemsWithUserFoldersTheElevationProgramPublishesEachArgumentQuoted) {
  const zefwin::ProcessRecording recording(0);
  ASSERT_EQ(sharing_.ShareScanner(0), 0);
  ASSERT_EQ(sharing_.UnshareScanner("desk"), 0);
  std::string setup = GetNetworkSetupFolder();
  // The folder is expected in capitals in the arguments. The cast to unsigned char is needed
  // because toupper is undefined for negative values other than EOF.
  for (char& c : setup) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<zefwin::ProcessStart> starts = recording.Starts();
  ASSERT_EQ(starts.size(), 3u);
  const std::vector<std::vector<std::string>> arguments = {
      {"S", setup, "ZEFSHARE", "OVRA Networking Share"},
      {"S", setup + "\\DESK", "DESK", "OVRA Networking Share"},
      {"U", "DESK"},
  };
  for (size_t k = 0; k < starts.size(); ++k) {
    EXPECT_TRUE(SDKEqualsNoCase(starts[k].program.c_str(), "C:\\Windows\\korvane\\zefelev.exe")) << starts[k].program;
    EXPECT_EQ(starts[k].verb, "runas");
    // The first recorded argument is skipped; the compared ones start with the S or U command.
    EXPECT_EQ(std::vector<std::string>(starts[k].arguments.begin() + 1, starts[k].arguments.end()), arguments[k]);
  }
}

// Flag 1 asks for an explaining box and can change the result too: a name already shared gives
// SDK_ERR_BAD_NETWORK_NAME with 0 but SDK_ERR_NOT_SUPPORTED with 1. The device None gets no box
// even with the flag set.
TEST_F(ScannerSharingTest, ARefusedShareMakesNothingAndExplainsItselfWhenAskedTo) {
  struct Case {
    const char* what;
    const char* device;
    const char* share;
    bool shareTwice;
    uint32_t flags;
    long result;
    const char* box;
  } cases[] = {
      {"the device None", "none", "desk", false, 1, SDK_ERR_NOT_SUPPORTED, nullptr},
      {"a name that is a path", "TOVAK KR-2400 on SCSI 0:1:0", "..\\desk", false, 0, SDK_ERR_SHARE_REFUSED, nullptr},
      {"a name with a separator, boxed", "TOVAK KR-2400 on SCSI 0:1:0", "a/b", false, 1, SDK_ERR_SHARE_REFUSED,
       "The scanner can't be shared with that name.  There may already be a shared resource with that name.  "
       "Please choose another name."},
      {"a name shared already", "TOVAK KR-2400 on SCSI 0:1:0", "desk", true, 0, SDK_ERR_BAD_NETWORK_NAME, nullptr},
      {"a name shared already, boxed", "TOVAK KR-2400 on SCSI 0:1:0", "desk", true, 1, SDK_ERR_NOT_SUPPORTED,
       "There appears to already be a scanner shared by that name.  Please choose another name."},
  };
  UseNetworkLibrary();
  for (const Case& c : cases) {
    zeftest::TempRoot root;
    device_.localConfig.SetAscii(c.device);
    device_.shareName.SetAscii(c.share);
    if (c.shareTwice) {
      ASSERT_EQ(sharing_.ShareScanner(0), 0) << c.what;
    }
    // Taken after the first share of the shareTwice cases, so it already holds that share. The
    // comparison after the call then shows that the refused request added nothing, not even the
    // root share.
    const std::vector<std::string> before = ShareNames();
    zefwin::TakeMessageBoxCalls();
    EXPECT_EQ(sharing_.ShareScanner(c.flags), c.result) << c.what;
    EXPECT_EQ(ShareNames(), before) << c.what;
    const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
    ASSERT_EQ(boxes.size(), c.box ? 1u : 0u) << c.what;
    if (!c.box) continue;
    EXPECT_EQ(boxes[0].text, c.box);
    EXPECT_EQ(boxes[0].caption, "Network Scanner");
    EXPECT_EQ(boxes[0].type, MB_ICONINFORMATION);
  }
}

// Withdrawing depends on the Driver value in the share's settings, which is changed here to
// another name. UnshareScanner still returns 0 for it, as it does for a path and for an empty
// name, so the return value does not tell whether anything was withdrawn.
TEST_F(ScannerSharingTest, AShareOfAnotherDriverIsLeftAlone) {
  UseNetworkLibrary();
  ASSERT_EQ(sharing_.ShareScanner(0), 0);
  const std::string settings = GetShareSettingsPath("DESK");
  WritePrivateProfileStringA("Settings", "Driver", "OTHER", settings.c_str());
  for (const char* name : {"DESK", "..\\DESK", ""}) EXPECT_EQ(sharing_.UnshareScanner(name), 0);
  EXPECT_EQ(SectionOf(GetShareListPath(), "Shared Scanners"), (Keys{{"Share1", "DESK"}}));
  EXPECT_NE(GetFileAttributesA(settings.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ShareNames(), (std::vector<std::string>{"ZEFSHARE", "DESK"}));
}

TEST_F(ScannerSharingTest, ANetworkScannerIsStoredUnderItsConnectionWhenItsFieldsNameOne) {
  struct Case {
    long type;
    const char* name;
    const char* address;
    long port;
    const char* share;
    const char* connection;  // null: refused
  } cases[] = {
      {0, "desk", "", 0, "scan", "\\\\desk\\scan"},
      {0, "10.0.0.7", "", 0, "scan", nullptr},
      {1, "", "10.0.0.7", 1865, "scan", "10.0.0.7:1865\\scan"},
      {1, "", "deskhost", 1865, "scan", "\\\\deskhost\\scan"},
      {1, "", "10.0.0.7", 0, "scan", nullptr},
      {1, "", "10.0.0.7", 65536, "scan", nullptr},
      {0, "", "", 0, "scan", nullptr},
      {0, "desk", "", 0, "", nullptr},
      {0, "desk\\other", "", 0, "scan", nullptr},
      {0, "desk", "", 0, "..", nullptr},
  };
  for (const Case& c : cases) {
    zeftest::TempRoot root;
    device_.serverType.SetLong(0, c.type);
    device_.serverName.SetAscii(c.name);
    device_.serverIP.SetAscii(c.address);
    device_.serverPort.SetLong(0, c.port);
    device_.shareName.SetAscii(c.share);
    device_.userName.SetAscii("ann");
    EXPECT_EQ(scanners_.AddNetworkScanner(0), c.connection ? 0 : SDK_ERR_BAD_NETWORK_NAME) << c.name << c.address;
    // The root is new in each case, so an accepted scanner lands in slot 001. A refused one must
    // leave no section behind, not even its user name.
    const Keys want = c.connection ? Keys{{"Network.Connection/001", Section() + " on Network - " + c.connection},
                                          {"Network.UserName/001", "ann"}}
                                   : Keys{};
    EXPECT_EQ(SectionOf(GetUserRidevarPath(), Section().c_str()), want) << c.name << c.address;
  }
}

// Slot 2 exists but is empty, between two used ones, so the new scanner goes there and not to slot
// 4. The duplicate check looks past case: DESK is refused because slot 3 holds desk.
TEST_F(ScannerSharingTest, AnEntryGoesToTheFirstFreeSlotAndADuplicateIsRefused) {
  WriteNetworkEntry(1, Section().c_str(), (Section() + " on Network - \\\\one\\scan").c_str(), "a");
  WriteNetworkEntry(2, Section().c_str(), "", "");
  WriteNetworkEntry(3, Section().c_str(), (Section() + " on Network - \\\\desk\\scan").c_str(), "b");
  device_.serverName.SetAscii("two");
  device_.shareName.SetAscii("scan");
  ASSERT_EQ(scanners_.AddNetworkScanner(0), 0);
  std::string connection;
  std::string userName;
  ASSERT_EQ(SDKNetworkDevC::ReadNetworkEntry(2, Section().c_str(), connection, userName), 0);
  EXPECT_EQ(connection, Section() + " on Network - \\\\two\\scan");
  // The same connection in other case, with and without the box.
  device_.serverName.SetAscii("DESK");
  EXPECT_EQ(scanners_.AddNetworkScanner(0), SDK_ERR_BAD_NETWORK_NAME);
  EXPECT_EQ(scanners_.AddNetworkScanner(1), SDK_ERR_CANCELLED);
  // Covers both refused calls, so a single box shows that the call with flag 0 stayed silent.
  const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "There appears to already be a network scanner configured with that name.  Please choose another name.");
  // Slot 4 is still unreadable, so neither refused call stored anything after the last entry.
  EXPECT_EQ(SDKNetworkDevC::ReadNetworkEntry(4, Section().c_str(), connection, userName), -1);
}

TEST_F(ScannerSharingTest, RemovingEmptiesTheSelectedEntryAndTheListNoLongerShowsIt) {
  const std::string first = Section() + " on Network - \\\\one\\scan";
  const std::string second = Section() + " on Network - \\\\two\\scan";
  WriteNetworkEntry(1, Section().c_str(), first.c_str(), "a");
  WriteNetworkEntry(2, Section().c_str(), second.c_str(), "b");
  // The entries must be stored before the choice is created from them, and the choice created
  // before one is selected, because RemoveNetworkScanner acts on the selection.
  device_.networkConfig.CreateChoice();
  device_.networkConfig.SetAscii(second.c_str());
  ASSERT_EQ(scanners_.RemoveNetworkScanner(), 0);
  const std::string key = Section();
  // Removing leaves the keys of slot 2 in place with empty values, which keeps the numbering
  // intact and makes it a free slot that AddNetworkScanner can fill again.
  EXPECT_EQ(SectionOf(GetUserRidevarPath(), key.c_str()), (Keys{{"Network.Connection/001", first},
                                                                {"Network.UserName/001", "a"},
                                                                {"Network.Connection/002", ""},
                                                                {"Network.UserName/002", ""}}));
  // The test does not call CreateChoice again, so the shorter list comes from the removal itself.
  ASSERT_EQ(device_.networkConfig.GetEntries().size(), 1u);
  EXPECT_EQ(device_.networkConfig.GetEntries()[0].Text(), first);
}

}  // namespace
