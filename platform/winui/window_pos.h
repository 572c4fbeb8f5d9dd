// Window geometry and order: SetWindowPos, MoveWindow, the window and
// client rectangles and the mapping of points between windows.
//
// A child's position is relative to its parent's client area, a top-level
// window's to the screen; the client area is the whole window.
#pragma once

#include "winui/user_types.h"

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define SWP_NOSENDCHANGING 0x0400u

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS;
static_assert(sizeof(WINDOWPOS) == 28, "WINDOWPOS keeps its layout");

// WM_WINDOWPOSCHANGING (whose WINDOWPOS the procedure may change, unless
// SWP_NOSENDCHANGING), then the change, then WM_WINDOWPOSCHANGED.
// HWND_TOPMOST gives a top-level window WS_EX_TOPMOST and puts it above
// every other, HWND_NOTOPMOST takes it away; a window goes after
// `insertAfter` when that is a sibling. Negative sizes count as 0.
ZEFWIN_API BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
ZEFWIN_API BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// In screen coordinates.
ZEFWIN_API BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
// (0, 0) and the window's size.
ZEFWIN_API BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
ZEFWIN_API BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
ZEFWIN_API BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
// From the client coordinates of `from` to those of `to` (null: the
// screen); answers the horizontal move in its low word and the vertical in
// its high word, 0 with ERROR_INVALID_WINDOW_HANDLE.
ZEFWIN_API int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
