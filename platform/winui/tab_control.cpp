// The tab control "SysTabControl32" (commctrl.h): a row of tabs, each with
// a text, an image index, a state and a parameter, one of them selected.
// A click on a tab asks the parent (TCN_SELCHANGING) before it selects it
// and tells it after (TCN_SELCHANGE).
#include <algorithm>
#include <string>
#include <vector>

#include "winui/builtin_control.h"
#include "winui/builtin_classes.h"
#include "winui/commctrl.h"
#include "winui/text_copy.h"
#include "winui/window_class.h"

namespace zefwin {
namespace {

// A tab starts with image -1, state 0 and empty text, and keeps these for each field that the
// inserting TCITEMA's mask leaves out.
struct Tab {
  std::string text;
  int image = -1;
  DWORD state = 0;
  LPARAM param = 0;
};

// The width comes from the number of bytes in the text, not from a font, so a character stored in
// two bytes counts twice. ItemRect adds these widths up to place the tabs.
int TabWidth(const Tab& tab) { return static_cast<int>(tab.text.size()) * kTabCharWidth + kTabPadding; }

// Holds the tabs in display order and the index of the selected one. selected_ is either -1 or an
// index within tabs_, so each change to the vector has to adjust it too.
class TabControl : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    const auto index = static_cast<int>(wParam);
    switch (message) {
      case TCM_INSERTITEMA:
        return Insert(index, reinterpret_cast<const TCITEMA*>(lParam));
      case TCM_DELETEITEM:
        return Delete(index);
      case TCM_DELETEALLITEMS:
        tabs_.clear();
        selected_ = -1;
        return TRUE;
      case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(tabs_.size());
      case TCM_GETITEMA:
        return Get(index, reinterpret_cast<TCITEMA*>(lParam));
      case TCM_SETITEMA:
        return Set(index, reinterpret_cast<const TCITEMA*>(lParam));
      case TCM_GETCURSEL:
        return selected_;
      case TCM_SETCURSEL: {
        // An index without a tab answers -1 and leaves the selection alone. Otherwise the answer
        // is the previous selection, and the parent gets no notification, unlike after a click.
        if (!HasTab(index)) return -1;
        return std::exchange(selected_, index);
      }
      case TCM_GETITEMRECT:
        return ItemRect(index, reinterpret_cast<RECT*>(lParam));
      case TCM_ADJUSTRECT:
        Adjust(wParam != 0, reinterpret_cast<RECT*>(lParam));
        return 0;
      case WM_LBUTTONDOWN:
        // The casts to SHORT keep the sign of each coordinate: a low word of 0xFFFF is x = -1, not
        // 65535.
        Click(window, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

 private:
  bool HasTab(int index) const { return index >= 0 && static_cast<size_t>(index) < tabs_.size(); }

  // Copies just the fields named in the mask, for both Insert and Set. State is merged bit by bit:
  // with state 0101, dwStateMask 0011 and dwState 0010, the kept 0100 and the new 0010 make 0110.
  static void Take(Tab& tab, const TCITEMA& item) {
    if (item.mask & TCIF_TEXT) tab.text = item.pszText ? item.pszText : "";
    if (item.mask & TCIF_IMAGE) tab.image = item.iImage;
    if (item.mask & TCIF_PARAM) tab.param = item.lParam;
    if (item.mask & TCIF_STATE) tab.state = (tab.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
  }

  LRESULT Insert(int index, const TCITEMA* item) {
    if (!item || index < 0) return -1;
    // An index past the end appends: with three tabs, 99 becomes 3. The answer is the place really
    // taken.
    const auto at = static_cast<int>(std::min<size_t>(static_cast<size_t>(index), tabs_.size()));
    Tab tab;
    Take(tab, *item);
    tabs_.insert(tabs_.begin() + at, tab);
    // The first tab is selected; one put before the selected one moves it on.
    if (selected_ < 0) {
      selected_ = 0;
    } else if (at <= selected_) {
      // Keeps the same tab selected after the shift: with tab 1 selected, an insertion at 1 moves
      // it to 2.
      ++selected_;
    }
    return at;
  }

  // Deleting the selected tab leaves none selected.
  LRESULT Delete(int index) {
    if (!HasTab(index)) return FALSE;
    tabs_.erase(tabs_.begin() + index);
    if (index == selected_) {
      selected_ = -1;
    } else if (index < selected_) {
      // The tabs behind the erased one move down by one: with tab 2 selected, deleting tab 0 makes
      // the selection 1.
      --selected_;
    }
    return TRUE;
  }

  LRESULT Get(int index, TCITEMA* item) const {
    if (!item || !HasTab(index)) return FALSE;
    const Tab& tab = tabs_[static_cast<size_t>(index)];
    // The text goes into the caller's own buffer, cut to cchTextMax with its terminator; the
    // caller's pszText stays as it was.
    if (item->mask & TCIF_TEXT) CopyText(tab.text, item->pszText, item->cchTextMax);
    if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
    if (item->mask & TCIF_PARAM) item->lParam = tab.param;
    if (item->mask & TCIF_STATE) item->dwState = tab.state & item->dwStateMask;
    return TRUE;
  }

  LRESULT Set(int index, const TCITEMA* item) {
    if (!item || !HasTab(index)) return FALSE;
    Take(tabs_[static_cast<size_t>(index)], *item);
    return TRUE;
  }

  LRESULT ItemRect(int index, RECT* rect) const {
    if (!rect || !HasTab(index)) return FALSE;
    int left = kTabMargin;
    // Positions are not stored but summed from the widths of the tabs before this one, so a
    // changed text moves the later tabs at once.
    for (int at = 0; at < index; ++at) left += TabWidth(tabs_[static_cast<size_t>(at)]);
    *rect = RECT{left, kTabMargin, left + TabWidth(tabs_[static_cast<size_t>(index)]), kTabMargin + kTabHeight};
    return TRUE;
  }

  // larger: from a display area to the window that holds it; else back.
  static void Adjust(bool larger, RECT* rect) {
    if (!rect) return;
    // Growing and shrinking apply the same amounts with opposite signs, so one undoes the other.
    // The top moves further than the other edges because the row of tabs lies above the display
    // area.
    const int sign = larger ? -1 : 1;
    rect->left += sign * kTabBorder;
    rect->right -= sign * kTabBorder;
    rect->top += sign * (kTabMargin + kTabHeight + kTabBorder);
    rect->bottom -= sign * kTabBorder;
  }

  int HitTest(POINT point) const {
    for (int at = 0; HasTab(at); ++at) {
      RECT rect{};
      ItemRect(at, &rect);
      // Right and bottom edges are exclusive, so a point on the border between two tabs belongs to
      // the right one alone.
      if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom) return at;
    }
    return -1;
  }

  void Click(HWND window, POINT point) {
    const int hit = HitTest(point);
    if (hit < 0 || hit == selected_) return;
    // A nonzero answer from the parent refuses the change. Without a parent Notify answers 0 and
    // the click goes through.
    if (Notify(window, TCN_SELCHANGING)) return;
    // The parent may have changed the tabs while it was asked.
    if (!HasTab(hit)) return;
    // Set between the two notifications: a parent that sends TCM_GETCURSEL gets the old tab during
    // TCN_SELCHANGING and the new one during TCN_SELCHANGE.
    selected_ = hit;
    Notify(window, TCN_SELCHANGE);
  }

  static LRESULT Notify(HWND window, UINT code) {
    const ControlIdentity identity = IdentityOf(window);
    if (!identity.parent) return 0;
    // The header can live on the stack because SendMessageA returns only after the parent has
    // handled it.
    NMHDR header{window, static_cast<UINT_PTR>(identity.id), code};
    return SendMessageA(identity.parent, WM_NOTIFY, static_cast<WPARAM>(identity.id),
                        reinterpret_cast<LPARAM>(&header));
  }

  std::vector<Tab> tabs_;
  int selected_ = -1;
};

}  // namespace

LRESULT CALLBACK TabControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProcedure<TabControl>(window, message, wParam, lParam);
}

}  // namespace zefwin
