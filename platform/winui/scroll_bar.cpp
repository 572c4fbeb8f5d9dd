// The "SCROLLBAR" class and the scroll functions (scroll_bar.h).
#include "winui/scroll_bar.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "winui/builtin_classes.h"
#include "winui/builtin_control.h"
#include "winui/window.h"

namespace zefwin {
namespace {

// Each scroll bar control keeps its range, page and position in a ScrollBar object, and the public
// functions read and change them by sending it SBM_ messages. Changes to these values end in
// Clamp, which brings page and position back within the range. ControlOf comes first in every
// public scroll function and lets only SB_CTL through. A user's press merely notifies; the
// position moves when someone sets it.
constexpr int kDefaultMaximum = 100;

class ScrollBar : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
        // The direction is fixed at creation and decides which kind of scroll notification Press
        // sends.
        vertical_ = static_cast<DWORD>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->style) & SBS_VERT;
        return DefWindowProcA(window, message, wParam, lParam);
      case SBM_SETPOS: {
        // The answer is the position before the change, not the clamped new one.
        const int before = position_;
        position_ = static_cast<int>(wParam);
        Clamp();
        return before;
      }
      case SBM_GETPOS:
        return position_;
      case SBM_SETRANGE:
      case SBM_SETRANGEREDRAW: {
        const int before = position_;
        minimum_ = static_cast<int>(wParam);
        maximum_ = static_cast<int>(lParam);
        Clamp();
        return before;
      }
      case SBM_GETRANGE:
        // Either pointer may be null when the sender wants only one end.
        if (auto* minimum = reinterpret_cast<int*>(wParam)) *minimum = minimum_;
        if (auto* maximum = reinterpret_cast<int*>(lParam)) *maximum = maximum_;
        return 0;
      case SBM_SETSCROLLINFO:
        // lParam must point to a SCROLLINFO; SetScrollInfo checks that before sending, a direct
        // sender has to see to it.
        return SetInfo(*reinterpret_cast<const SCROLLINFO*>(lParam));
      case SBM_GETSCROLLINFO:
        return GetInfo(*reinterpret_cast<SCROLLINFO*>(lParam));
      case SBM_ENABLE_ARROWS: {
        const UINT arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        const bool changed = arrows != disabledArrows_;
        disabledArrows_ = arrows;
        return changed;
      }
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

  // The user's press (PressScrollBar).
  void Press(HWND window, int request, int thumb) {
    // Stored before the notification, so an owner that asks for SIF_TRACKPOS while handling it
    // gets the thumb's place.
    tracking_ = request == SB_THUMBTRACK;
    track_ = tracking_ ? thumb : position_;
    const bool thumbed = request == SB_THUMBTRACK || request == SB_THUMBPOSITION;
    // The notification carries only 16 bits: a thumb at 70000 arrives as 4464. During
    // SB_THUMBTRACK the full value can be read through SIF_TRACKPOS.
    NotifyScroll(window, vertical_, static_cast<WORD>(request), static_cast<WORD>(thumbed ? thumb : 0));
  }

 private:
  void Clamp() {
    // Widened to 64 bits because the difference of two ints can overflow an int.
    const auto span = static_cast<UINT>(static_cast<int64_t>(maximum_) - minimum_ + 1);
    page_ = std::min(page_, span);
    // The last position still shows a full page: range 0 to 100 with page 10 gives 100 - 10 + 1 =
    // 91, so 95 becomes 91. Page 0 counts as 1 and allows 100. The outer max keeps the result from
    // falling below minimum_, which std::clamp requires.
    const auto highest = static_cast<int>(std::max<int64_t>(
        minimum_, static_cast<int64_t>(maximum_) - static_cast<int64_t>(std::max<UINT>(page_, 1)) + 1));
    position_ = std::clamp(position_, minimum_, highest);
  }

  LRESULT SetInfo(const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
      minimum_ = info.nMin;
      maximum_ = info.nMax;
    }
    if (info.fMask & SIF_PAGE) page_ = info.nPage;
    if (info.fMask & SIF_POS) position_ = info.nPos;
    // Clamped once, after all fields are in: going from 0..100 to 0..500 with position 300 in one
    // call keeps 300.
    Clamp();
    return position_;
  }

  LRESULT GetInfo(SCROLLINFO& info) const {
    // A mask that asks for nothing known is a failure and leaves the structure untouched.
    if (!(info.fMask & SIF_ALL)) return FALSE;
    if (info.fMask & SIF_RANGE) {
      info.nMin = minimum_;
      info.nMax = maximum_;
    }
    if (info.fMask & SIF_PAGE) info.nPage = page_;
    if (info.fMask & SIF_POS) info.nPos = position_;
    // Outside a thumb drag the track position is simply the current one.
    if (info.fMask & SIF_TRACKPOS) info.nTrackPos = tracking_ ? track_ : position_;
    return TRUE;
  }

  int minimum_ = 0;
  int maximum_ = kDefaultMaximum;
  UINT page_ = 0;
  int position_ = 0;
  int track_ = 0;
  bool tracking_ = false;
  bool vertical_ = false;
  UINT disabledArrows_ = ESB_ENABLE_BOTH;
};

// The control behind `bar` of `window`; null, with the error set, for the
// bars of an ordinary window.
HWND ControlOf(HWND window, int bar) {
  // With SB_CTL the window is itself the scroll bar.
  if (bar == SB_CTL) return window;
  SetLastError(ERROR_NO_SCROLLBARS);
  return nullptr;
}

}  // namespace

LRESULT CALLBACK ScrollBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProcedure<ScrollBar>(window, message, wParam, lParam);
}

BOOL PressScrollBar(HWND bar, int request, int thumb) {
  return UserAction<ScrollBar>(bar, [&](ScrollBar& control) {
    control.Press(bar, request, thumb);
    return TRUE;
  });
}

}  // namespace zefwin

int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL) {
  const HWND control = zefwin::ControlOf(window, bar);
  // Only the exact structure size is accepted. The 0 returned here can also be a real position.
  if (!control || !info || info->cbSize != sizeof(SCROLLINFO)) return 0;
  return static_cast<int>(SendMessageA(control, SBM_SETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  const HWND control = zefwin::ControlOf(window, bar);
  if (!control || !info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
  return static_cast<BOOL>(SendMessageA(control, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

int WINAPI SetScrollPos(HWND window, int bar, int position, BOOL) {
  const HWND control = zefwin::ControlOf(window, bar);
  return control ? static_cast<int>(SendMessageA(control, SBM_SETPOS, static_cast<WPARAM>(position), 0)) : 0;
}

int WINAPI GetScrollPos(HWND window, int bar) {
  const HWND control = zefwin::ControlOf(window, bar);
  return control ? static_cast<int>(SendMessageA(control, SBM_GETPOS, 0, 0)) : 0;
}

BOOL WINAPI SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL) {
  const HWND control = zefwin::ControlOf(window, bar);
  if (!control) return FALSE;
  // The span must fit in an int: -1 to 2147483647 is one too wide and is refused. The subtraction
  // is done in 64 bits so it cannot overflow.
  if (static_cast<int64_t>(maximum) - minimum > std::numeric_limits<int>::max()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SendMessageA(control, SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
  return TRUE;
}

BOOL WINAPI GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
  const HWND control = zefwin::ControlOf(window, bar);
  if (!control) return FALSE;
  SendMessageA(control, SBM_GETRANGE, reinterpret_cast<WPARAM>(minimum), reinterpret_cast<LPARAM>(maximum));
  return TRUE;
}

BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show) {
  const HWND control = zefwin::ControlOf(window, bar);
  if (!control) return FALSE;
  ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  return TRUE;
}

BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  const HWND control = zefwin::ControlOf(window, static_cast<int>(bar));
  if (!control) return FALSE;
  const auto changed = static_cast<BOOL>(SendMessageA(control, SBM_ENABLE_ARROWS, arrows, 0));
  // The whole control is disabled only when both arrows are; with one arrow off it still takes
  // input.
  EnableWindow(control, (arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH);
  return changed;
}
