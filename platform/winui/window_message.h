// Messages to windows: SendMessageA, PostMessageA, the default procedure,
// CallWindowProcA for subclassing, timers, and waiting for messages.
//
// A window's procedure runs on the window's thread. SendMessageA from that
// thread calls it at once. From another thread the message is handed to the
// window thread's queue and the sender waits, handling messages sent to its
// own thread meanwhile, until the window thread takes it (in PeekMessageA,
// GetMessageA, WaitMessage or a modal loop) and answers. A message that the
// window thread has not taken within kSendTimeoutMs (on the stand-in's
// clock) is withdrawn and the send answers 0 with ERROR_TIMEOUT; once taken
// it is always waited for, since its parameters may point at the sender's
// memory. A thread that has ended answers every pending send with 0.
#pragma once

#include "winui/user_types.h"

#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETREDRAW 0x000Bu
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETCURSOR 0x0020u
#define WM_MOUSEACTIVATE 0x0021u
#define WM_GETMINMAXINFO 0x0024u
#define WM_NEXTDLGCTL 0x0028u
#define WM_DRAWITEM 0x002Bu
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_NOTIFY 0x004Eu
#define WM_CONTEXTMENU 0x007Bu
#define WM_STYLECHANGED 0x007Du
#define WM_HELP 0x0053u
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_GETDLGCODE 0x0087u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_CTLCOLOREDIT 0x0133u
#define WM_CTLCOLORLISTBOX 0x0134u
#define WM_CTLCOLORBTN 0x0135u
#define WM_CTLCOLORDLG 0x0136u
#define WM_CTLCOLORSCROLLBAR 0x0137u
#define WM_CTLCOLORSTATIC 0x0138u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_PARENTNOTIFY 0x0210u

#define MA_ACTIVATE 1

#define SIZE_RESTORED 0

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;

typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;
static_assert(sizeof(NMHDR) == 12, "NMHDR keeps its layout");

typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// 0 with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
ZEFWIN_API LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queued for the window's thread; DispatchMessageA hands it to the window
// procedure. A null window posts to the calling thread itself.
ZEFWIN_API BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Texts (WM_SETTEXT, WM_GETTEXT cut to wParam - 1 characters,
// WM_GETTEXTLENGTH), WM_NCCREATE taking the window text from the
// CREATESTRUCTA, WM_CLOSE destroying the window, WM_WINDOWPOSCHANGED sending
// WM_MOVE and WM_SIZE, WM_MOUSEACTIVATE answering MA_ACTIVATE; 0 for the
// rest.
ZEFWIN_API LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls `procedure` (the one a subclass replaced) for the window.
ZEFWIN_API LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam);
ZEFWIN_API void WINAPI PostQuitMessage(int exitCode);
// Waits until the calling thread's queue holds a message (sent messages are
// handled meanwhile); FALSE after WM_QUIT, -1 for a null *msg.
ZEFWIN_API BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last);
ZEFWIN_API BOOL WINAPI WaitMessage(void);

// A timer of a window (or of the thread, without one) that gives WM_TIMER
// when the calling thread's queue is looked at after `elapse` milliseconds
// of the stand-in's clock have passed since it was set or last gave one.
// With a procedure, DispatchMessageA calls that instead of the window's.
// Setting the id of an existing timer of the window restarts it. Answers
// the id (a new one without a window; 1 for a window's id 0), 0 on failure.
ZEFWIN_API UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
ZEFWIN_API BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

namespace zefwin {

constexpr DWORD kSendTimeoutMs = 5000;

}  // namespace zefwin
