// The network manager: its sheet, and the functions its pages, dialogs and
// buttons are bound to.
#include "transport/sdknetmgr.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdkdevlist.h"
#include "framework/sdkkit.h"
#include "framework/sdkridevar.h"
#include "framework/sdkstdtags.h"
#include "include/sdknetdev.h"
#include "include/sdksocket.h"
#include "transport/sdknetbox.h"
#include "transport/sdknetscanner.h"
#include "transport/sdknetshare.h"
#include "transport/sdkshare.h"
#include "ui/sdkwintext.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/sync.h"
#include "winui/commctrl.h"
#include "winui/msgbox.h"
#include "winui/window.h"
#include "winui/window_message.h"

namespace {

constexpr long kSectionStep = 512;
constexpr const char* kCaption = "Network Scanner";
constexpr const char* kRemoveQuestion =
    "Are you sure that you want to remove\r\n\r\n%s\r\n\r\nfrom the network scanner list?";
constexpr const char* kStopQuestion =
    "Are you sure that you want to stop sharing\r\n\r\n%s\r\n\r\non the network?";
constexpr const char* kStartServerQuestion =
    "The device can only be shared if the OVRA Networking Server is running.  Would you like to run the OVRA "
    "Networking Server now?";
constexpr const char* kStartServerCaption = "Launch OVRA Network Server";

// The manager's pages and the sheet's title, which the dialog runner
// completes with the module.
constexpr const char* kNetworkPages = "PPG_SCANNETWORK|PPG_SCANLOCAL";
constexpr const char* kSheetTitle = ",Zuvudu Zazirid for %s";
// The manager is a sheet, and the entries it changes are the settings
// file's, not settings to save around it.
constexpr uint32_t kSheetFlags = 0x80 | 0x20;

// The networking server, in the maker's folder under the Windows folder.
constexpr const char* kServerProgram = "\\zefnetsr.exe";

// The network section as the page found it, from its start to its end.
// Locked: the page's hooks may come from any dialog thread.
std::mutex savedLock;
std::optional<std::vector<char>> savedSection;

// Runs a function the dialog layer found by name: an error becomes the
// answer, as nothing above it could catch it.
template <class Body>
long Handle(SDKDriverBaseC* driver, Body body) {
  if (!driver) return SDK_ERR_NOT_SUPPORTED;
  try {
    return body(*driver);
  } catch (...) {
    return SDKCaughtCode();
  }
}

// The question with the entry in place of its "%s". The text comes from a
// translation file, so it is never a format: one that has no single "%s",
// or any other "%", gives way to the text as written.
std::string WithEntry(const char* written, const std::string& entry) {
  std::string question = SDKTranslate(written);
  const size_t at = question.find("%s");
  if (at == std::string::npos || question.find('%', at + 2) != std::string::npos || question.find('%') != at)
    question = written;
  return question.replace(question.find("%s"), 2, entry);
}

// Asks about the entry, owned by the window; true on Yes.
bool Confirm(SDKDriverBaseC& driver, HWND window, const char* question, const std::string& entry) {
  const SDKResourceGuardC resources(&driver);
  return MessageBoxA(window, WithEntry(question, entry).c_str(), SDKTranslate(kCaption).c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

SDKTagBaseC& Setting(SDKDriverBaseC& driver, const char* name) { return SDKRequiredTag(driver.FindTagByName(name)); }

std::string TextOf(SDKDriverBaseC& driver, const char* name) {
  const char* text = Setting(driver, name).GetAscii();
  return text ? text : "";
}

std::string SelectedEntry(SDKDriverBaseC& driver) { return TextOf(driver, "NetworkNetworkConfig"); }

// After a share was made or stopped the sheet cannot undo it: its Cancel
// becomes Close, in the user's language.
void CancelBecomesClose(SDKDriverBaseC& driver, HWND sheet) {
  SendMessageA(sheet, PSM_CANCELTOCLOSE, 0, 0);
  const SDKResourceGuardC resources(&driver);
  SDKTranslateWindowTexts(sheet);
}

// The add dialog's fields as entry n holds them; a field the entry does
// not give stays empty.
void FillFromEntry(SDKDriverBaseC& driver, long n, const std::string& selected) {
  for (const char* field : {"NetworkAddServerName", "NetworkAddUserName", "NetworkAddShareName", "NetworkAddServerIP"})
    Setting(driver, field).SetAscii("");
  Setting(driver, "NetworkAddServerPort").SetLong(0, 0);
  Setting(driver, "NetworkAddServerType").SetLong(0, 0);
  std::string title;
  std::string user;
  if (SDKNetworkDevC::ReadNetworkEntry(n, GetModuleBaseName().c_str(), title, user) != 0) return;
  const size_t prefix = selected.find(SDK_NETWORK_NAME_PREFIX);
  if (prefix != std::string::npos) {
    uint32_t address = 0;
    uint32_t port = 0;
    std::string share;
    std::string computer;
    const std::string connection = selected.substr(prefix + std::strlen(SDK_NETWORK_NAME_PREFIX));
    SDKNetworkDevC::ParseNetworkConnection(connection.c_str(), address, port, share, &computer, true);
    if (port == 0) {
      Setting(driver, "NetworkAddServerName").SetAscii(computer.c_str());
    } else {
      Setting(driver, "NetworkAddServerType").SetLong(0, 1);
      in_addr dotted{};
      dotted.s_addr = address;
      Setting(driver, "NetworkAddServerIP").SetAscii(inet_ntoa(dotted));
      Setting(driver, "NetworkAddServerPort").SetLong(0, static_cast<long>(port));
    }
    Setting(driver, "NetworkAddShareName").SetAscii(share.c_str());
  }
  Setting(driver, "NetworkAddUserName").SetAscii(user.c_str());
}

// The maker's folder, the networking server's working folder.
bool NetworkServerRuns() {
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, SDK_NETWORK_SERVER_MUTEX);
  // One that cannot be made says nothing about the server: nothing is
  // offered then.
  if (!mutex) return true;
  const bool existed = GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS);
  CloseHandle(mutex);
  return existed;
}

// Offers to start the networking server, which shares are served by.
void OfferNetworkServer(SDKDriverBaseC& driver, HWND window) {
  if (NetworkServerRuns()) return;
  {
    const SDKResourceGuardC resources(&driver);
    if (MessageBoxA(window, SDKTranslate(kStartServerQuestion).c_str(), SDKTranslate(kStartServerCaption).c_str(),
                    MB_YESNO | MB_ICONINFORMATION) != IDYES)
      return;
  }
  const std::string folder = SDKMakerFolder();
  const std::string program = folder + kServerProgram;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &started))
    return;
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
}

void Inform(SDKDriverBaseC& driver, const char* text) {
  const SDKResourceGuardC resources(&driver);
  MessageBoxA(nullptr, SDKTranslate(text).c_str(), SDKTranslate(kCaption).c_str(), MB_ICONINFORMATION);
}

// Whether a connection to the entry's server can be made; no packet is
// exchanged. The boxes say why not.
void Verify(SDKDriverBaseC& driver) {
  const std::string selected = SelectedEntry(driver);
  const size_t prefix = selected.find(SDK_NETWORK_NAME_PREFIX);
  const std::string rest =
      prefix == std::string::npos ? "" : selected.substr(prefix + std::strlen(SDK_NETWORK_NAME_PREFIX));
  if (rest.empty()) return Inform(driver, SDK_VERIFY_NO_CONNECTION);
  uint32_t address = 0;
  uint32_t port = 0;
  std::string share;
  const long parsed = SDKNetworkDevC::ParseNetworkConnection(rest.c_str(), address, port, share, nullptr, false);
  if (parsed != 0 || address == INADDR_NONE || address == 0 || port == 0 || share.empty()) {
    Inform(driver, SDK_VERIFY_BAD_TEXT);
    return Inform(driver, SDK_VERIFY_NO_CONNECTION);
  }
  CSDKWindowsSocket probe;
  try {
    probe.Connect(address, port);
  } catch (const SDKErrorC&) {
    return Inform(driver, SDK_VERIFY_NO_CONNECTION);
  }
  probe.Close();
  Inform(driver, SDK_VERIFY_WORKING);
}

}  // namespace

long WINAPI PPG_SCANNETWORK_start(SDKDriverBaseC* driver, HWND) {
  return Handle(driver, [](SDKDriverBaseC&) {
    const std::string section = GetModuleBaseName();
    std::vector<char> copy(kSectionStep);
    // A section that filled the buffer may have been cut: a larger one.
    while (RidevarGetSection(section.c_str(), copy.data(), static_cast<long>(copy.size())) ==
           static_cast<long>(copy.size()) - 2)
      copy.resize(copy.size() + kSectionStep);
    const std::lock_guard<std::mutex> guard(savedLock);
    savedSection = std::move(copy);
    return 0L;
  });
}

long WINAPI PPG_SCANNETWORK_exit(SDKDriverBaseC* driver, HWND) {
  return Handle(driver, [](SDKDriverBaseC&) {
    const std::lock_guard<std::mutex> guard(savedLock);
    savedSection.reset();
    return 0L;
  });
}

long WINAPI PPG_SCANNETWORK_exitcancel(SDKDriverBaseC* driver, HWND) {
  return Handle(driver, [](SDKDriverBaseC&) {
    const std::lock_guard<std::mutex> guard(savedLock);
    if (!savedSection) return 0L;
    const std::string section = GetModuleBaseName();
    const std::string file = GetUserRidevarPath();
    // Emptied first, so that entries added while the page was open go.
    const char empty[2] = {0, 0};
    WritePrivateProfileSectionA(section.c_str(), empty, file.c_str());
    WritePrivateProfileSectionA(section.c_str(), savedSection->data(), file.c_str());
    savedSection.reset();
    return 0L;
  });
}

long WINAPI PPG_SCANNETWORK_activate(SDKDriverBaseC*, HWND) { return 0; }

long WINAPI PPG_SCANNETWORK_killactive(SDKDriverBaseC*, HWND) { return 0; }

long WINAPI SDKDeleteNetDevice(SDKDriverBaseC* driver, HWND window) {
  return Handle(driver, [window](SDKDriverBaseC& d) {
    if (!Confirm(d, window, kRemoveQuestion, SelectedEntry(d))) return 0L;
    return SDKNetworkScannersC(d).RemoveNetworkScanner();
  });
}

long WINAPI SDKVerifyNetDevice(SDKDriverBaseC* driver, HWND) {
  return Handle(driver, [](SDKDriverBaseC& d) {
    Verify(d);
    return 0L;
  });
}

long WINAPI SDKNetworkDialogFunc(SDKDriverBaseC* driver, HWND window) {
  return Handle(driver, [window](SDKDriverBaseC& d) {
    const HWND parent = GetParent(window);
    d.RunNetworkManager(parent ? parent : window, SDK_NETWORK_MANAGER_FLAGS);
    // Scanners shared or no longer shared change the local devices.
    if (ConfigListTagBaseC* deviceList = d.GetDeviceListTag()) deviceList->ResetDeviceList();
    d.RefreshControls(true);
    return 0L;
  });
}

long WINAPI SDKEditNetDevice(SDKDriverBaseC* driver, HWND window) {
  return Handle(driver, [window](SDKDriverBaseC& d) {
    SDKTagBaseC& list = Setting(d, "NetworkNetworkConfig");
    const std::string selected = SelectedEntry(d);
    const long n = list.CreateChoice()->FindText(selected.c_str(), nullptr);
    FillFromEntry(d, n, selected);
    // The dialog's end hook stores the edited entry as a new one; only
    // then is the old one given up.
    if (d.RunDialog(GetParent(window), SDK_ADD_NETWORK_SCANNER_DIALOG, SDK_ADD_NETWORK_SCANNER_FLAGS) == 0)
      WriteNetworkEntry(n, GetModuleBaseName().c_str(), "", "");
    list.CreateChoice();
    return 0L;
  });
}

long WINAPI SDKStopSharingNetDevice(SDKDriverBaseC* driver, HWND window) {
  return Handle(driver, [window](SDKDriverBaseC& d) {
    // The shared list names a share as "<device> (shared as \\computer\share)".
    const std::string selected = TextOf(d, "NetworkSharedConfig");
    if (!Confirm(d, window, kStopQuestion, selected)) return 0L;
    const size_t last = selected.rfind('\\');
    if (last != std::string::npos) {
      std::string share = selected.substr(last + 1);
      if (!share.empty()) share.pop_back();
      SDKScannerSharingC(d).UnshareScanner(share.c_str());
      CancelBecomesClose(d, GetParent(GetParent(window)));
    }
    d.RefreshControls(true);
    return 0L;
  });
}

long WINAPI DLG_ADDNETWORKSCANNER_exit(SDKDriverBaseC* driver, HWND) {
  return Handle(driver, [](SDKDriverBaseC& d) {
    const long stored = SDKNetworkScannersC(d).AddNetworkScanner(SDK_NET_FLAG_BOXES);
    d.RefreshControls(true);
    return stored;
  });
}

long WINAPI DLG_SHARESCANNER_exit(SDKDriverBaseC* driver, HWND window) {
  return Handle(driver, [window](SDKDriverBaseC& d) {
    if (SDKScannerSharingC(d).ShareScanner(SDK_NET_FLAG_BOXES) != 0) return SDK_ERR_CANCELLED;
    d.RefreshControls(true);
    CancelBecomesClose(d, GetParent(window));
    OfferNetworkServer(d, window);
    return 0L;
  });
}

const char* SDKDriverBaseC::GetNetworkPages() { return kNetworkPages; }

long SDKDriverBaseC::RunNetworkManager(HWND owner, uint32_t flags) {
  const char* pages = GetNetworkPages();
  if (!pages || !*pages) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  std::string sheet = pages;
  if (sheet.find(',') == std::string::npos) {
    const SDKResourceGuardC resources(this);
    sheet += SDKTranslate(kSheetTitle);
  }
  return RunDialog(owner, sheet.c_str(), flags | kSheetFlags);
}

long SDKNetworkDevC::OpenNetworkDialog(HWND parent, uint32_t argument) {
  if (SDKDriverBaseC* driver = GetOwner()) driver->RunNetworkManager(parent, argument);
  return 0;
}
