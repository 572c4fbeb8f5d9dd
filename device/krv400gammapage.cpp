// The leave check of the gamma settings pages.
#include "device/krv400gammapage.h"

#include <algorithm>
#include <string>

#include "device/krv400.h"
#include "device/krv400hook.h"
#include "framework/sdkkit.h"
#include "winui/msgbox.h"

// Keeps a gamma page open when a user table is asked for but none holds data. Both exported hooks
// go through KRV400AnswerHook, which turns a null driver or an exception into a return code, to
// KRV400CheckGammaPage, and that asks here about the four tables.
bool KRV400HasUserGammaTable(KRV400DriverC& d) {
  struct UserTable {
    SDKTagBaseC& data;
    SDKTagBaseC& length;
  };
  const UserTable tables[] = {
      {d.GammaDataGray, d.GammaLengthGray},
      {d.GammaDataRed, d.GammaLengthRed},
      {d.GammaDataGreen, d.GammaLengthGreen},
      {d.GammaDataBlue, d.GammaLengthBlue},
  };
  for (const UserTable& table : tables) {
    // No table holds more entries than the scanner takes.
    const long length = std::min(table.length.GetLong(0), static_cast<long>(KRV_GAMMA_TABLE_SIZE));
    // A length of 0 skips the table, and a table of zeros counts as not loaded; length 3 with
    // entries 0, 0, 5 answers true at the third.
    for (long i = 0; i < length; ++i)
      if (table.data.GetLong(i) != 0) return true;
  }
  return false;
}

long KRV400CheckGammaPage(KRV400DriverC& driver, HWND page) {
  // Gamma is tested first, so the tables are read only when it is not 0.
  if (driver.Gamma.GetLong(0) == 0 || KRV400HasUserGammaTable(driver)) return 0;
  const SDKResourceGuardC resources(&driver);
  MessageBoxA(page, SDKTranslate(KRV_GAMMA_MISSING_TEXT).c_str(), SDKTranslate(KRV_GAMMA_MISSING_CAPTION).c_str(),
              MB_OK | MB_ICONERROR);
  return SDK_ERR_CANCELLED;
}

long WINAPI PPG_MOREEX_killactive(SDKDriverBaseC* driver, HWND page) {
  return KRV400AnswerHook(driver, [page](KRV400DriverC& d) { return KRV400CheckGammaPage(d, page); });
}

long WINAPI PPG_MOREEX_ADV_killactive(SDKDriverBaseC* driver, HWND page) {
  return KRV400AnswerHook(driver, [page](KRV400DriverC& d) { return KRV400CheckGammaPage(d, page); });
}
