// The common controls' trackbar "msctls_trackbar32": a thumb at a position
// within a range (0 to 100 at first), moved by TBM_SETPOS or by the user
// (PressTrackbar). A move of the user goes to the parent (the owner of a
// popup) as WM_HSCROLL, or WM_VSCROLL with TBS_VERT, with the TB_ code in
// the low word of wParam, the position in the high word for TB_THUMBTRACK
// and TB_THUMBPOSITION, and the trackbar in lParam. TBS_AUTOTICKS gives a
// tick at each end and one every TBM_SETTICFREQ positions between (the
// inner ticks: TBM_GETPTICS, TBM_GETTICPOS). The channel runs along the
// client area, kTrackbarChannelInset pixels in from either end, and a
// position sits on it in proportion to the range.
#pragma once

#include "winui/user_types.h"
#include "winui/message.h"

#define TRACKBAR_CLASSA "msctls_trackbar32"

#define TBS_AUTOTICKS 0x0001ul
#define TBS_VERT 0x0002ul
#define TBS_HORZ 0x0000ul
#define TBS_TOP 0x0004ul
#define TBS_BOTTOM 0x0000ul
#define TBS_LEFT 0x0004ul
#define TBS_RIGHT 0x0000ul
#define TBS_BOTH 0x0008ul
#define TBS_NOTICKS 0x0010ul
#define TBS_ENABLESELRANGE 0x0020ul
#define TBS_FIXEDLENGTH 0x0040ul
#define TBS_NOTHUMB 0x0080ul

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_GETPTICS (WM_USER + 14)
#define TBM_GETTICPOS (WM_USER + 15)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TBM_SETTHUMBLENGTH (WM_USER + 27)
#define TBM_GETTHUMBLENGTH (WM_USER + 28)

#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

namespace zefwin {

constexpr int kTrackbarLineSize = 1;
constexpr int kTrackbarPageSize = 20;
constexpr UINT kTrackbarThumbLength = 20;
constexpr int kTrackbarChannelInset = 8;
constexpr int kTrackbarChannelTop = 8;
constexpr int kTrackbarChannelHeight = 4;

// The user moves an enabled trackbar's thumb: by a line or a page (TB_UP
// is toward the minimum), to an end, or dragged to (TB_THUMBTRACK) or
// dropped at (TB_THUMBPOSITION) `thumb`; the position moves, kept in the
// range, before the parent hears of it. FALSE for a window that is not an
// enabled trackbar.
ZEFWIN_EXPORT BOOL PressTrackbar(HWND trackbar, int code, int thumb = 0);

}  // namespace zefwin
