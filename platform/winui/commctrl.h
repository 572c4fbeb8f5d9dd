// The common controls library: InitCommonControls(Ex) and the list view
// "SysListView32" in report style. LoadLibraryA("comctl32.dll") gives this
// library; its window classes are there from the start, so initialising it
// only checks its arguments.
//
// The list view keeps columns (a title and a width) and rows (a text per
// column, a state, a parameter). Selection is single when the window has
// LVS_SINGLESEL: selecting a row clears the others. LVSCW_AUTOSIZE makes a
// column as wide as its longest text at kListViewCharWidth pixels a
// character plus kListViewPadding; LVSCW_AUTOSIZE_USEHEADER counts the
// title as well. Indices from the caller are checked: a row or column that
// does not exist answers the failure value of the message.
#pragma once

#include "winui/message.h"
#include "winui/user_types.h"
#include "winui/window_message.h"

typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001ul
#define ICC_TREEVIEW_CLASSES 0x00000002ul
#define ICC_BAR_CLASSES 0x00000004ul
#define ICC_TAB_CLASSES 0x00000008ul
#define ICC_UPDOWN_CLASS 0x00000010ul
#define ICC_PROGRESS_CLASS 0x00000020ul
#define ICC_WIN95_CLASSES 0x000000FFul
#define ICC_STANDARD_CLASSES 0x00004000ul

ZEFWIN_API void WINAPI InitCommonControls(void);
// FALSE for a null argument or a dwSize other than 8.
ZEFWIN_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// Property-sheet messages. A window that is not a sheet takes them like any
// other message its procedure does not know.
#define PSM_CANCELTOCLOSE (WM_USER + 107)

#define WC_LISTVIEWA "SysListView32"

#define LVS_ICON 0x0000ul
#define LVS_REPORT 0x0001ul
#define LVS_SMALLICON 0x0002ul
#define LVS_LIST 0x0003ul
#define LVS_TYPEMASK 0x0003ul
#define LVS_SINGLESEL 0x0004ul
#define LVS_SHOWSELALWAYS 0x0008ul
#define LVS_NOSORTHEADER 0x8000ul

#define LVS_EX_GRIDLINES 0x00000001ul
#define LVS_EX_CHECKBOXES 0x00000004ul
#define LVS_EX_FULLROWSELECT 0x00000020ul

#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u

#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u

#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u

#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

#define LVM_FIRST 0x1000u
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)

#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)

typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
} LVCOLUMNA, *LPLVCOLUMNA;
static_assert(sizeof(LVCOLUMNA) == 24, "LVCOLUMNA keeps its layout");

typedef struct tagLVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} LVITEMA, *LPLVITEMA;
static_assert(sizeof(LVITEMA) == 36, "LVITEMA keeps its layout");

// Sent to the parent with WM_NOTIFY when a row's state changes.
typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

#define ListView_GetItemCount(w) (int)SendMessageA((w), LVM_GETITEMCOUNT, 0, 0)
#define ListView_GetItem(w, item) (BOOL) SendMessageA((w), LVM_GETITEMA, 0, (LPARAM)(LVITEMA*)(item))
#define ListView_SetItem(w, item) (BOOL) SendMessageA((w), LVM_SETITEMA, 0, (LPARAM)(const LVITEMA*)(item))
#define ListView_InsertItem(w, item) (int)SendMessageA((w), LVM_INSERTITEMA, 0, (LPARAM)(const LVITEMA*)(item))
#define ListView_DeleteItem(w, i) (BOOL) SendMessageA((w), LVM_DELETEITEM, (WPARAM)(int)(i), 0)
#define ListView_DeleteAllItems(w) (BOOL) SendMessageA((w), LVM_DELETEALLITEMS, 0, 0)
#define ListView_GetNextItem(w, i, flags) \
  (int)SendMessageA((w), LVM_GETNEXTITEM, (WPARAM)(int)(i), MAKELPARAM((flags), 0))
#define ListView_InsertColumn(w, i, column) \
  (int)SendMessageA((w), LVM_INSERTCOLUMNA, (WPARAM)(int)(i), (LPARAM)(const LVCOLUMNA*)(column))
#define ListView_DeleteColumn(w, i) (BOOL) SendMessageA((w), LVM_DELETECOLUMN, (WPARAM)(int)(i), 0)
#define ListView_GetColumnWidth(w, i) (int)SendMessageA((w), LVM_GETCOLUMNWIDTH, (WPARAM)(int)(i), 0)
#define ListView_SetColumnWidth(w, i, cx) \
  (BOOL) SendMessageA((w), LVM_SETCOLUMNWIDTH, (WPARAM)(int)(i), MAKELPARAM((cx), 0))
#define ListView_GetItemState(w, i, mask) (UINT) SendMessageA((w), LVM_GETITEMSTATE, (WPARAM)(i), (LPARAM)(mask))
#define ListView_SetItemState(w, i, data, mask)                          \
  do {                                                                   \
    LVITEMA item_ = {};                                                  \
    item_.stateMask = (mask);                                            \
    item_.state = (data);                                                \
    SendMessageA((w), LVM_SETITEMSTATE, (WPARAM)(i), (LPARAM)&item_);    \
  } while (0)
#define ListView_GetItemText(w, i, sub, text, max)                       \
  do {                                                                   \
    LVITEMA item_ = {};                                                  \
    item_.iSubItem = (sub);                                              \
    item_.cchTextMax = (max);                                            \
    item_.pszText = (text);                                              \
    SendMessageA((w), LVM_GETITEMTEXTA, (WPARAM)(i), (LPARAM)&item_);    \
  } while (0)
#define ListView_SetItemText(w, i, sub, text)                            \
  do {                                                                   \
    LVITEMA item_ = {};                                                  \
    item_.iSubItem = (sub);                                              \
    item_.pszText = (text);                                              \
    SendMessageA((w), LVM_SETITEMTEXTA, (WPARAM)(i), (LPARAM)&item_);    \
  } while (0)
#define ListView_SetExtendedListViewStyle(w, style) \
  (DWORD) SendMessageA((w), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)(style))
#define ListView_GetExtendedListViewStyle(w) (DWORD) SendMessageA((w), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)

namespace zefwin {

constexpr int kListViewCharWidth = 6;
constexpr int kListViewPadding = 12;

}  // namespace zefwin
