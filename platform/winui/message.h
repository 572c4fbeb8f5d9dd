// Messages: the calling thread's message queue, messages posted to a
// thread, and the pump's TranslateMessage and DispatchMessageA. Messages to
// windows (SendMessageA, PostMessageA) are in winui/window_message.h.
#pragma once

#include "win32/error.h"
#include "win32/types.h"

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // GetTickCount when it was posted
  POINT pt;    // where the cursor was; there is no mouse: (0, 0)
} MSG, *LPMSG;
static_assert(sizeof(MSG) == 28 && offsetof(MSG, time) == 16 && offsetof(MSG, pt) == 20, "MSG keeps its layout");

#define WM_NULL 0x0000u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_USER 0x0400u
#define WM_APP 0x8000u

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// The first queued message of the calling thread for `window` (null: any;
// (HWND)-1: the thread's own messages) whose number is from `first` to
// `last` (both 0: any); TRUE and the message in *msg when there is one,
// taken out of the queue with PM_REMOVE. Messages sent by other threads
// are handled first; a due timer gives WM_TIMER when no posted message
// passes. Never waits. FALSE with
// ERROR_INVALID_PARAMETER without *msg.
ZEFWIN_API BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// Queues a message without a window for the thread with that id. FALSE
// with ERROR_INVALID_THREAD_ID when that thread has no queue (it has not
// used a message call yet, or it has ended), with ERROR_NOT_ENOUGH_QUOTA
// when its queue is full.
ZEFWIN_API BOOL WINAPI PostThreadMessageA(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam);
// A key going down that gives a character (winui/keyboard.h) posts it to
// the calling thread's queue for the same window: WM_CHAR for WM_KEYDOWN,
// WM_SYSCHAR for WM_SYSKEYDOWN, with the key's lParam. TRUE for every key
// message (down or up), FALSE for any other.
ZEFWIN_API BOOL WINAPI TranslateMessage(const MSG* msg);
// Hands a message to its window's procedure (or a WM_TIMER to its timer's
// procedure) and answers what it answers. 0 for a message without a
// window; 0 with ERROR_INVALID_WINDOW_HANDLE for a window that does not
// exist, with ERROR_WINDOW_OF_OTHER_THREAD for another thread's window.
ZEFWIN_API LRESULT WINAPI DispatchMessageA(const MSG* msg);
