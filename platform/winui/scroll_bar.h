// The built-in "SCROLLBAR" (SBS_HORZ or SBS_VERT) and the scroll functions
// for it (SB_CTL). A bar holds a range (0 to 100 at first), a page and a
// position kept within min .. max - page + 1; it moves only when told to.
// A press of the user (PressScrollBar) goes to the parent as WM_HSCROLL or
// WM_VSCROLL with the request in the low word of wParam, the thumb position
// in the high word for SB_THUMBTRACK and SB_THUMBPOSITION, and the bar in
// lParam; while the thumb is dragged, SIF_TRACKPOS reports where it is.
//
// The scroll bars of an ordinary window (SB_HORZ, SB_VERT) are not kept:
// the functions answer failure with ERROR_NO_SCROLLBARS for them.
#pragma once

#include "winui/user_types.h"

#define SBS_HORZ 0x0000ul
#define SBS_VERT 0x0001ul

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SBM_SETPOS 0x00E0u
#define SBM_GETPOS 0x00E1u
#define SBM_SETRANGE 0x00E2u
#define SBM_GETRANGE 0x00E3u
#define SBM_ENABLE_ARROWS 0x00E4u
#define SBM_SETRANGEREDRAW 0x00E6u
#define SBM_SETSCROLLINFO 0x00E9u
#define SBM_GETSCROLLINFO 0x00EAu

#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define ESB_ENABLE_BOTH 0x0000u
#define ESB_DISABLE_LEFT 0x0001u
#define ESB_DISABLE_UP 0x0001u
#define ESB_DISABLE_RIGHT 0x0002u
#define ESB_DISABLE_DOWN 0x0002u
#define ESB_DISABLE_BOTH 0x0003u

#define ERROR_NO_SCROLLBARS 1447L

typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;
static_assert(sizeof(SCROLLINFO) == 28, "SCROLLINFO keeps its layout");

// Answers the position after the change.
ZEFWIN_API int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
// FALSE for a wrong cbSize or a mask without anything to read.
ZEFWIN_API BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
// Answers the position before.
ZEFWIN_API int WINAPI SetScrollPos(HWND window, int bar, int position, BOOL redraw);
ZEFWIN_API int WINAPI GetScrollPos(HWND window, int bar);
// FALSE for a range wider than the largest int.
ZEFWIN_API BOOL WINAPI SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
ZEFWIN_API BOOL WINAPI GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
ZEFWIN_API BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show);
// Both arrows disabled disables the bar; enabling one enables it. FALSE
// when the arrows were so already.
ZEFWIN_API BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows);

namespace zefwin {

// The user presses an enabled scroll bar: an arrow, the page area, or the
// thumb dragged to (SB_THUMBTRACK) or dropped at (SB_THUMBPOSITION)
// `thumb`. FALSE for a window that is not an enabled scroll bar.
ZEFWIN_EXPORT BOOL PressScrollBar(HWND bar, int request, int thumb = 0);

}  // namespace zefwin
