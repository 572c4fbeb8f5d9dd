// The handles and small records that windows, dialogs and drawing share:
// declared once here so that every header of the user interface (and the
// drawing stand-in that comes with the dialog UI) uses the same types.
#pragma once

#include "win32/types.h"
#include "winui/cursor.h"
#include "winui/message.h"

ZEFWIN_DECLARE_HANDLE(HMENU);
ZEFWIN_DECLARE_HANDLE(HBRUSH);
ZEFWIN_DECLARE_HANDLE(HFONT);
ZEFWIN_DECLARE_HANDLE(HBITMAP);
ZEFWIN_DECLARE_HANDLE(HDC);

typedef WORD ATOM;
typedef DWORD COLORREF;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;
static_assert(sizeof(RECT) == 16, "RECT keeps its layout");

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *LPSIZE;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define MAKEINTATOM(atom) ((LPSTR)((ULONG_PTR)((WORD)(atom))))
#define MAKEWPARAM(lo, hi) ((WPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)(DWORD)MAKELONG(lo, hi))
