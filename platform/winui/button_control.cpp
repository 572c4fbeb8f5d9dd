// The "BUTTON" class: push buttons, check boxes and radio buttons.
#include <vector>

#include "winui/builtin_classes.h"
#include "winui/builtin_control.h"
#include "winui/controls.h"
#include "winui/icon.h"
#include "winui/window.h"

namespace zefwin {
namespace {

// The button kinds are numbers within BS_TYPEMASK, not separate flags, so they are compared whole
// after masking.
DWORD KindOf(DWORD style) { return style & BS_TYPEMASK; }

// The automatic radio buttons of the button's group: from the sibling that
// starts the group (WS_GROUP) to the one before the next group.
std::vector<HWND> RadioGroupOf(HWND button) {
  // With siblings A (WS_GROUP), B, C, D (WS_GROUP) and button C, the walk back stops at A and the
  // walk forward takes A, B and C. Without a WS_GROUP sibling before it, the group starts at the
  // first sibling.
  std::vector<HWND> group;
  HWND start = button;
  while (!(IdentityOf(start).style & WS_GROUP)) {
    const HWND previous = GetWindow(start, GW_HWNDPREV);
    if (!previous) break;
    start = previous;
  }
  for (HWND at = start; at; at = GetWindow(at, GW_HWNDNEXT)) {
    const DWORD style = IdentityOf(at).style;
    // The start usually carries WS_GROUP itself, so only a later one ends the group.
    if (at != start && (style & WS_GROUP)) break;
    if (KindOf(style) == BS_AUTORADIOBUTTON) group.push_back(at);
  }
  return group;
}

class ButtonControl : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case BM_GETCHECK:
        return check_;
      case BM_SETCHECK:
        // Other bits are dropped, so BM_GETSTATE can add BST_PUSHED without a clash.
        check_ = static_cast<UINT>(wParam) & (BST_CHECKED | BST_INDETERMINATE);
        return 0;
      case BM_GETSTATE:
        return check_ | (pushed_ ? BST_PUSHED : 0u);
      case BM_SETSTATE:
        pushed_ = wParam != 0;
        return 0;
      case BM_SETSTYLE:
        // Only the low 16 bits, the button's own styles, are replaced: 0x50010003 with wParam 9
        // becomes 0x50010009, keeping the general window styles.
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>((IdentityOf(window).style & ~0xFFFFul) | LOWORD(wParam)));
        return 0;
      case BM_CLICK:
        OnClick(window);
        return 0;
      case BM_SETIMAGE:
        return SwapImage(image_, reinterpret_cast<HANDLE>(lParam));
      case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(image_);
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

 private:
  // What a user's click does; a disabled button ignores it.
  void OnClick(HWND window) {
    if (!IsWindowEnabled(window)) return;
    switch (KindOf(IdentityOf(window).style)) {
      case BS_AUTOCHECKBOX:
        check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
      case BS_AUTO3STATE:
        // Cycles unchecked, checked, indeterminate, unchecked.
        check_ = check_ == BST_UNCHECKED ? BST_CHECKED : check_ == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED;
        break;
      case BS_AUTORADIOBUTTON:
        for (HWND other : RadioGroupOf(window)) {
          // The others are cleared by message, since each keeps its check in its own state object.
          if (other != window) SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        check_ = BST_CHECKED;
        break;
      // Other kinds, such as push buttons and BS_CHECKBOX, keep their check; changing it is left
      // to the parent.
      default:
        break;
    }
    // Sent last, so a parent that asks BM_GETCHECK in its handler reads the new state.
    NotifyParent(window, BN_CLICKED);
  }

  UINT check_ = BST_UNCHECKED;
  bool pushed_ = false;
  HANDLE image_ = nullptr;
};

}  // namespace

LRESULT CALLBACK ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProcedure<ButtonControl>(window, message, wParam, lParam);
}

}  // namespace zefwin
