// The "LISTBOX" class (list_box.h).
#include "winui/list_box.h"

#include <algorithm>

#include "winui/builtin_classes.h"
#include "winui/builtin_control.h"
#include "winui/list_items.h"
#include "winui/window.h"

namespace zefwin {
namespace {

// One list box: its items and the state that refers to them by index. caret_ is an item's index or
// kNoItem, and top_ is 0 in an empty list, so whatever adds or removes items has to bring both
// back in line. Handle unpacks each message and passes it on, mostly to a method of the same
// purpose or straight to ListItems.
class ListBox : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    // The cast turns a WPARAM of all one bits back into -1, which several messages use as a
    // special index. Messages whose wParam is not an index, such as LB_SETSEL, read it again in
    // their own way.
    const auto index = static_cast<int>(wParam);
    switch (message) {
      case WM_CREATE:
        OnCreate(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
        return DefWindowProcA(window, message, wParam, lParam);
      case LB_ADDSTRING:
        return Added(window, items_.Add(lParam));
      case LB_INSERTSTRING:
        return Added(window, items_.Insert(index, lParam));
      case LB_DELETESTRING:
        return Delete(index);
      case LB_RESETCONTENT:
        // The top and caret indices would otherwise point at items that are gone.
        items_.Clear();
        top_ = 0;
        caret_ = kNoItem;
        return LB_OKAY;
      case LB_GETCOUNT:
        return items_.Count();
      case LB_GETTEXT:
        return items_.CopyText(index, reinterpret_cast<char*>(lParam));
      case LB_GETTEXTLEN:
        return items_.TextLength(index);
      case LB_SETCURSEL:
        return SetCurrent(index);
      case LB_GETCURSEL:
        return Current();
      case LB_SETSEL:
        return SetSelected(wParam != 0, static_cast<int>(lParam));
      case LB_GETSEL:
        return items_.Valid(index) ? static_cast<LRESULT>(items_.At(index).selected) : LB_ERR;
      case LB_GETSELCOUNT:
        return multiple_ ? SelectedCount() : LB_ERR;
      case LB_GETSELITEMS:
        return SelectedItems(index, reinterpret_cast<int*>(lParam));
      case LB_SETCARETINDEX:
        if (!items_.Valid(index)) return LB_ERR;
        caret_ = index;
        return LB_OKAY;
      case LB_GETCARETINDEX:
        return caret_;
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        return items_.Find(index, lParam, message == LB_FINDSTRINGEXACT);
      case LB_SELECTSTRING:
        return SelectString(index, lParam);
      case LB_SETITEMDATA:
        return items_.SetData(index, lParam);
      case LB_GETITEMDATA:
        return items_.Data(index);
      case LB_SETTOPINDEX:
        if (!items_.Valid(index)) return LB_ERR;
        top_ = index;
        return LB_OKAY;
      case LB_GETTOPINDEX:
        return top_;
      case LB_SETITEMHEIGHT:
        return SetItemHeight(index, LOWORD(lParam));
      case LB_GETITEMHEIGHT:
        return ItemHeight(index);
      case WM_LBUTTONDOWN:
        return OnClick(window, static_cast<SHORT>(HIWORD(lParam)));
      case WM_LBUTTONDBLCLK:
        return OnDoubleClick(window, static_cast<SHORT>(HIWORD(lParam)));
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

 private:
  static constexpr UINT kLargestItemHeight = 255;

  // Turns the style bits into flags once; the other methods look only at the flags.
  // LBS_EXTENDEDSEL sets multiple_ but not toggles_, so a click there selects one item alone,
  // while messages may still select several.
  void OnCreate(HWND window, const CREATESTRUCTA& create) {
    const auto style = static_cast<DWORD>(create.style);
    notify_ = style & LBS_NOTIFY;
    multiple_ = style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    toggles_ = style & LBS_MULTIPLESEL;
    variable_ = style & LBS_OWNERDRAWVARIABLE;
    const bool ownerDrawn = style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    // Items hold texts unless the list is owner-drawn without LBS_HASSTRINGS.
    items_.Configure(style & LBS_SORT, !ownerDrawn || (style & LBS_HASSTRINGS));
    // A fixed-height list asks the parent once, before there are items; a variable one asks for
    // each item in Added.
    if (style & LBS_OWNERDRAWFIXED) height_ = Measure(window, 0, 0);
  }

  // Asks the parent how high an item is; an answer of 0 keeps the default.
  UINT Measure(HWND window, int index, ULONG_PTR data) const {
    const ControlIdentity identity = IdentityOf(window);
    // The default height is filled in first, so a parent that leaves the structure alone, or no
    // parent at all, gives 16. An answer of 300 is cut to 255.
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, static_cast<UINT>(identity.id), static_cast<UINT>(index), 0,
                              kListItemHeight, data};
    if (identity.parent) {
      SendMessageA(identity.parent, WM_MEASUREITEM, static_cast<WPARAM>(identity.id),
                   reinterpret_cast<LPARAM>(&measure));
    }
    return measure.itemHeight ? std::min(measure.itemHeight, kLargestItemHeight) : kListItemHeight;
  }

  LRESULT Added(HWND window, int index) {
    if (index == kNoItem) return LB_ERR;
    // The caret stays on its item: with the caret at 2, an insertion at 1 moves it to 3. A caret
    // of kNoItem is below every index and stays as it is.
    if (caret_ >= index) ++caret_;
    ListItem& item = items_.At(index);
    item.height = variable_ ? Measure(window, index, items_.HasStrings() ? 0 : item.data) : height_;
    return index;
  }

  LRESULT Delete(int index) {
    // Erase answers the count left, so 0 is a success here: the last item went.
    const int left = items_.Erase(index);
    if (left == kNoItem) return LB_ERR;
    if (caret_ > index) --caret_;
    else if (caret_ == index) caret_ = kNoItem;
    // Keeps the top item inside the list: with the top at 4 of five items, a deletion leaves four
    // and the top becomes 3. The inner max gives 0 for an emptied list.
    top_ = std::min(top_, std::max(left - 1, 0));
    return left;
  }

  int FirstSelected() const {
    for (int index = 0; index < items_.Count(); ++index) {
      if (items_.At(index).selected) return index;
    }
    return kNoItem;
  }

  // In a single-selection list the caret can't stand for the selection, because LB_SETCARETINDEX
  // moves it without selecting anything.
  int Current() const { return multiple_ ? caret_ : FirstSelected(); }

  // With kNoItem no index matches, so this clears every mark and the caret too.
  void SelectOnly(int index) {
    for (int each = 0; each < items_.Count(); ++each) items_.At(each).selected = each == index;
    caret_ = index;
  }

  // -1 takes the selection away and answers LB_ERR, as a bad index does.
  LRESULT SetCurrent(int index) {
    if (multiple_) return LB_ERR;
    if (index == -1) SelectOnly(kNoItem);
    if (!items_.Valid(index)) return LB_ERR;
    SelectOnly(index);
    return index;
  }

  // -1 is every item.
  LRESULT SetSelected(bool selected, int index) {
    if (!multiple_ || (index != -1 && !items_.Valid(index))) return LB_ERR;
    for (int each = 0; each < items_.Count(); ++each) {
      if (index == -1 || each == index) items_.At(each).selected = selected;
    }
    // Selecting or clearing every item leaves the caret where it was.
    if (index != -1) caret_ = index;
    return LB_OKAY;
  }

  int SelectedCount() const {
    int count = 0;
    for (int index = 0; index < items_.Count(); ++index) count += items_.At(index).selected;
    return count;
  }

  // Fills at most `room` indices.
  LRESULT SelectedItems(int room, int* indices) const {
    if (!multiple_ || !indices) return LB_ERR;
    int filled = 0;
    // A room of 0 or less writes nothing and answers 0.
    for (int index = 0; index < items_.Count() && filled < room; ++index) {
      if (items_.At(index).selected) indices[filled++] = index;
    }
    return filled;
  }

  LRESULT SelectString(int start, LPARAM key) {
    const int found = items_.Find(start, key, false);
    if (found == kNoItem) return LB_ERR;
    // SetSelected answers LB_OKAY rather than an index, so the index found is put in its place;
    // SetCurrent already answers the index. In a multiple-selection list the item joins those
    // already selected.
    if (multiple_) return SetSelected(true, found) == LB_OKAY ? found : LB_ERR;
    return SetCurrent(found);
  }

  // A list without variable heights ignores the index: the height goes to every item and, through
  // height_, to those added later. A height of 0 is accepted.
  LRESULT SetItemHeight(int index, UINT height) {
    if (height > kLargestItemHeight) return LB_ERR;
    if (!variable_) {
      height_ = height;
      for (int each = 0; each < items_.Count(); ++each) items_.At(each).height = height;
      return LB_OKAY;
    }
    if (!items_.Valid(index)) return LB_ERR;
    items_.At(index).height = height;
    return LB_OKAY;
  }

  LRESULT ItemHeight(int index) const {
    if (!variable_) return height_;
    return items_.Valid(index) ? static_cast<LRESULT>(items_.At(index).height) : LB_ERR;
  }

  // The item under a client row, counted from the top item; kNoItem below
  // the last one.
  int ItemAt(int y) const {
    // Rows are signed, so a point above the client area arrives as a negative number.
    if (y < 0) return kNoItem;
    for (int index = top_; index < items_.Count(); ++index) {
      // An item of height 0 counts as one row here. With items 16 high and the top at 2, row 40
      // becomes 24, then 8, and falls in item 4.
      const auto height = static_cast<int>(std::max<UINT>(items_.At(index).height, 1));
      if (y < height) return index;
      y -= height;
    }
    return kNoItem;
  }

  LRESULT OnClick(HWND window, int y) {
    const int index = ItemAt(y);
    if (!IsWindowEnabled(window) || index == kNoItem) return 0;
    // Both values describe the selection before the click and must be read before it is changed
    // below.
    const int selectedBefore = SelectedCount();
    const bool wasSelected = items_.At(index).selected;
    if (toggles_) {
      items_.At(index).selected = !wasSelected;
      caret_ = index;
    } else {
      SelectOnly(index);
    }
    // Clicking an item that was already selected is still a change when others were selected with
    // it, since SelectOnly cleared those. Clicking the only selected item is not, and the parent
    // hears nothing.
    const bool changed = toggles_ || !wasSelected || selectedBefore > 1;
    // The parent is told last, so it finds the new selection if it asks for it from its handler.
    if (notify_ && changed) NotifyParent(window, LBN_SELCHANGE);
    return 0;
  }

  // Leaves selection and caret alone; the row serves only to tell whether an item was hit.
  LRESULT OnDoubleClick(HWND window, int y) const {
    if (notify_ && IsWindowEnabled(window) && ItemAt(y) != kNoItem) NotifyParent(window, LBN_DBLCLK);
    return 0;
  }

  ListItems items_;
  int top_ = 0;
  int caret_ = kNoItem;
  UINT height_ = kListItemHeight;
  bool notify_ = false;
  bool multiple_ = false;
  bool toggles_ = false;
  bool variable_ = false;
};

}  // namespace

LRESULT CALLBACK ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProcedure<ListBox>(window, message, wParam, lParam);
}

}  // namespace zefwin
