// The built-in "COMBOBOX": a list of texts (kept as a list box keeps them,
// list_box.h) with one selected item, and, unless it is CBS_DROPDOWNLIST,
// an "EDIT" child (id kComboEditId) that holds its text. WM_SETTEXT and
// WM_GETTEXT reach that edit; a drop-down list answers the selected item's
// text and takes only a text that is one of its items. Selecting an item
// puts its text into the edit. Messages that name an item answer CB_ERR for
// an index that does not exist.
//
// The parent hears, as WM_COMMAND: CBN_EDITCHANGE when the edit's text
// changes other than by the combo box itself (typing); CBN_DROPDOWN and
// CBN_CLOSEUP when the list opens and closes; CBN_SELCHANGE and
// CBN_SELENDOK when the user chooses an item (ChooseComboItem); CBN_SETFOCUS
// and CBN_KILLFOCUS when the combo box or its edit gets and loses the focus.
// Selecting by message does not notify. A drop-down's window is as high as
// its closed field (kComboClosedHeight) whatever height it is given, which
// is that of its open list.
#pragma once

#include "winui/user_types.h"

#define CBS_SIMPLE 0x0001ul
#define CBS_DROPDOWN 0x0002ul
#define CBS_DROPDOWNLIST 0x0003ul
#define CBS_TYPEMASK 0x0003ul
#define CBS_OWNERDRAWFIXED 0x0010ul
#define CBS_OWNERDRAWVARIABLE 0x0020ul
#define CBS_AUTOHSCROLL 0x0040ul
#define CBS_SORT 0x0100ul
#define CBS_HASSTRINGS 0x0200ul
#define CBS_NOINTEGRALHEIGHT 0x0400ul
#define CBS_DISABLENOSCROLL 0x0800ul

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CB_GETEDITSEL 0x0140u
#define CB_LIMITTEXT 0x0141u
#define CB_SETEDITSEL 0x0142u
#define CB_ADDSTRING 0x0143u
#define CB_DELETESTRING 0x0144u
#define CB_GETCOUNT 0x0146u
#define CB_GETCURSEL 0x0147u
#define CB_GETLBTEXT 0x0148u
#define CB_GETLBTEXTLEN 0x0149u
#define CB_INSERTSTRING 0x014Au
#define CB_RESETCONTENT 0x014Bu
#define CB_FINDSTRING 0x014Cu
#define CB_SELECTSTRING 0x014Du
#define CB_SETCURSEL 0x014Eu
#define CB_SHOWDROPDOWN 0x014Fu
#define CB_GETITEMDATA 0x0150u
#define CB_SETITEMDATA 0x0151u
#define CB_SETEXTENDEDUI 0x0155u
#define CB_GETEXTENDEDUI 0x0156u
#define CB_GETDROPPEDSTATE 0x0157u
#define CB_FINDSTRINGEXACT 0x0158u

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

namespace zefwin {

constexpr int kComboEditId = 1001;
// One line of text in its frame.
constexpr int kComboClosedHeight = 22;

// The user picks item `index` with the mouse: a closed drop-down opens
// (CBN_DROPDOWN), the item is selected (CBN_SELCHANGE, CBN_SELENDOK) and the
// list closes (CBN_CLOSEUP). FALSE, with nothing sent, for a window that is
// not an enabled combo box or an index that does not exist.
ZEFWIN_EXPORT BOOL ChooseComboItem(HWND combo, int index);

}  // namespace zefwin
