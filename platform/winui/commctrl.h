// The common controls library: InitCommonControls(Ex), the list view
// "SysListView32" in report style, the tab control "SysTabControl32" and
// property sheets (PropertySheetA). LoadLibraryA("comctl32.dll") gives this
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

#include "winui/dialog.h"
#include "winui/icon.h"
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
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLEA (WM_USER + 111)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

// PSM_PRESSBUTTON's buttons.
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

// The sheet's own controls.
#define IDD_PROPSHEET_TABCONTROL 0x3020
#define ID_APPLY_NOW 0x3021

// Notifications a page gets from its sheet (WM_NOTIFY with a PSHNOTIFY).
#define PSN_FIRST (0u - 200u)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

// A page's answers to PSN_APPLY: INVALID shows the page that refused,
// INVALID_NOCHANGEPAGE stays on the current one; both keep the sheet open.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// lParam: TRUE for PSN_APPLY and PSN_RESET when the sheet closes.
typedef struct _PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

#define PSP_DEFAULT 0x0000ul
#define PSP_DLGINDIRECT 0x0001ul
#define PSP_USETITLE 0x0008ul
#define PSP_HASHELP 0x0020ul

// A page: its template (by name or, with PSP_DLGINDIRECT, in memory), its
// tab title with PSP_USETITLE (a text or a string id), its procedure and
// the lParam of its WM_INITDIALOG record. The sheet keeps a copy of
// dwSize bytes (at least the 40 up to pcRefParent); WM_INITDIALOG's lParam
// points at that copy.
typedef struct _PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCSTR pszTemplate;
    LPCDLGTEMPLATEA pResource;
  };
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  void* pfnCallback;  // page callbacks are not made
  UINT* pcRefParent;
  LPCSTR pszHeaderTitle;
  LPCSTR pszHeaderSubTitle;
} PROPSHEETPAGEA, *LPPROPSHEETPAGEA;
typedef const PROPSHEETPAGEA* LPCPROPSHEETPAGEA;
static_assert(sizeof(PROPSHEETPAGEA) == 48, "PROPSHEETPAGEA keeps its layout");

#define PSH_DEFAULT 0x0000ul
#define PSH_PROPTITLE 0x0001ul
#define PSH_PROPSHEETPAGE 0x0008ul
#define PSH_NOAPPLYNOW 0x0080ul
#define PSH_USECALLBACK 0x0100ul
#define PSH_HASHELP 0x0200ul
#define PSH_MODELESS 0x0400ul

// The sheet callback's calls: PRECREATE with the sheet's dialog template
// (which it may change) before the window exists, INITIALIZED with the
// window once the sheet is made and before its first page is.
#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND, UINT, LPARAM);

// The 40-byte header and the 52-byte form with the watermark fields.
typedef struct _PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
  LPCPROPSHEETPAGEA ppsp;
  PFNPROPSHEETCALLBACK pfnCallback;
  HBITMAP hbmWatermark;
  HANDLE hplWatermark;
  HBITMAP hbmHeader;
} PROPSHEETHEADERA, *LPPROPSHEETHEADERA;
typedef const PROPSHEETHEADERA* LPCPROPSHEETHEADERA;
static_assert(sizeof(PROPSHEETHEADERA) == 52, "PROPSHEETHEADERA keeps its layout");

// A property sheet: one tab per page, OK, Cancel, Apply (unless
// PSH_NOAPPLYNOW, enabled by PSM_CHANGED) and Help (with PSH_HASHELP). Only
// PSH_PROPSHEETPAGE tables are taken. Modal: the answer is 1 after OK or
// after an Apply that every page took, 0 after Cancel, -1 when the sheet
// could not be made. Modeless (PSH_MODELESS): the sheet window, which the
// caller destroys once PSM_GETCURRENTPAGEHWND answers null (after OK or
// Cancel). A page is made from its template when it is first shown; the
// sheet's client area fits the largest page.
ZEFWIN_API INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA header);

// The tab control: one row of tabs of fixed metrics, no drawing.
#define WC_TABCONTROLA "SysTabControl32"

#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u
#define TCIF_STATE 0x0010u

typedef struct tagTCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMA, *LPTCITEMA;
static_assert(sizeof(TCITEMA) == 28, "TCITEMA keeps its layout");

#define TCM_FIRST 0x1300u
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)

// To the parent with WM_NOTIFY (an NMHDR) when a click changes the tab:
// TCN_SELCHANGING first (TRUE keeps the current tab), then TCN_SELCHANGE.
// TCM_SETCURSEL sends neither.
#define TCN_FIRST (0u - 550u)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

#define TabCtrl_GetItemCount(w) (int)SendMessageA((w), TCM_GETITEMCOUNT, 0, 0)
#define TabCtrl_GetItem(w, i, item) (BOOL) SendMessageA((w), TCM_GETITEMA, (WPARAM)(int)(i), (LPARAM)(TCITEMA*)(item))
#define TabCtrl_SetItem(w, i, item) \
  (BOOL) SendMessageA((w), TCM_SETITEMA, (WPARAM)(int)(i), (LPARAM)(const TCITEMA*)(item))
#define TabCtrl_InsertItem(w, i, item) \
  (int)SendMessageA((w), TCM_INSERTITEMA, (WPARAM)(int)(i), (LPARAM)(const TCITEMA*)(item))
#define TabCtrl_DeleteItem(w, i) (BOOL) SendMessageA((w), TCM_DELETEITEM, (WPARAM)(int)(i), 0)
#define TabCtrl_DeleteAllItems(w) (BOOL) SendMessageA((w), TCM_DELETEALLITEMS, 0, 0)
#define TabCtrl_GetItemRect(w, i, rect) \
  (BOOL) SendMessageA((w), TCM_GETITEMRECT, (WPARAM)(int)(i), (LPARAM)(RECT*)(rect))
#define TabCtrl_GetCurSel(w) (int)SendMessageA((w), TCM_GETCURSEL, 0, 0)
#define TabCtrl_SetCurSel(w, i) (int)SendMessageA((w), TCM_SETCURSEL, (WPARAM)(int)(i), 0)
#define TabCtrl_AdjustRect(w, larger, rect) \
  (void)SendMessageA((w), TCM_ADJUSTRECT, (WPARAM)(BOOL)(larger), (LPARAM)(RECT*)(rect))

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

// The tab control's metrics: a tab is kTabCharWidth pixels a character of
// its text plus kTabPadding wide and kTabHeight high; the row starts
// kTabMargin pixels in from the control's top-left, and the display area
// lies kTabBorder pixels inside the rest of the control.
constexpr int kTabCharWidth = 6;
constexpr int kTabPadding = 12;
constexpr int kTabHeight = 20;
constexpr int kTabMargin = 2;
constexpr int kTabBorder = 4;

// The smallest PROPSHEETHEADERA a caller may give: up to pfnCallback.
constexpr DWORD kPropSheetHeaderSmallSize = 40;

}  // namespace zefwin
