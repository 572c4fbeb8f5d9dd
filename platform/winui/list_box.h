// The built-in "LISTBOX": a list of texts, each with a value, one selected
// item (or, with LBS_MULTIPLESEL or LBS_EXTENDEDSEL, any number). Messages
// that name an item answer LB_ERR for an index that does not exist.
//
// A click (WM_LBUTTONDOWN at a point of the client area) selects the item
// there, or switches it in a multiple-selection list; with LBS_NOTIFY the
// parent hears LBN_SELCHANGE when the selection changed, and LBN_DBLCLK on
// WM_LBUTTONDBLCLK. Selecting by message does not notify. Owner-drawn lists
// keep their items and ask the parent for heights (owner_draw.h); without
// LBS_HASSTRINGS an item is the value it was added with, and is not sorted.
#pragma once

#include "winui/owner_draw.h"
#include "winui/user_types.h"

#define WM_LBUTTONDBLCLK 0x0203u

#define LBS_NOTIFY 0x0001ul
#define LBS_SORT 0x0002ul
#define LBS_NOREDRAW 0x0004ul
#define LBS_MULTIPLESEL 0x0008ul
#define LBS_OWNERDRAWFIXED 0x0010ul
#define LBS_OWNERDRAWVARIABLE 0x0020ul
#define LBS_HASSTRINGS 0x0040ul
#define LBS_USETABSTOPS 0x0080ul
#define LBS_NOINTEGRALHEIGHT 0x0100ul
#define LBS_EXTENDEDSEL 0x0800ul
#define LBS_DISABLENOSCROLL 0x1000ul
#define LBS_NOSEL 0x4000ul
#define LBS_STANDARD 0x00A00003ul

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LB_ADDSTRING 0x0180u
#define LB_INSERTSTRING 0x0181u
#define LB_DELETESTRING 0x0182u
#define LB_RESETCONTENT 0x0184u
#define LB_SETSEL 0x0185u
#define LB_SETCURSEL 0x0186u
#define LB_GETSEL 0x0187u
#define LB_GETCURSEL 0x0188u
#define LB_GETTEXT 0x0189u
#define LB_GETTEXTLEN 0x018Au
#define LB_GETCOUNT 0x018Bu
#define LB_SELECTSTRING 0x018Cu
#define LB_GETTOPINDEX 0x018Eu
#define LB_FINDSTRING 0x018Fu
#define LB_GETSELCOUNT 0x0190u
#define LB_GETSELITEMS 0x0191u
#define LB_SETTOPINDEX 0x0197u
#define LB_GETITEMDATA 0x0199u
#define LB_SETITEMDATA 0x019Au
#define LB_SETCARETINDEX 0x019Eu
#define LB_GETCARETINDEX 0x019Fu
#define LB_SETITEMHEIGHT 0x01A0u
#define LB_GETITEMHEIGHT 0x01A1u
#define LB_FINDSTRINGEXACT 0x01A2u

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

namespace zefwin {

// The height of an item that nobody measured: one line of the stand-in's
// text.
constexpr UINT kListItemHeight = 16;

}  // namespace zefwin
