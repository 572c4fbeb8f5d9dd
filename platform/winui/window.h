// Windows: creation and destruction, the tree of parents, children and
// owners, window data and properties, texts, visibility, enabling and the
// keyboard focus.
//
// There is no screen and nothing is drawn: a window is its state, and a
// window's client area is the whole window (no frame, no caption bar).
// A window belongs to the thread that created it; only that thread may
// destroy it, and its procedure always runs there (window_message.h).
//
// Created children go to the bottom of their siblings' order, top-level
// windows to the top, as Windows orders them; so GetWindow(GW_CHILD) and
// GW_HWNDNEXT walk a dialog's controls in template order.
#pragma once

#include "winui/user_types.h"
#include "winui/window_class.h"

#define WS_OVERLAPPED 0x00000000ul
#define WS_POPUP 0x80000000ul
#define WS_CHILD 0x40000000ul
#define WS_MINIMIZE 0x20000000ul
#define WS_VISIBLE 0x10000000ul
#define WS_DISABLED 0x08000000ul
#define WS_CLIPSIBLINGS 0x04000000ul
#define WS_CLIPCHILDREN 0x02000000ul
#define WS_MAXIMIZE 0x01000000ul
#define WS_CAPTION 0x00C00000ul
#define WS_BORDER 0x00800000ul
#define WS_DLGFRAME 0x00400000ul
#define WS_VSCROLL 0x00200000ul
#define WS_HSCROLL 0x00100000ul
#define WS_SYSMENU 0x00080000ul
#define WS_THICKFRAME 0x00040000ul
#define WS_GROUP 0x00020000ul
#define WS_TABSTOP 0x00010000ul
#define WS_OVERLAPPEDWINDOW 0x00CF0000ul
#define WS_POPUPWINDOW 0x80880000ul

#define WS_EX_DLGMODALFRAME 0x00000001ul
#define WS_EX_NOPARENTNOTIFY 0x00000004ul
#define WS_EX_TOPMOST 0x00000008ul
#define WS_EX_TOOLWINDOW 0x00000080ul
#define WS_EX_CLIENTEDGE 0x00000200ul
#define WS_EX_CONTEXTHELP 0x00000400ul
#define WS_EX_CONTROLPARENT 0x00010000ul
#define WS_EX_STATICEDGE 0x00020000ul

#define CW_USEDEFAULT ((int)0x80000000)

typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
static_assert(sizeof(CREATESTRUCTA) == 48, "CREATESTRUCTA keeps its layout");

// GetWindowLongA / SetWindowLongA indices; the non-negative ones are byte
// offsets into the class's extra window bytes.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// The class is found as window_class.h says; a WS_CHILD window needs a
// parent (ERROR_TLW_WITH_WSCHILD), whose child id is `menu`. The procedure
// gets WM_NCCREATE (FALSE fails the creation), WM_CREATE (-1 fails it),
// then WM_SIZE and WM_MOVE; a failed creation destroys the window again.
// A window without WS_CHILD has `parent` as its owner. CW_USEDEFAULT gives
// (0, 0) and half the screen's size.
ZEFWIN_API HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                       int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param);
// The windows it owns go first; then WM_DESTROY to the window and, one
// after the other, the destruction of each child (its WM_DESTROY, its
// children, its WM_NCDESTROY); WM_NCDESTROY to the window last. From then
// on the handle is invalid. ERROR_ACCESS_DENIED from another thread; a
// window already being destroyed answers TRUE and nothing more happens.
ZEFWIN_API BOOL WINAPI DestroyWindow(HWND window);
ZEFWIN_API BOOL WINAPI IsWindow(HWND window);
// The parent of a child window, the owner of another; null for the desktop.
ZEFWIN_API HWND WINAPI GetParent(HWND window);
// Null for `parent` makes the window top-level. Answers the old parent.
ZEFWIN_API HWND WINAPI SetParent(HWND window, HWND parent);
ZEFWIN_API HWND WINAPI GetWindow(HWND window, UINT command);
ZEFWIN_API BOOL WINAPI IsChild(HWND parent, HWND window);
// The root of all top-level windows; the screen's size (zefwin::kScreen).
ZEFWIN_API HWND WINAPI GetDesktopWindow(void);
// Every descendant, each child before its own children, until `callback`
// answers FALSE; windows destroyed on the way are skipped.
ZEFWIN_API BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
ZEFWIN_API DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);

// Out-of-range extra-byte offsets fail with ERROR_INVALID_INDEX.
// GWL_HWNDPARENT cannot be set (ERROR_INVALID_INDEX).
ZEFWIN_API LONG WINAPI GetWindowLongA(HWND window, int index);
ZEFWIN_API LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);
// Properties by name (without regard to case) or atom.
ZEFWIN_API BOOL WINAPI SetPropA(HWND window, LPCSTR name, HANDLE data);
ZEFWIN_API HANDLE WINAPI GetPropA(HWND window, LPCSTR name);
ZEFWIN_API HANDLE WINAPI RemovePropA(HWND window, LPCSTR name);

// Through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, so that a window
// procedure can keep its text its own way.
ZEFWIN_API BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
ZEFWIN_API int WINAPI GetWindowTextA(HWND window, LPSTR text, int size);
ZEFWIN_API int WINAPI GetWindowTextLengthA(HWND window);

// WM_SHOWWINDOW when the state changes; answers whether it was visible.
ZEFWIN_API BOOL WINAPI ShowWindow(HWND window, int command);
// The window and all its parents have WS_VISIBLE.
ZEFWIN_API BOOL WINAPI IsWindowVisible(HWND window);
// WM_ENABLE when the state changes; answers whether it was disabled. A
// window that is disabled loses the focus.
ZEFWIN_API BOOL WINAPI EnableWindow(HWND window, BOOL enable);
ZEFWIN_API BOOL WINAPI IsWindowEnabled(HWND window);
// The focus is the calling thread's: WM_KILLFOCUS to the window that had it
// and WM_SETFOCUS to the new one. Null when `window` belongs to another
// thread (ERROR_WINDOW_OF_OTHER_THREAD); otherwise answers the previous one.
ZEFWIN_API HWND WINAPI SetFocus(HWND window);
ZEFWIN_API HWND WINAPI GetFocus(void);

namespace zefwin {

// The screen: the desktop window's size.
constexpr LONG kScreenWidth = 1024;
constexpr LONG kScreenHeight = 768;

}  // namespace zefwin
