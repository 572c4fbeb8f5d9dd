// Dialogs from templates, the dialog manager's default procedure, the modal
// loop, and the dialog item helpers.
//
// A template is the binary dialog template as the resource compiler writes
// it, in the classic or the extended form. Dialog units become pixels with
// a fixed base of kDialogBaseX by kDialogBaseY pixels (the template's font
// is not measured): x * kDialogBaseX / 4, y * kDialogBaseY / 8. A dialog's
// position is relative to its parent's client area when it is a child
// (WS_CHILD), to the screen otherwise; DS_CENTER centres a top-level one.
// The template's font is not made: there is no drawing yet.
//
// Playing the user: there is no one at a screen. Once a modal dialog is up
// (WM_INITDIALOG done, shown), the dialog user that a test or the host
// program installed is called with it; it may do what a user does, with
// the messages a user's actions give (BM_CLICK on a button, texts, list
// rows). When it returns, the queue is run; a dialog still up is then
// cancelled as Escape would (WM_COMMAND IDCANCEL), and one that still will
// not end is ended with IDCANCEL. Without a dialog user that happens at
// once, so a modal dialog never waits for anyone.
#pragma once

#include <functional>

#include "winui/msgbox.h"
#include "winui/user_errors.h"
#include "winui/user_types.h"
#include "winui/window.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// The template's first bytes; the rest follows in memory.
typedef struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;

#define DS_SETFONT 0x0040ul
#define DS_MODALFRAME 0x0080ul
#define DS_SETFOREGROUND 0x0200ul
#define DS_CONTROL 0x0400ul
#define DS_CENTER 0x0800ul

// The dialog class's extra bytes, and what lies in them.
#define DLGWINDOWEXTRA 30
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

#define IDCLOSE 8
#define IDHELP 9

// The dialog procedure of a modeless dialog gets WM_INITDIALOG with
// `param`; TRUE from it puts the focus on the first control with
// WS_TABSTOP. Null when a control could not be made (its WM_CREATE failed)
// or the template is damaged (ERROR_INVALID_DATA) or missing
// (ERROR_RESOURCE_NAME_NOT_FOUND and its siblings).
ZEFWIN_API HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure,
                                          LPARAM param);
ZEFWIN_API HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                                  DLGPROC procedure, LPARAM param);
// Modal: the owner is disabled while the dialog runs, the calling thread's
// queue is run until EndDialog (see "Playing the user" above), and the
// answer is EndDialog's result; -1 when the dialog could not be made.
ZEFWIN_API INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure,
                                          LPARAM param);
ZEFWIN_API INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                                  DLGPROC procedure, LPARAM param);
// Ends a modal dialog with `result` once its procedure returns; a modeless
// one is only hidden (DestroyWindow ends it).
ZEFWIN_API BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
// The dialog class's procedure: the dialog procedure first (DWL_DLGPROC);
// when it answers TRUE the message's result is DWL_MSGRESULT (WM_INITDIALOG
// and the WM_CTLCOLOR messages answer what it returned). Otherwise WM_CLOSE
// becomes WM_COMMAND IDCANCEL, DM_GETDEFID and DM_SETDEFID keep the default
// button, and the rest goes to DefWindowProcA.
ZEFWIN_API LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The keys of a dialog: Enter is WM_COMMAND of the default button (IDOK
// without one), Escape WM_COMMAND IDCANCEL; any other message of the
// dialog or its controls is dispatched. FALSE for a message of another
// window.
ZEFWIN_API BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg);
ZEFWIN_API BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);

// The child with that id (the first one in order); null with
// ERROR_CONTROL_ID_NOT_FOUND.
ZEFWIN_API HWND WINAPI GetDlgItem(HWND dialog, int id);
ZEFWIN_API int WINAPI GetDlgCtrlID(HWND window);
// 0 when there is no such item.
ZEFWIN_API LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
ZEFWIN_API BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
ZEFWIN_API UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
ZEFWIN_API BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The item's text as a decimal number; *translated says whether it was one.
ZEFWIN_API UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
ZEFWIN_API BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
ZEFWIN_API UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears every other button with an id from first to last.
ZEFWIN_API BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check);

namespace zefwin {

constexpr int kDialogBaseX = 6;
constexpr int kDialogBaseY = 13;

// Plays the user of a modal dialog, on the dialog's thread, once it is up.
using DialogUser = std::function<void(HWND dialog)>;
// For every modal dialog from now on; null removes it. Installed by a test
// or the host program.
ZEFWIN_EXPORT void SetDialogUser(DialogUser user);

}  // namespace zefwin
