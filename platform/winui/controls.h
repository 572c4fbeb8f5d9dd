// The built-in controls "BUTTON", "STATIC" and "EDIT": their styles, their
// messages and the notifications they send to their parent (WM_COMMAND with
// the control's id and the notification in wParam, the control in lParam).
#pragma once

#include "winui/user_types.h"
#include "winui/window_message.h"

// Buttons. A click (BM_CLICK) of an enabled button: an automatic check box
// turns its check on or off (a three-state one through the third state), an
// automatic radio button checks itself and clears the other automatic radio
// buttons of its group; then BN_CLICKED.
#define BS_PUSHBUTTON 0x0000ul
#define BS_DEFPUSHBUTTON 0x0001ul
#define BS_CHECKBOX 0x0002ul
#define BS_AUTOCHECKBOX 0x0003ul
#define BS_RADIOBUTTON 0x0004ul
#define BS_3STATE 0x0005ul
#define BS_AUTO3STATE 0x0006ul
#define BS_GROUPBOX 0x0007ul
#define BS_AUTORADIOBUTTON 0x0009ul
#define BS_OWNERDRAW 0x000Bul
#define BS_TYPEMASK 0x000Ful
#define BS_ICON 0x0040ul
#define BS_BITMAP 0x0080ul
#define BS_PUSHLIKE 0x1000ul

#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_GETSTATE 0x00F2u
#define BM_SETSTATE 0x00F3u
#define BM_SETSTYLE 0x00F4u
#define BM_CLICK 0x00F5u
#define BM_GETIMAGE 0x00F6u
#define BM_SETIMAGE 0x00F7u

#define BST_UNCHECKED 0x0000u
#define BST_CHECKED 0x0001u
#define BST_INDETERMINATE 0x0002u
#define BST_PUSHED 0x0004u
#define BST_FOCUS 0x0008u

#define BN_CLICKED 0

// Statics. SS_ICON shows an icon: the one its text names in the module
// that made it (a name, "#id", or an ordinal title of a template), else
// none; STM_SETICON and STM_SETIMAGE (IMAGE_ICON) change it and answer the
// one before.
#define SS_LEFT 0x0000ul
#define SS_CENTER 0x0001ul
#define SS_RIGHT 0x0002ul
#define SS_ICON 0x0003ul
#define SS_BITMAP 0x000Eul
#define SS_TYPEMASK 0x001Ful
#define SS_NOTIFY 0x0100ul
#define SS_CENTERIMAGE 0x0200ul
#define SS_REALSIZEIMAGE 0x0800ul
#define SS_SUNKEN 0x1000ul

#define STM_SETICON 0x0170u
#define STM_GETICON 0x0171u
#define STM_SETIMAGE 0x0172u
#define STM_GETIMAGE 0x0173u

// Edits: one line of text. EM_LIMITTEXT bounds what EM_REPLACESEL may add
// (0: the largest limit); WM_SETTEXT and EM_REPLACESEL send EN_CHANGE.
#define ES_LEFT 0x0000ul
#define ES_CENTER 0x0001ul
#define ES_RIGHT 0x0002ul
#define ES_MULTILINE 0x0004ul
#define ES_AUTOHSCROLL 0x0080ul
#define ES_READONLY 0x0800ul
#define ES_NUMBER 0x2000ul

#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_REPLACESEL 0x00C2u
#define EM_LIMITTEXT 0x00C5u
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CFu
#define EM_GETLIMITTEXT 0x00D5u

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400

namespace zefwin {

// The largest limit of an edit, and the one it starts with.
constexpr UINT kEditLimitMax = 0x7FFFFFFE;
constexpr UINT kEditLimitDefault = 30000;

}  // namespace zefwin
