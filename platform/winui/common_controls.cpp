/*
 * Makes comctl32.dll known as a built-in library with three exported names while static objects
 * are initialised, and defines the two initialisers.
 */
#include "win32/module.h"
#include "winui/commctrl.h"

namespace zefwin {
namespace {

// The library's version as programs ask it of its file.
const FileVersion kCommonControlsVersion{5, 82, 0, 0};

// The value is never read; the variable exists so that its initialiser runs the registration.
const bool kRegistered = [] {
  RegisterBuiltinLibrary("comctl32.dll",
                         {
                             {"InitCommonControls"},
                             {"InitCommonControlsEx"},
                             {"PropertySheetA"},
                         },
                         kCommonControlsVersion);
  return true;
}();

}  // namespace
}  // namespace zefwin

void WINAPI InitCommonControls(void) {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX);
}
