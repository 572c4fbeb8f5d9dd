// Window classes: RegisterClassA and its siblings.
//
// A class belongs to the module that registered it: two modules may each
// register a class of the same name, and a class is found first among those
// of the module that asks, then among every module's (so that a dialog of
// one module can hold another's controls), then among the built-in classes
// ("BUTTON", "STATIC", "EDIT", the dialog class "#32770" and the list view
// "SysListView32"). Names are compared without regard to case.
#pragma once

#include "winui/user_types.h"

#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_PARENTDC 0x0080u
#define CS_NOCLOSE 0x0200u
#define CS_SAVEBITS 0x0800u
#define CS_GLOBALCLASS 0x4000u

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *LPWNDCLASSA;
static_assert(sizeof(WNDCLASSA) == 40, "WNDCLASSA keeps its layout");

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *LPWNDCLASSEXA;
static_assert(sizeof(WNDCLASSEXA) == 48, "WNDCLASSEXA keeps its layout");

// The class's atom, or 0: ERROR_CLASS_ALREADY_EXISTS when the module has a
// class of that name, ERROR_INVALID_PARAMETER without a procedure or name,
// or with negative extra byte counts (or a wrong cbSize).
ZEFWIN_API ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass);
ZEFWIN_API ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wndClass);
// Only the module's own class of that name (or atom) goes;
// ERROR_CLASS_DOES_NOT_EXIST without one, ERROR_CLASS_HAS_WINDOWS while a
// window of it exists.
ZEFWIN_API BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Found as CreateWindowExA finds it; ERROR_CLASS_DOES_NOT_EXIST otherwise.
// lpszClassName and lpszMenuName point at the class's own texts, which live
// as long as the class.
ZEFWIN_API BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wndClass);
ZEFWIN_API BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA wndClass);
// The name of the window's class, cut to size - 1 characters; the characters
// copied, 0 with ERROR_INVALID_WINDOW_HANDLE.
ZEFWIN_API int WINAPI GetClassNameA(HWND window, LPSTR name, int size);
