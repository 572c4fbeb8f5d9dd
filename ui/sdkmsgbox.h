// Message boxes of the module: the one place through which the kit shows a
// box to the user.
#pragma once

#include "win32/types.h"

constexpr long SDK_ID_OK = 1;

// Shows `text` under `caption` in a box owned by `owner` (null: none) and
// answers the button that ended it.
long SDKShowMessageBox(HWND owner, const char* text, const char* caption, UINT style);
