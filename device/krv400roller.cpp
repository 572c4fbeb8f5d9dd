// The consumable counters read at the device opening, and the warning that
// the paper feed roller and separation pad are worn. Host thread, inside
// the host's start message.
#include <climits>
#include <string>

#include "device/krv400.h"
#include "framework/sdkkit.h"
#include "framework/sdkridevar.h"
#include "win32/clock.h"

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
  // A null owner is the desktop.
  if (RunDialog(nullptr, kRollerDialog, kRollerDialogFlags) != 0) return;
  long next = 0;
  if (ShowAgainLater.GetLong(0) != 0) {
    // Another driver of the process may have counted meanwhile: the count
    // is read again.
    const long stored = RidevarGetInt(section.c_str(), KRV_KEY_SHOW_AGAIN_LATER, 0);
    next = stored < LONG_MAX ? stored + 1 : stored;
  }
  RidevarWriteString(section.c_str(), KRV_KEY_SHOW_AGAIN_LATER, std::to_string(next).c_str());
}
