/*
 * Looks up a control's style, id and parent, and sends its notifications to the window that should
 * hear them. IdentityOf copies the fields under the user lock and releases it on return, so the
 * notifiers send with that lock free and the receiver's handler can call back into the window
 * functions.
 */
#include "winui/builtin_control.h"

#include "winui/window.h"

namespace zefwin {

ControlIdentity IdentityOf(HWND window) {
  std::unique_lock<std::mutex> lock = LockUser();
  const Window* found = FindWindowObject(window);
  return found ? ControlIdentity{found->style, static_cast<int>(found->id), found->parent} : ControlIdentity{};
}

void NotifyParent(HWND control, WORD code) {
  const ControlIdentity identity = IdentityOf(control);
  if (!identity.parent) return;
  SendMessageA(identity.parent, WM_COMMAND, MAKEWPARAM(identity.id, code), reinterpret_cast<LPARAM>(control));
}

void NotifyScroll(HWND control, bool vertical, WORD code, WORD position) {
  const ControlIdentity identity = IdentityOf(control);
  const HWND target = identity.parent ? identity.parent : GetWindow(control, GW_OWNER);
  if (!target) return;
  SendMessageA(target, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position),
               reinterpret_cast<LPARAM>(control));
}

}  // namespace zefwin
