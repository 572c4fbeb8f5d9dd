// The network manager's functions that need no window of their own.
#include "transport/sdknetmgr.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdkkit.h"
#include "framework/sdkridevar.h"
#include "framework/sdkstdtags.h"
#include "include/sdknetdev.h"
#include "include/sdksocket.h"
#include "transport/sdknetscanner.h"
#include "win32/profile.h"
#include "winui/msgbox.h"

namespace {

constexpr long kSectionStep = 512;
constexpr const char* kCaption = "Network Scanner";
constexpr const char* kRemoveQuestion =
    "Are you sure that you want to remove\r\n\r\n%s\r\n\r\nfrom the network scanner list?";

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
std::string WithEntry(std::string question, const std::string& entry) {
  const size_t at = question.find("%s");
  if (at == std::string::npos || question.find('%', at + 2) != std::string::npos || question.find('%') != at)
    question = kRemoveQuestion;
  return question.replace(question.find("%s"), 2, entry);
}

std::string SelectedEntry(SDKDriverBaseC& driver) {
  const char* text = SDKRequiredTag(driver.FindTagByName("NetworkNetworkConfig")).GetAscii();
  return text ? text : "";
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
    const std::string selected = SelectedEntry(d);
    {
      const SDKResourceGuardC resources(&d);
      const std::string question = WithEntry(SDKTranslate(kRemoveQuestion), selected);
      if (MessageBoxA(window, question.c_str(), SDKTranslate(kCaption).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0L;
    }
    return SDKNetworkScannersC(d).RemoveNetworkScanner();
  });
}

long WINAPI SDKVerifyNetDevice(SDKDriverBaseC* driver, HWND) {
  return Handle(driver, [](SDKDriverBaseC& d) {
    Verify(d);
    return 0L;
  });
}
