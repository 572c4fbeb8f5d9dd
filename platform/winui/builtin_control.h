// The shape of a built-in class's procedure: its state object is made at
// WM_NCCREATE and gone after WM_NCDESTROY, and every message goes to the
// state's Handle, which ends in DefWindowProcA for what it does not use.
#pragma once

#include <memory>
#include <new>

#include "winui/window.h"
#include "winui/window_message.h"
#include "winui/window_table.h"

namespace zefwin {

class BuiltinControl : public WindowState {
 public:
  virtual LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

template <class Control>
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    try {
      AttachState(window, std::make_unique<Control>());
    } catch (const std::bad_alloc&) {
      return FALSE;
    }
  }
  Control* control = StateOf<Control>(window);
  const LRESULT result = control ? control->Handle(window, message, wParam, lParam)
                                 : DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) DetachState(window);
  return result;
}

// A user's action on `window`, given its state, when the window is an
// enabled control of that class; FALSE otherwise.
template <class Control, class Action>
BOOL UserAction(HWND window, Action action) {
  Control* control = StateOf<Control>(window);
  if (!control || !IsWindowEnabled(window)) return FALSE;
  return action(*control);
}

// The window's style and id, read at once.
struct ControlIdentity {
  DWORD style = 0;
  int id = 0;
  HWND parent = nullptr;
};
ControlIdentity IdentityOf(HWND window);

// Puts `image` into a control's slot and answers the one it held.
inline LRESULT SwapImage(HANDLE& slot, HANDLE image) {
  const HANDLE before = slot;
  slot = image;
  return reinterpret_cast<LRESULT>(before);
}

// WM_COMMAND with the control's id and `code` to its parent.
void NotifyParent(HWND control, WORD code);

// WM_HSCROLL (or, `vertical`, WM_VSCROLL) with `code` and `position` and
// the control in lParam, to its parent, or its owner for a popup.
void NotifyScroll(HWND control, bool vertical, WORD code, WORD position);

}  // namespace zefwin
