// The trackbar "msctls_trackbar32" (trackbar.h).
#include "winui/trackbar.h"

#include <algorithm>
#include <utility>

#include "winui/builtin_classes.h"
#include "winui/builtin_control.h"
#include "winui/window.h"

namespace zefwin {
namespace {

constexpr int kDefaultMaximum = 100;

class Trackbar : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
        style_ = static_cast<DWORD>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->style);
        return DefWindowProcA(window, message, wParam, lParam);
      case TBM_GETPOS:
        return position_;
      case TBM_GETRANGEMIN:
        return minimum_;
      case TBM_GETRANGEMAX:
        return maximum_;
      case TBM_SETPOS:
        MoveTo(static_cast<int>(lParam));
        return 0;
      case TBM_SETRANGE:
        // Each bound is a 16-bit number.
        SetRange(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        return 0;
      case TBM_SETRANGEMIN:
        SetRange(static_cast<int>(lParam), maximum_);
        return 0;
      case TBM_SETRANGEMAX:
        SetRange(minimum_, static_cast<int>(lParam));
        return 0;
      case TBM_GETNUMTICS:
        return TickCount();
      case TBM_SETTICFREQ:
        frequency_ = std::max(static_cast<int>(wParam), 1);
        return 0;
      case TBM_SETPAGESIZE:
        return std::exchange(page_, static_cast<int>(lParam));
      case TBM_GETPAGESIZE:
        return page_;
      case TBM_SETLINESIZE:
        return std::exchange(line_, static_cast<int>(lParam));
      case TBM_GETLINESIZE:
        return line_;
      case TBM_SETTHUMBLENGTH:
        thumbLength_ = static_cast<UINT>(wParam);
        return 0;
      case TBM_GETTHUMBLENGTH:
        return static_cast<LRESULT>(thumbLength_);
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

  // The user's move (PressTrackbar).
  void Press(HWND window, int code, int thumb) {
    switch (code) {
      case TB_LINEUP: MoveTo(position_ - line_); break;
      case TB_LINEDOWN: MoveTo(position_ + line_); break;
      case TB_PAGEUP: MoveTo(position_ - page_); break;
      case TB_PAGEDOWN: MoveTo(position_ + page_); break;
      case TB_THUMBPOSITION:
      case TB_THUMBTRACK: MoveTo(thumb); break;
      case TB_TOP: MoveTo(minimum_); break;
      case TB_BOTTOM: MoveTo(maximum_); break;
      default: break;
    }
    const bool thumbed = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    NotifyScroll(window, style_ & TBS_VERT, static_cast<WORD>(code), static_cast<WORD>(thumbed ? position_ : 0));
  }

 private:
  void MoveTo(int position) { position_ = std::clamp(position, minimum_, std::max(minimum_, maximum_)); }

  void SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    MoveTo(position_);
  }

  // Both ends, and with TBS_AUTOTICKS each frequency step strictly between.
  int TickCount() const {
    if (style_ & TBS_NOTICKS) return 0;
    const int span = maximum_ - minimum_;
    const int between = (style_ & TBS_AUTOTICKS) && span > 0 ? (span - 1) / frequency_ : 0;
    return 2 + between;
  }

  DWORD style_ = 0;
  int minimum_ = 0;
  int maximum_ = kDefaultMaximum;
  int position_ = 0;
  int line_ = kTrackbarLineSize;
  int page_ = kTrackbarPageSize;
  int frequency_ = 1;
  UINT thumbLength_ = kTrackbarThumbLength;
};

}  // namespace

LRESULT CALLBACK TrackbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProcedure<Trackbar>(window, message, wParam, lParam);
}

BOOL PressTrackbar(HWND trackbar, int code, int thumb) {
  return UserAction<Trackbar>(trackbar, [&](Trackbar& control) {
    control.Press(trackbar, code, thumb);
    return TRUE;
  });
}

}  // namespace zefwin
