// Cursors. There is no screen: the cursor shown is a value that SetCursor
// sets, and every change is recorded so that a test can see which cursors
// were shown, in order. The cursor is the process's, one for every thread.
//
// The system cursors are the only ones so far: LoadCursorA with no module
// gives each IDC_ name its own handle, the same on every call.
#pragma once

#include <vector>

#include "win32/types.h"

ZEFWIN_DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_HAND MAKEINTRESOURCEA(32649)

// Null with ERROR_RESOURCE_NAME_NOT_FOUND for a name that is no system
// cursor, or with a module (a module's own cursors are not there yet).
ZEFWIN_API HCURSOR WINAPI LoadCursorA(HINSTANCE module, LPCSTR name);
// Shows `cursor` (null: none) and answers the one shown before.
ZEFWIN_API HCURSOR WINAPI SetCursor(HCURSOR cursor);
// The cursor shown; null before any was set.
ZEFWIN_API HCURSOR WINAPI GetCursor(void);

namespace zefwin {

// For tests: the cursors set since the last call, in order.
ZEFWIN_EXPORT std::vector<HCURSOR> TakeCursorChanges();

}  // namespace zefwin
