// Message boxes. There is no screen: every box is recorded, and its answer
// comes from a script that a test sets, else from the presenter that the
// host program installs, else it is the box's default button, as a user
// pressing Enter would give.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/types.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

ZEFWIN_API int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
ZEFWIN_API BOOL WINAPI MessageBeep(UINT type);

namespace zefwin {

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  int answer;
};

// The buttons of a box type in their order, and the one pressed by Enter.
ZEFWIN_EXPORT std::vector<int> MessageBoxButtons(UINT type);
ZEFWIN_EXPORT int MessageBoxDefaultAnswer(UINT type);

// Answers a box; returns one of its buttons. Installed by a host program
// (for example, to print the box and ask on a terminal); null removes it.
using MessageBoxPresenter = std::function<int(const MessageBoxCall&)>;
ZEFWIN_EXPORT void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// For tests: the next boxes take these answers, in order, before the
// presenter or the default is asked; every box is recorded.
ZEFWIN_EXPORT void ScriptMessageBoxAnswers(std::vector<int> answers);
ZEFWIN_EXPORT std::vector<MessageBoxCall> TakeMessageBoxCalls();

}  // namespace zefwin
