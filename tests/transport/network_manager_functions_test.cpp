// The network manager's own functions: the configuration dialog's
// "Network..." button opens the manager's sheet and lists the local devices
// anew; Edit fills the add dialog from the selected entry and gives the old
// entry up only once the dialog has stored the new one; Stop Sharing and
// the end of the share dialog withdraw or make the share, turn the sheet's
// Cancel into a Close in the user's language and refresh the controls; the
// share dialog offers to start the networking server when it is not
// running. And the translation of a window's texts.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdkdevlist.h"
#include "framework/sdknetlists.h"
#include "framework/sdkprofile.h"
#include "framework/sdktext.h"
#include "framework/test_driver.h"
#include "framework/test_tags.h"
#include "include/sdknetdev.h"
#include "netapi/netapi.h"
#include "support/temp_root.h"
#include "transport/sdknetmgr.h"
#include "transport/sdknetscanner.h"
#include "transport/sdkshare.h"
#include "ui/sdkwintext.h"
#include "win32/file.h"
#include "win32/process.h"
#include "win32/sync.h"
#include "win32/version.h"
#include "winui/winui.h"

namespace {

using zeftest::LongTag;
using zeftest::TextTag;

constexpr const char* kNetworkPages = "PPG_SCANNETWORK|PPG_SCANLOCAL";
constexpr const char* kLocalDevice = "TOVAK KR-2400 on SCSI 0:1:0";

// Each refresh of the controls starts with the preset's check.
class CountingPreset : public SDKTagProfileNameSelectC {
 public:
  using SDKTagProfileNameSelectC::SDKTagProfileNameSelectC;
  void CheckModified() override { ++refreshes; }
  int refreshes = 0;
};

struct DialogRun {
  HWND owner;
  std::string dialog;
  uint32_t flags;
  bool operator==(const DialogRun&) const = default;
};

class ManagerDevice : public zeftest::TestDriver {
 public:
  NetworkNetworkConfigTagBaseC networkConfig{*this};
  TextTag localConfig{*this, {5827, "NetworkLocalConfig", {}}};
  TextTag sharedConfig{*this, {5828, "NetworkSharedConfig", {}}};
  LongTag serverType{*this, {5835, "NetworkAddServerType", {}}};
  TextTag serverName{*this, {5836, "NetworkAddServerName", {}}};
  TextTag serverIP{*this, {5837, "NetworkAddServerIP", {}}};
  LongTag serverPort{*this, {5838, "NetworkAddServerPort", {}}};
  TextTag shareName{*this, {5829, "NetworkAddShareName", {}}};
  TextTag userName{*this, {5830, "NetworkAddUserName", {}}};
  LongTag timeout{*this, {5831, "NetworkAddTimeout", {}}};
  ConfigListTagBaseC config1{*this};
  CountingPreset preset{*this};

  // The dialogs run, and what a run does: as cancelled when unset.
  std::vector<DialogRun> runs;
  std::function<long()> dialog;
  long RunDialog(HWND owner, const char* name, uint32_t flags) override {
    runs.push_back({owner, name, flags});
    return dialog ? dialog() : SDK_ERR_CANCELLED;
  }

  // The manager's pages; the kit's when unset.
  std::optional<const char*> pages;
  const char* GetNetworkPages() override { return pages ? *pages : SDKDriverBaseC::GetNetworkPages(); }
};

// The windows that were sent PSM_CANCELTOCLOSE. Like a sheet, a window of
// this class then calls its Cancel button (id IDCANCEL) "Close".
std::vector<HWND> gClosed;
LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CANCELTOCLOSE) {
    gClosed.push_back(window);
    if (const HWND cancel = GetDlgItem(window, IDCANCEL)) SetWindowTextA(cancel, "Close");
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

struct Entry {
  std::string title;
  std::string user;
  bool operator==(const Entry&) const = default;
};

class NetworkManagerTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    root_.WriteFile("Windows/" + device_.GetModuleName() + ".loc",
                    ",Zuvudu Zazirid for %s\t,Netzwerk von %s\nClose\tSchliessen\nCancel\tAbbrechen\n"
                    "Scanner Information:\tScanner:\n");
    device_.OnNewDriver();
    WNDCLASSA info{};
    info.lpfnWndProc = SheetProc;
    info.lpszClassName = "ZefNetworkSheet";
    ASSERT_NE(RegisterClassA(&info), 0);
    // The sheet with its Cancel button and a page; on the page a button.
    sheet_ = Window(nullptr, WS_POPUP, "Network Manager");
    cancel_ = CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD, 0, 0, 40, 12, sheet_,
                              reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
    page_ = Window(sheet_, WS_CHILD, "Local");
    button_ = CreateWindowExA(0, "BUTTON", "Sto&p Sharing...", WS_CHILD, 0, 0, 40, 12, page_, nullptr, nullptr,
                              nullptr);
    gClosed.clear();
    zefwin::TakeMessageBoxCalls();
  }
  void TearDown() override {
    DestroyWindow(sheet_);
    UnregisterClassA("ZefNetworkSheet", nullptr);
    zefwin::ScriptMessageBoxAnswers({});
    zefwin::SetWindowsVersion(zefwin::WindowsVersion{});
  }

  static HWND Window(HWND parent, DWORD style, const char* text) {
    return CreateWindowExA(0, "ZefNetworkSheet", text, style, 0, 0, 200, 100, parent, nullptr, nullptr, nullptr);
  }
  static std::string TextOf(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  static std::string Section() { return GetModuleBaseName(); }
  static std::string Title(const std::string& connection) { return Section() + " on Network - " + connection; }
  // Stores the entry and selects it in the network page's list.
  void Select(long n, const std::string& title, const char* user) {
    WriteNetworkEntry(n, Section().c_str(), title.c_str(), user);
    device_.networkConfig.CreateChoice();
    device_.networkConfig.SetAscii(title.c_str());
  }
  static std::optional<Entry> Stored(long n) {
    Entry entry;
    if (SDKNetworkDevC::ReadNetworkEntry(n, Section().c_str(), entry.title, entry.user) != 0) return std::nullopt;
    return entry;
  }
  // Shares the local device under the name, published through the network
  // share library of a system before the user folders.
  void Share(const char* name) {
    zefwin::WindowsVersion version;
    version.major = 5;
    zefwin::SetWindowsVersion(version);
    device_.localConfig.SetAscii(kLocalDevice);
    device_.shareName.SetAscii(name);
    device_.timeout.SetLong(0, 30);
  }
  static bool Published(const std::string& name) {
    for (const zefwin::NetworkShare& share : zefwin::NetworkShares())
      if (share.name == name) return true;
    return false;
  }

  ManagerDevice device_;
  HWND sheet_ = nullptr;
  HWND cancel_ = nullptr;
  HWND page_ = nullptr;
  HWND button_ = nullptr;
};

TEST_F(NetworkManagerTest, TheNetworkButtonRunsTheManagerSheetAndListsTheLocalDevicesAnew) {
  // The button sits on the configuration dialog; one without a parent
  // owns the sheet itself.
  const HWND dialog = Window(sheet_, WS_POPUP, "Configure");
  const HWND onDialog = CreateWindowExA(0, "BUTTON", "&Network...", WS_CHILD, 0, 0, 40, 12, dialog, nullptr,
                                        nullptr, nullptr);
  const HWND alone = Window(nullptr, WS_POPUP, "");
  struct Case {
    HWND window;
    HWND owner;
  } cases[] = {{onDialog, dialog}, {alone, alone}};
  for (const Case& c : cases) {
    device_.runs.clear();
    device_.config1.Init();
    ASSERT_EQ(device_.config1.CreateChoice()->GetKind(), SDK_CHOICE_ANY);
    const int refreshes = device_.preset.refreshes;
    EXPECT_EQ(SDKNetworkDialogFunc(&device_, c.window), 0);
    // A sheet without a Default button, whose title the user reads.
    EXPECT_EQ(device_.runs,
              (std::vector<DialogRun>{{c.owner, std::string(kNetworkPages) + ",Netzwerk von %s", 0x100 | 0x80 | 0x20}}));
    EXPECT_EQ(device_.config1.CreateChoice()->GetKind(), SDK_CHOICE_LIST);
    EXPECT_EQ(device_.preset.refreshes, refreshes + 1);
  }
  DestroyWindow(alone);
}

TEST_F(NetworkManagerTest, TheManagerSheetKeepsATitleItsPagesGiveAndNeedsPages) {
  struct Case {
    std::optional<const char*> pages;
    uint32_t flags;
    std::string shown;
  } cases[] = {
      {std::nullopt, 0, std::string(kNetworkPages) + ",Netzwerk von %s"},
      {"PAGE_A|PAGE_B,Mine", 0x4, "PAGE_A|PAGE_B,Mine"},
  };
  for (const Case& c : cases) {
    device_.runs.clear();
    device_.pages = c.pages;
    device_.dialog = [] { return 7L; };
    EXPECT_EQ(device_.RunNetworkManager(sheet_, c.flags), 7);
    EXPECT_EQ(device_.runs, (std::vector<DialogRun>{{sheet_, c.shown, c.flags | 0x80 | 0x20}}));
  }
  for (const char* none : {static_cast<const char*>(nullptr), ""}) {
    device_.runs.clear();
    device_.pages = none;
    try {
      device_.RunNetworkManager(sheet_, 0);
      ADD_FAILURE() << "no pages ran a sheet";
    } catch (const SDKErrorC& e) {
      EXPECT_EQ(e.code, SDK_ERR_OUT_OF_ORDER);
    }
    EXPECT_TRUE(device_.runs.empty());
  }
}

TEST_F(NetworkManagerTest, EditFillsTheAddDialogFromTheSelectedEntry) {
  struct Fields {
    long type;
    std::string name;
    std::string ip;
    long port;
    std::string share;
    std::string user;
    bool operator==(const Fields&) const = default;
  };
  struct Case {
    std::string connection;
    const char* user;
    Fields shown;
  } cases[] = {
      {"10.0.0.5:5000\\SCAN", "desk", {1, "", "10.0.0.5", 5000, "SCAN", "desk"}},
      {"\\\\FRONT\\DESK", "", {0, "FRONT", "", 0, "DESK", ""}},
  };
  for (const Case& c : cases) {
    const zeftest::TempRoot root;
    Select(1, Title(c.connection), c.user);
    // What an earlier dialog left is not shown.
    device_.serverName.SetAscii("old");
    device_.serverIP.SetAscii("1.2.3.4");
    device_.serverPort.SetLong(0, 9);
    device_.shareName.SetAscii("old");
    device_.userName.SetAscii("old");
    std::optional<Fields> shown;
    device_.runs.clear();
    device_.dialog = [&] {
      shown = Fields{device_.serverType.GetLong(0), device_.serverName.GetAscii(), device_.serverIP.GetAscii(),
                     device_.serverPort.GetLong(0),  device_.shareName.GetAscii(),  device_.userName.GetAscii()};
      return SDK_ERR_CANCELLED;
    };
    EXPECT_EQ(SDKEditNetDevice(&device_, button_), 0);
    EXPECT_EQ(shown, c.shown) << c.connection;
    EXPECT_EQ(device_.runs, (std::vector<DialogRun>{{page_, "DLG_ADDNETWORKSCANNER", 0x24}}));
  }
}

TEST_F(NetworkManagerTest, EditGivesTheOldEntryUpOnlyOnceTheDialogStoredTheNewOne) {
  const std::string old = Title("10.0.0.5:5000\\SCAN");
  struct Case {
    const char* address;  // as edited; none: the dialog is cancelled at once
    long hook;            // what the dialog's end hook answered
    std::optional<Entry> first;
    std::optional<Entry> second;
  } cases[] = {
      {"10.0.0.9", 0, Entry{"", ""}, Entry{Title("10.0.0.9:5000\\SCAN"), "desk"}},
      // The old entry is still there when the end hook looks: the same
      // connection is refused as a duplicate, and the user cancels.
      {"10.0.0.5", SDK_ERR_CANCELLED, Entry{old, "desk"}, std::nullopt},
      {nullptr, 0, Entry{old, "desk"}, std::nullopt},
  };
  for (const Case& c : cases) {
    const zeftest::TempRoot root;
    Select(1, old, "desk");
    std::optional<long> hook;
    device_.dialog = [&] {
      if (!c.address) return SDK_ERR_CANCELLED;
      device_.serverIP.SetAscii(c.address);
      hook = DLG_ADDNETWORKSCANNER_exit(&device_, page_);
      return *hook == 0 ? 0L : SDK_ERR_CANCELLED;
    };
    const int refreshes = device_.preset.refreshes;
    EXPECT_EQ(SDKEditNetDevice(&device_, button_), 0);
    EXPECT_EQ(Stored(1), c.first) << (c.address ? c.address : "cancelled");
    EXPECT_EQ(Stored(2), c.second) << (c.address ? c.address : "cancelled");
    if (c.address) {
      EXPECT_EQ(hook, c.hook) << c.address;
      EXPECT_EQ(device_.preset.refreshes, refreshes + 1) << c.address;
    }
    zefwin::TakeMessageBoxCalls();
  }
}

TEST_F(NetworkManagerTest, StopSharingAsksAndUnsharesTheShareItsListTextNames) {
  const std::string shared = std::string(kLocalDevice) + " (shared as \\\\PC\\SCAN1)";
  struct Case {
    std::string selected;
    int answer;
    bool unshared;
    bool refreshed;
  } cases[] = {
      {shared, IDYES, true, true},
      {shared, IDNO, false, false},
      // Nothing to unshare, but the controls show what is there.
      {"None", IDYES, false, true},
  };
  for (const Case& c : cases) {
    const zeftest::TempRoot root;
    Share("scan1");
    ASSERT_EQ(SDKScannerSharingC(device_).ShareScanner(0), 0);
    ASSERT_TRUE(Published("SCAN1"));
    device_.sharedConfig.SetAscii(c.selected.c_str());
    SetWindowTextA(cancel_, "Cancel");
    gClosed.clear();
    zefwin::ScriptMessageBoxAnswers({c.answer});
    const int refreshes = device_.preset.refreshes;
    EXPECT_EQ(SDKStopSharingNetDevice(&device_, button_), 0);
    const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, button_);
    EXPECT_EQ(boxes[0].caption, "Network Scanner");
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes[0].text,
              "Are you sure that you want to stop sharing\r\n\r\n" + c.selected + "\r\n\r\non the network?");
    EXPECT_EQ(Published("SCAN1"), !c.unshared) << c.selected << " " << c.answer;
    // The sheet cannot undo a stopped share: its Cancel is now a Close.
    EXPECT_EQ(gClosed, c.unshared ? std::vector<HWND>{sheet_} : std::vector<HWND>{});
    EXPECT_EQ(TextOf(cancel_), c.unshared ? "Schliessen" : "Cancel");
    EXPECT_EQ(device_.preset.refreshes, refreshes + (c.refreshed ? 1 : 0));
  }
}

TEST_F(NetworkManagerTest, TheShareDialogsEndSharesAndOffersToStartTheNetworkingServer) {
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string maker = std::string(windows) + "\\korvane";
  struct Case {
    const char* device;
    bool serverRuns;
    int answer;
    long result;
    bool asked;
    bool started;
  } cases[] = {
      {kLocalDevice, false, IDYES, 0, true, true},
      {kLocalDevice, false, IDNO, 0, true, false},
      {kLocalDevice, true, IDYES, 0, false, false},
      // Nothing is shared: the dialog hears so, and the sheet keeps its
      // Cancel.
      {"None", false, IDYES, SDK_ERR_CANCELLED, false, false},
  };
  for (const Case& c : cases) {
    const zeftest::TempRoot root;
    Share("desk");
    device_.localConfig.SetAscii(c.device);
    const HWND dialog = Window(sheet_, WS_POPUP, "Share Local Scanner");
    const HANDLE server = c.serverRuns ? CreateMutexA(nullptr, FALSE, SDK_NETWORK_SERVER_MUTEX) : nullptr;
    SetWindowTextA(cancel_, "Cancel");
    gClosed.clear();
    zefwin::ScriptMessageBoxAnswers({c.answer});
    const int refreshes = device_.preset.refreshes;
    const zefwin::ProcessRecording starts;
    EXPECT_EQ(DLG_SHARESCANNER_exit(&device_, dialog), c.result) << c.device;
    if (server) CloseHandle(server);
    const bool shared = c.result == 0;
    EXPECT_EQ(Published("DESK"), shared);
    EXPECT_EQ(gClosed, shared ? std::vector<HWND>{sheet_} : std::vector<HWND>{});
    EXPECT_EQ(TextOf(cancel_), shared ? "Schliessen" : "Cancel");
    EXPECT_EQ(device_.preset.refreshes, refreshes + (shared ? 1 : 0));
    const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.device << " " << c.serverRuns;
    if (c.asked) {
      EXPECT_EQ(boxes[0].owner, dialog);
      EXPECT_EQ(boxes[0].caption, "Launch OVRA Network Server");
      EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONINFORMATION);
    }
    const std::vector<zefwin::ProcessStart> started = starts.Starts();
    ASSERT_EQ(started.size(), c.started ? 1u : 0u);
    if (c.started) {
      EXPECT_TRUE(SDKEqualsNoCase(started[0].program.c_str(), (maker + "\\zefnetsr.exe").c_str()))
          << started[0].program;
      EXPECT_TRUE(SDKEqualsNoCase(started[0].directory.c_str(), maker.c_str())) << started[0].directory;
    }
    DestroyWindow(dialog);
  }
}

TEST_F(NetworkManagerTest, AWindowAndItsDirectChildrenTakeTheirTranslations) {
  const HWND dialog = Window(nullptr, WS_POPUP, "Cancel");
  const HWND label = CreateWindowExA(0, "STATIC", "Scanner Information:", WS_CHILD, 0, 0, 40, 12, dialog, nullptr,
                                     nullptr, nullptr);
  const HWND field = CreateWindowExA(0, "EDIT", "desk", WS_CHILD, 0, 0, 40, 12, dialog, nullptr, nullptr, nullptr);
  const HWND group = Window(dialog, WS_CHILD, "");
  // A panel's own controls are its own to translate.
  const HWND inner = CreateWindowExA(0, "STATIC", "Close", WS_CHILD, 0, 0, 40, 12, group, nullptr, nullptr, nullptr);
  {
    const SDKResourceGuardC resources(&device_);
    SDKTranslateWindowTexts(dialog);
  }
  struct Case {
    HWND window;
    const char* shown;
  } cases[] = {{dialog, "Abbrechen"}, {label, "Scanner:"}, {field, "desk"}, {group, ""}, {inner, "Close"}};
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.window), c.shown);
  DestroyWindow(dialog);
}

}  // namespace
