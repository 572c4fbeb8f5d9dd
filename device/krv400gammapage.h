// The gamma settings pages refuse to be left while the user asked for a
// downloaded gamma table ("Gamma" not 0) and none of the four user tables
// (gray, red, green, blue) was loaded. Host thread, inside the sheet.
#pragma once

#include "framework/sdkdrvr.h"

class KRV400DriverC;

// The refusal's box, translated.
constexpr const char* KRV_GAMMA_MISSING_CAPTION = "Download from File";
constexpr const char* KRV_GAMMA_MISSING_TEXT =
    "You must download a gamma table before scanning with 'User Download' selected.";

// Whether a user table is loaded: its length is at least 1 and one of its
// first `length` entries is not 0.
bool KRV400HasUserGammaTable(KRV400DriverC& driver);
// 0 lets the page go; SDK_ERR_CANCELLED keeps it, after the box (owned by
// `page`) told the user why.
long KRV400CheckGammaPage(KRV400DriverC& driver, HWND page);

// The pages' leave hooks, found by name.
extern "C" {
ZEFWIN_EXPORT long WINAPI PPG_MOREEX_killactive(SDKDriverBaseC* driver, HWND page);
ZEFWIN_EXPORT long WINAPI PPG_MOREEX_ADV_killactive(SDKDriverBaseC* driver, HWND page);
}
