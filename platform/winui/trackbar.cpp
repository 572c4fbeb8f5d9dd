// The trackbar "msctls_trackbar32" (trackbar.h).
#include "winui/trackbar.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "winui/builtin_classes.h"
#include "winui/builtin_control.h"
#include "winui/window.h"
#include "winui/window_pos.h"

namespace zefwin {
namespace {

constexpr int kDefaultMaximum = 100;

// Holds the range, position, step sizes and tick settings of one trackbar. Program messages arrive
// through Handle and user moves through Press; both change the position through MoveTo, which
// keeps it in range.
class Trackbar : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
        // The style is copied once at creation; the tick and orientation checks below read this
        // copy.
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
      case TBM_GETPTICS:
        // The answer is a pointer into innerTicks_, so the list has to outlive this call. The next
        // TBM_GETPTICS replaces it and may leave the earlier pointer dangling.
        innerTicks_ = InnerTicks();
        return reinterpret_cast<LRESULT>(innerTicks_.data());
      case TBM_GETTICPOS:
        return TickPosition(window, static_cast<int>(wParam));
      case TBM_GETCHANNELRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = Channel(window);
        return 0;
      case TBM_SETTICFREQ:
        // A frequency below 1 becomes 1, because TickCount divides by it.
        frequency_ = std::max(static_cast<int>(wParam), 1);
        return 0;
      case TBM_SETPAGESIZE:
        // Answers the page size before the change, as TBM_SETLINESIZE does for the line size.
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
    // Sent after the move, so the parent finds the new position if it asks. Thumb codes carry the
    // position as clamped by MoveTo, not the raw thumb value, cut to 16 bits; other codes carry 0.
    // A code that moves nothing is still reported.
    NotifyScroll(window, style_ & TBS_VERT, static_cast<WORD>(code), static_cast<WORD>(thumbed ? position_ : 0));
  }

 private:
  // std::clamp needs an upper bound not below the lower one. The inner max provides it when the
  // range is reversed: with 50 to 10, the position is held at 50.
  void MoveTo(int position) { position_ = std::clamp(position, minimum_, std::max(minimum_, maximum_)); }

  void SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Runs after both bounds are stored, so the old position is checked against the new range: 80
    // in 0 to 100 becomes 50 when the range shrinks to 0 to 50.
    MoveTo(position_);
  }

  // Both ends, and with TBS_AUTOTICKS each frequency step strictly between.
  int TickCount() const {
    if (style_ & TBS_NOTICKS) return 0;
    const int span = maximum_ - minimum_;
    // Taking one off the span keeps a step that falls on the maximum from being counted twice. For
    // 0 to 100 with frequency 25, 99 / 25 gives 3 inner ticks (25, 50, 75) and 5 in all; 100 / 25
    // would give 4.
    const int between = (style_ & TBS_AUTOTICKS) && span > 0 ? (span - 1) / frequency_ : 0;
    return 2 + between;
  }

  std::vector<DWORD> InnerTicks() const {
    std::vector<DWORD> ticks;
    // Leaves out the two ends that TickCount includes. With TBS_NOTICKS the bound is -2 and the
    // list stays empty.
    for (int k = 1; k <= TickCount() - 2; ++k) ticks.push_back(static_cast<DWORD>(minimum_ + k * frequency_));
    return ticks;
  }

  static RECT Channel(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const LONG left = kTrackbarChannelInset;
    // In a client area too narrow for both insets, the right edge stops at the left one, giving an
    // empty channel rather than a reversed one.
    return RECT{left, kTrackbarChannelTop, std::max(left, client.right - kTrackbarChannelInset),
                kTrackbarChannelTop + kTrackbarChannelHeight};
  }

  // The client x of inner tick `index`; -1 for one that does not exist.
  LRESULT TickPosition(HWND window, int index) const {
    const std::vector<DWORD> ticks = InnerTicks();
    // Index 0 is the first tick after the minimum, not the minimum itself.
    if (index < 0 || index >= static_cast<int>(ticks.size())) return -1;
    const RECT channel = Channel(window);
    const int64_t offset = static_cast<int64_t>(ticks[static_cast<size_t>(index)]) - minimum_;
    // The division is never by zero: an inner tick exists only when the span is positive. The
    // 64-bit offset keeps the product from overflowing an int. With a channel from 10 to 210 and a
    // range of 0 to 100, tick 25 lies at 10 + 25 * 200 / 100 = 60.
    return channel.left + static_cast<LRESULT>(offset * (channel.right - channel.left) / (maximum_ - minimum_));
  }

  DWORD style_ = 0;
  std::vector<DWORD> innerTicks_;  // what TBM_GETPTICS answered, kept until the next one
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

// The way in for user moves, which the messages in Handle do not cover. thumb matters only for
// TB_THUMBTRACK and TB_THUMBPOSITION.
BOOL PressTrackbar(HWND trackbar, int code, int thumb) {
  return UserAction<Trackbar>(trackbar, [&](Trackbar& control) {
    control.Press(trackbar, code, thumb);
    return TRUE;
  });
}

}  // namespace zefwin
