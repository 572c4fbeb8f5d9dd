// The "STATIC" class: a text (the window text) or, with SS_ICON, an icon.
#include <cstring>

#include "winui/builtin_classes.h"
#include "winui/builtin_control.h"
#include "winui/controls.h"
#include "winui/icon.h"

namespace zefwin {
namespace {

class StaticControl : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // Creation is answered here with 0, which lets it go on, and does not reach DefWindowProcA.
      case WM_CREATE:
        OnCreate(*reinterpret_cast<const CREATESTRUCTA*>(lParam));
        return 0;
      case STM_SETICON:
        // STM_SETICON carries the handle in wParam, while STM_SETIMAGE has the image type there
        // and the handle in lParam. Both end in icon_ for an icon, so either message sees what the
        // other set.
        return SwapImage(icon_, reinterpret_cast<HANDLE>(wParam));
      case STM_GETICON:
        return reinterpret_cast<LRESULT>(icon_);
      case STM_SETIMAGE:
        return SetImage(static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
      case STM_GETIMAGE:
        return GetImage(static_cast<UINT>(wParam));
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

 private:
  // An icon static's title names its icon in the module that made it.
  void OnCreate(const CREATESTRUCTA& create) {
    // The kind of static is a number within the SS_TYPEMASK bits, not a flag, so it is compared
    // whole after masking.
    if ((static_cast<DWORD>(create.style) & SS_TYPEMASK) != SS_ICON || !create.lpszName) return;
    const auto* title = reinterpret_cast<const unsigned char*>(create.lpszName);
    // A first byte of 0xFF marks an ordinal in the next two bytes: FF 05 00 names icon 5. The
    // ordinal starts at an odd offset, hence memcpy rather than a WORD read.
    if (title[0] == 0xFF) {
      WORD ordinal = 0;
      std::memcpy(&ordinal, title + 1, sizeof(ordinal));
      icon_ = LoadIconA(create.hInstance, MAKEINTRESOURCEA(ordinal));
    } else if (title[0]) {
      // An empty title reaches neither branch and leaves icon_ null.
      icon_ = LoadIconA(create.hInstance, create.lpszName);
    }
  }

  // Hands out the member's address so that reading and swapping share one choice of slot. Any
  // other image type gives null, which both callers turn into an answer of 0.
  HANDLE* ImageSlot(UINT type) {
    if (type == IMAGE_ICON) return &icon_;
    if (type == IMAGE_BITMAP) return &bitmap_;
    return nullptr;
  }

  LRESULT GetImage(UINT type) {
    const HANDLE* slot = ImageSlot(type);
    return reinterpret_cast<LRESULT>(slot ? *slot : nullptr);
  }

  LRESULT SetImage(UINT type, HANDLE image) {
    HANDLE* slot = ImageSlot(type);
    return slot ? SwapImage(*slot, image) : 0;
  }

  HANDLE icon_ = nullptr;
  HANDLE bitmap_ = nullptr;
};

}  // namespace

LRESULT CALLBACK StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProcedure<StaticControl>(window, message, wParam, lParam);
}

}  // namespace zefwin
