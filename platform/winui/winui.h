// The Windows user-interface stand-in (user32, comctl32, comdlg32): the one
// header the module includes for it.
#pragma once

#include "winui/combo_box.h"
#include "winui/commctrl.h"
#include "winui/controls.h"
#include "winui/cursor.h"
#include "winui/dialog.h"
#include "winui/icon.h"
#include "winui/keyboard.h"
#include "winui/list_box.h"
#include "winui/message.h"
#include "winui/msgbox.h"
#include "winui/scroll_bar.h"
#include "winui/trackbar.h"
#include "winui/user_errors.h"
#include "winui/window.h"
#include "winui/window_class.h"
#include "winui/window_message.h"
#include "winui/window_pos.h"
