// The consumable counters read at the device opening, and the warning that
// the paper feed roller and separation pad are worn. Host thread, inside
// the host's start message.
#include <climits>
#include <string>

#include "device/krv400.h"
#include "device/krv400about.h"
#include "device/krv400hook.h"
#include "framework/sdkkit.h"
#include "framework/sdkridevar.h"
#include "win32/clock.h"
#include "winui/controls.h"
#include "winui/dialog.h"
#include "winui/icon.h"
#include "winui/window.h"
#include "winui/window_pos.h"

namespace {

// The warning is a sheet of its own page, which cancelling ends with
// SDK_ERR_CANCELLED; "%s" is the scanner's name.
constexpr const char* kRollerDialog = "PPG_ROLLERDIALOG,%s";
constexpr uint32_t kRollerDialogFlags = 0x184;
constexpr const char* kWornPartsText = "Paper feed roller and Separation pad";
constexpr const char* kWornPartsSeparator = " ,";

}  // namespace

void KRV400DriverC::OnStartDriver() {
  SDKDriverBaseC::OnStartDriver();
  CheckRollerLife();
}

void KRV400DriverC::ReadCounters() { counters_ = KRV400ReadCounters(*this); }

void KRV400DriverC::CheckRollerLife() {
  if (GetStateFlag()) return;
  ReadCounters();
  // The scanner's network interface needs a pause between RESA and "FIN ".
  if (IsNetworkLinkInUse()) Sleep(static_cast<DWORD>(waitCountersToFinish_));
  SendFinish();

  const std::string section = KRV400ScannerSection();
  const long snoozes = RidevarGetInt(section.c_str(), KRV_KEY_SHOW_AGAIN_LATER, 0);
  ShowAgainLater.SetLongAll(snoozes != 0 ? 1 : 0);
  if (!KRV400IsRollerWarningDue(counters_, snoozes)) return;

  {
    const SDKResourceGuardC resources(this);
    const std::string worn = std::string(CounterString.GetValueText(0, 0)) + SDKTranslate(kWornPartsText) +
                             kWornPartsSeparator;
    CounterString.SetHeldText(worn.c_str());
  }
  if (RunDialog(GetDesktopWindow(), kRollerDialog, kRollerDialogFlags) != 0) return;
  long next = 0;
  if (ShowAgainLater.GetLong(0) != 0) {
    // Another driver of the process may have counted meanwhile: the count
    // is read again.
    const long stored = RidevarGetInt(section.c_str(), KRV_KEY_SHOW_AGAIN_LATER, 0);
    next = stored < LONG_MAX ? stored + 1 : stored;
  }
  RidevarWriteString(section.c_str(), KRV_KEY_SHOW_AGAIN_LATER, std::to_string(next).c_str());
}

void KRV400ShowRollerWarning(HWND dialog) {
  SendDlgItemMessageA(dialog, KRV_ROLLER_ICON_ID, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_WARNING)),
                      0);
  // The warning comes at the device opening, whatever window has the user.
  // The page sits in its sheet, and only a top-level window can be topmost.
  HWND topLevel = dialog;
  while (topLevel && (GetWindowLongA(topLevel, GWL_STYLE) & WS_CHILD)) topLevel = GetParent(topLevel);
  SetWindowPos(topLevel, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

long WINAPI PPG_ROLLERDIALOG_activate(SDKDriverBaseC* driver, HWND dialog) {
  return KRV400AnswerHook(driver, [dialog](KRV400DriverC&) {
    KRV400ShowRollerWarning(dialog);
    return 0L;
  });
}
