// The Windows user-interface stand-in (user32, comdlg32): the one header the
// module includes for it.
#pragma once

#include "winui/cursor.h"
#include "winui/keyboard.h"
#include "winui/message.h"
#include "winui/msgbox.h"
