// The About page: the scanner and its consumable counters, and the reset of
// the roller counter after the roller and pad were replaced. Host thread,
// inside the About dialog or the settings sheet.
#include <string>

#include "device/krv400.h"
#include "framework/sdkkit.h"
#include "framework/sdkridevar.h"
#include "framework/sdktext.h"
#include "winui/msgbox.h"

namespace {

// The page alone in a sheet without a "Default" button; "%s" is the
// scanner's name.
constexpr const char* kAboutDialog = "PPG_ABOUT,%s";
constexpr uint32_t kAboutDialogFlags = 0x180;
constexpr UINT kClearConfirmTextId = 1136;
constexpr UINT kChooseRollerRowTextId = 1137;

// The module's string `id`, translated; empty when the module lacks it.
std::string ModuleText(SDKDriverBaseC& driver, UINT id) {
  char text[SDK_SCRATCH_SIZE] = {};
  if (driver.LoadString(SDKDriverBaseC::GetInstance(), id, text, sizeof text) <= 0) return std::string();
  return SDKTranslate(text);
}

}  // namespace

long KRV400DriverC::AboutDialog(HWND owner) { return RunDialog(owner, kAboutDialog, kAboutDialogFlags); }

void KRV400DriverC::RunAboutDialog(long p1) { AboutDialog(reinterpret_cast<HWND>(p1)); }

std::vector<KRV400AboutRowC> KRV400DriverC::ReadAboutRows() {
  if (!IsStarted()) {
    SetAboutPageOpen(false);
    return KRV400AboutRowsNotStarted();
  }
  const bool simulated = GetStateFlag() != 0;
  // A running scan owns the scanner's session: the page shows what was
  // read last.
  if (!simulated && !IsScanning()) {
    ReadCounters();
    SendFinish();
  }
  SetAboutPageOpen(!simulated);
  return KRV400AboutRows(scannerModel_, deviceCaps_.firmware, counters_);
}

bool KRV400DriverC::ClearCounterOfRow(HWND owner, const char* selectedItem) {
  const SDKResourceGuardC resources(this);
  const bool rollerRow = selectedItem && std::string(selectedItem) == KRV_ROLLER_ROW;
  const std::string text = ModuleText(*this, rollerRow ? kClearConfirmTextId : kChooseRollerRowTextId);
  if (text.empty()) return false;
  if (!rollerRow) {
    MessageBoxA(owner, text.c_str(), scannerModel_.c_str(), MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (MessageBoxA(owner, text.c_str(), scannerModel_.c_str(), MB_OKCANCEL | MB_ICONWARNING) != IDOK) return false;
  KRV400ClearRollerCounter(*this);
  // The snoozes counted the worn roller's pages: the new roller starts
  // without any. They are kept in the scanner's section, where the roller
  // check reads them.
  RidevarWriteString(KRV400ScannerSection().c_str(), KRV_KEY_SHOW_AGAIN_LATER, "0");
  return true;
}
