// The window side of the About page and of the roller warning: the
// controls the driver binds by id, and the hooks and push functions the
// dialogs find by name. Every function runs on the host thread, inside
// the dialog or sheet.
#pragma once

#include "framework/sdkdrvr.h"

// The About page's report list of the scanner and its counters.
constexpr int KRV_ABOUT_LIST_ID = 1131;
// The roller warning's icon.
constexpr int KRV_ROLLER_ICON_ID = 1132;
// The width each About list column starts with, in pixels.
constexpr int KRV_ABOUT_COLUMN_WIDTH = 100;

// The warning icon into the roller warning's icon control, and the dialog
// above every other window without moving or sizing it.
void KRV400ShowRollerWarning(HWND dialog);

// Each answers 0, or the error code that ended it.
extern "C" {
ZEFWIN_EXPORT long WINAPI PPG_ABOUT_activate(SDKDriverBaseC* driver, HWND page);
ZEFWIN_EXPORT long WINAPI PPG_ABOUT_killactive(SDKDriverBaseC* driver, HWND page);
// "&Clear Counter", on the About page.
ZEFWIN_EXPORT long WINAPI cmdClearCounter(SDKDriverBaseC* driver, HWND button);
// "Abo&ut...", on the configuration dialog: the About dialog owned by it.
ZEFWIN_EXPORT long WINAPI PopAboutDialog(SDKDriverBaseC* driver, HWND button);
ZEFWIN_EXPORT long WINAPI PPG_ROLLERDIALOG_activate(SDKDriverBaseC* driver, HWND dialog);
}
