// The list view "SysListView32" in report style (commctrl.h).
#include <algorithm>
#include <string>
#include <vector>

#include "winui/builtin_classes.h"
#include "winui/builtin_control.h"
#include "winui/commctrl.h"
#include "winui/text_copy.h"

namespace zefwin {
namespace {

// Fields that an insertion's mask leaves out keep these defaults.
struct Column {
  std::string title;
  int width = 0;
  int format = LVCFMT_LEFT;
};

// texts always has TextSlots() entries, that is one per column and one when there are no columns.
// InsertColumn, DeleteColumn and InsertItem keep it so, and SetColumnWidth indexes texts relying
// on it.
struct Row {
  std::vector<std::string> texts;  // one per column, at least the item's own
  UINT state = 0;
  LPARAM param = 0;
};

// A std::string must not be built from a null pointer, so null becomes an empty text.
std::string TextOrEmpty(LPCSTR text) { return text ? text : ""; }

// Counts a fixed width for each byte of the text, without measuring a font.
int TextWidth(const std::string& text) {
  return static_cast<int>(text.size()) * kListViewCharWidth + kListViewPadding;
}

// The columns and rows of one list view. Once a row is in the list its state changes only through
// ChangeState and Notify, so that the single-selection rule and the parent's notification are not
// passed by; texts and params are written directly and notify nobody.
class ListView : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    const auto index = static_cast<int>(wParam);
    switch (message) {
      case LVM_INSERTCOLUMNA:
        return InsertColumn(index, reinterpret_cast<const LVCOLUMNA*>(lParam));
      case LVM_DELETECOLUMN:
        return DeleteColumn(index);
      case LVM_GETCOLUMNA:
        return GetColumn(index, reinterpret_cast<LVCOLUMNA*>(lParam));
      case LVM_GETCOLUMNWIDTH:
        return HasColumn(index) ? columns_[static_cast<size_t>(index)].width : 0;
      case LVM_SETCOLUMNWIDTH:
        // The width is sign-extended from 16 bits, so that the negative autosize values survive
        // the packing into lParam: 0xFFFF becomes -1.
        return SetColumnWidth(index, static_cast<SHORT>(LOWORD(lParam)));
      case LVM_INSERTITEMA:
        return InsertItem(window, reinterpret_cast<const LVITEMA*>(lParam));
      case LVM_SETITEMA:
        return SetItem(window, reinterpret_cast<const LVITEMA*>(lParam));
      case LVM_GETITEMA:
        return GetItem(reinterpret_cast<LVITEMA*>(lParam));
      case LVM_SETITEMTEXTA:
        return SetItemText(index, reinterpret_cast<const LVITEMA*>(lParam));
      case LVM_GETITEMTEXTA:
        return GetItemText(index, reinterpret_cast<LVITEMA*>(lParam));
      case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(rows_.size());
      case LVM_DELETEITEM:
        return DeleteItem(index);
      case LVM_DELETEALLITEMS:
        rows_.clear();
        return TRUE;
      case LVM_GETNEXTITEM:
        return NextItem(index, LOWORD(lParam));
      case LVM_SETITEMSTATE:
        return lParam ? SetState(window, index, *reinterpret_cast<const LVITEMA*>(lParam)) : FALSE;
      case LVM_GETITEMSTATE:
        // Here lParam is a mask: only the state bits asked for are answered.
        return HasRow(index) ? rows_[static_cast<size_t>(index)].state & static_cast<UINT>(lParam) : 0;
      case LVM_GETSELECTEDCOUNT:
        return std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.state & LVIS_SELECTED; });
      case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return SetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
      case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(extendedStyle_);
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

 private:
  bool HasColumn(int index) const { return index >= 0 && static_cast<size_t>(index) < columns_.size(); }
  bool HasRow(int index) const { return index >= 0 && static_cast<size_t>(index) < rows_.size(); }
  // The texts a row keeps: one per column, and the item's own without columns.
  size_t TextSlots() const { return std::max<size_t>(columns_.size(), 1); }
  // Guards every access to a text by a caller's sub-item number.
  bool HasText(const Row& row, int subItem) const {
    return subItem >= 0 && static_cast<size_t>(subItem) < row.texts.size();
  }

  LRESULT InsertColumn(int index, const LVCOLUMNA* column) {
    if (!column || index < 0) return -1;
    // An index past the end appends: 9 with two columns becomes 2. The answer is the place really
    // used, which is why failure is -1 and not 0.
    const size_t at = std::min<size_t>(static_cast<size_t>(index), columns_.size());
    Column made;
    // The mask says which fields the caller filled in; the others are not read.
    if (column->mask & LVCF_TEXT) made.title = TextOrEmpty(column->pszText);
    if (column->mask & LVCF_WIDTH) made.width = std::max(column->cx, 0);
    if (column->mask & LVCF_FMT) made.format = column->fmt;
    const bool first = columns_.empty();
    columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(at), made);
    // The first column takes over the item's own text.
    if (!first) {
      // Each row gets an empty text at the same place, so the texts after it stay under their own
      // columns.
      for (Row& row : rows_) row.texts.insert(row.texts.begin() + static_cast<std::ptrdiff_t>(at), std::string());
    }
    return static_cast<LRESULT>(at);
  }

  LRESULT DeleteColumn(int index) {
    if (!HasColumn(index)) return FALSE;
    columns_.erase(columns_.begin() + index);
    // When the last column goes, the rows keep their one remaining text. A row thus never runs out
    // of texts, and the next first column shows that text again.
    if (!columns_.empty()) {
      for (Row& row : rows_) row.texts.erase(row.texts.begin() + index);
    }
    return TRUE;
  }

  // Fills in only the fields named in the mask; for the title the caller supplies the buffer and
  // its size.
  LRESULT GetColumn(int index, LVCOLUMNA* column) const {
    if (!column || !HasColumn(index)) return FALSE;
    const Column& found = columns_[static_cast<size_t>(index)];
    if (column->mask & LVCF_TEXT) CopyText(found.title, column->pszText, column->cchTextMax);
    if (column->mask & LVCF_WIDTH) column->cx = found.width;
    if (column->mask & LVCF_FMT) column->fmt = found.format;
    return TRUE;
  }

  LRESULT SetColumnWidth(int index, int width) {
    if (!HasColumn(index)) return FALSE;
    Column& column = columns_[static_cast<size_t>(index)];
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
      // The title counts only for LVSCW_AUTOSIZE_USEHEADER. Without it, a list with no rows comes
      // down to the padding alone.
      int widest = width == LVSCW_AUTOSIZE_USEHEADER ? TextWidth(column.title) : kListViewPadding;
      for (const Row& row : rows_) widest = std::max(widest, TextWidth(row.texts[static_cast<size_t>(index)]));
      column.width = widest;
    } else {
      // Any other negative width becomes 0.
      column.width = std::max(width, 0);
    }
    return TRUE;
  }

  LRESULT InsertItem(HWND window, const LVITEMA* item) {
    // An item is inserted as a whole row, so a sub-item number other than 0 is refused.
    if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
    const size_t at = std::min<size_t>(static_cast<size_t>(item->iItem), rows_.size());
    Row row;
    row.texts.assign(TextSlots(), std::string());
    if (item->mask & LVIF_TEXT) row.texts[0] = TextOrEmpty(item->pszText);
    if (item->mask & LVIF_PARAM) row.param = item->lParam;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), row);
    // The row goes in with state 0 and gets its state afterwards, because ChangeState works on a
    // row already in the list. The parent therefore hears of the new row only if some state bit
    // was really set.
    if (item->mask & LVIF_STATE) ChangeState(window, at, item->state, item->stateMask);
    return static_cast<LRESULT>(at);
  }

  LRESULT SetItem(HWND window, const LVITEMA* item) {
    if (!item || !HasRow(item->iItem)) return FALSE;
    Row& row = rows_[static_cast<size_t>(item->iItem)];
    // Checked before anything is written, so a bad sub-item leaves param and state unchanged as
    // well.
    if ((item->mask & LVIF_TEXT) && !HasText(row, item->iSubItem)) return FALSE;
    if (item->mask & LVIF_TEXT) row.texts[static_cast<size_t>(item->iSubItem)] = TextOrEmpty(item->pszText);
    if (item->mask & LVIF_PARAM) row.param = item->lParam;
    // Comes last because it can call the parent, whose handler may add or delete rows and so
    // invalidate the reference `row`.
    if (item->mask & LVIF_STATE) ChangeState(window, static_cast<size_t>(item->iItem), item->state, item->stateMask);
    return TRUE;
  }

  LRESULT GetItem(LVITEMA* item) const {
    if (!item || !HasRow(item->iItem)) return FALSE;
    const Row& row = rows_[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
      // A bad sub-item matters only when the text is asked for; state and param belong to the
      // whole row.
      if (!HasText(row, item->iSubItem)) return FALSE;
      CopyText(row.texts[static_cast<size_t>(item->iSubItem)], item->pszText, item->cchTextMax);
    }
    if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
    if (item->mask & LVIF_PARAM) item->lParam = row.param;
    return TRUE;
  }

  // The row comes from wParam; the structure supplies only the sub-item and the text, and its
  // iItem and mask are not looked at.
  LRESULT SetItemText(int index, const LVITEMA* item) {
    if (!item || !HasRow(index)) return FALSE;
    Row& row = rows_[static_cast<size_t>(index)];
    if (!HasText(row, item->iSubItem)) return FALSE;
    row.texts[static_cast<size_t>(item->iSubItem)] = TextOrEmpty(item->pszText);
    return TRUE;
  }

  LRESULT GetItemText(int index, LVITEMA* item) const {
    if (!item) return 0;
    // A missing row or sub-item still goes through CopyText with the caller's buffer, unlike in
    // GetItem, which answers FALSE and writes nothing.
    if (!HasRow(index) || !HasText(rows_[static_cast<size_t>(index)], item->iSubItem)) {
      return CopyText("", item->pszText, item->cchTextMax);
    }
    return CopyText(rows_[static_cast<size_t>(index)].texts[static_cast<size_t>(item->iSubItem)], item->pszText,
                    item->cchTextMax);
  }

  // Rows after the deleted one move down by one index, and the parent is not told.
  LRESULT DeleteItem(int index) {
    if (!HasRow(index)) return FALSE;
    rows_.erase(rows_.begin() + index);
    return TRUE;
  }

  // The search begins after `start`, or at row 0 for a negative one, and does not wrap round. With
  // rows 1 and 4 selected, LVNI_SELECTED from 1 gives 4 and from 4 gives -1. If both flags are
  // given, one row must meet both; with neither, the next row is the answer.
  LRESULT NextItem(int start, UINT flags) const {
    for (size_t at = start < 0 ? 0 : static_cast<size_t>(start) + 1; at < rows_.size(); ++at) {
      const UINT state = rows_[at].state;
      const bool selected = !(flags & LVNI_SELECTED) || (state & LVIS_SELECTED);
      const bool focused = !(flags & LVNI_FOCUSED) || (state & LVIS_FOCUSED);
      if (selected && focused) return static_cast<LRESULT>(at);
    }
    return -1;
  }

  // -1 is every row.
  LRESULT SetState(HWND window, int index, const LVITEMA& item) {
    if (index == -1) {
      const bool single = (IdentityOf(window).style & LVS_SINGLESEL) != 0;
      for (size_t at = 0; at < rows_.size(); ++at) {
        // One selected row at most: "select all" selects the first.
        const UINT mask = single && at > 0 ? item.stateMask & ~static_cast<UINT>(LVIS_SELECTED) : item.stateMask;
        ChangeState(window, at, item.state, mask);
      }
      // The loop above left the selected bit out for every row but the first, so clearing the
      // selection needs its own pass. Without it, a selected row 3 would stay selected.
      if (single && (item.stateMask & LVIS_SELECTED) && !(item.state & LVIS_SELECTED)) {
        for (size_t at = 0; at < rows_.size(); ++at) ChangeState(window, at, 0, LVIS_SELECTED);
      }
      return TRUE;
    }
    if (!HasRow(index)) return FALSE;
    ChangeState(window, static_cast<size_t>(index), item.state, item.stateMask);
    return TRUE;
  }

  // Sets the bits of `mask` to those of `state`; a row selected in a
  // single-selection list clears the others. LVN_ITEMCHANGED tells the
  // parent of each row that changed.
  void ChangeState(HWND window, size_t at, UINT state, UINT mask) {
    // Bits outside the mask keep their old value: state 3 with mask 2 and new bits 0 gives 1.
    const UINT wanted = (rows_[at].state & ~mask) | (state & mask);
    // The other rows are cleared before this one is set, so the parent hears of the deselection
    // first and doesn't see two selected rows.
    if ((mask & LVIS_SELECTED) && (wanted & LVIS_SELECTED) && (IdentityOf(window).style & LVS_SINGLESEL)) {
      for (size_t other = 0; other < rows_.size(); ++other) {
        if (other != at && (rows_[other].state & LVIS_SELECTED)) Notify(window, other, rows_[other].state & ~LVIS_SELECTED);
      }
    }
    // Setting a state the row already has sends nothing.
    if (wanted != rows_[at].state) Notify(window, at, wanted);
  }

  void Notify(HWND window, size_t at, UINT newState) {
    if (at >= rows_.size()) return;  // the parent may have deleted rows meanwhile
    const UINT oldState = rows_[at].state;
    // Stored before the parent is told, so a handler that asks for the state gets the new one; it
    // is stored without a parent too.
    rows_[at].state = newState;
    const ControlIdentity identity = IdentityOf(window);
    if (!identity.parent) return;
    NMLISTVIEW change{};
    change.hdr = NMHDR{window, static_cast<UINT_PTR>(identity.id), LVN_ITEMCHANGED};
    change.iItem = static_cast<int>(at);
    change.uNewState = newState;
    change.uOldState = oldState;
    change.uChanged = LVIF_STATE;
    change.lParam = rows_[at].param;
    // The row's values were copied into `change` beforehand, and rows_ is not touched after this
    // call, since the handler may have altered it.
    SendMessageA(identity.parent, WM_NOTIFY, static_cast<WPARAM>(identity.id), reinterpret_cast<LPARAM>(&change));
  }

  // A mask of 0 means all bits, so the style is replaced outright; otherwise only the masked bits
  // change. Answers the style from before.
  LRESULT SetExtendedStyle(DWORD mask, DWORD style) {
    const DWORD before = extendedStyle_;
    if (!mask) mask = ~0ul;
    extendedStyle_ = (extendedStyle_ & ~mask) | (style & mask);
    return static_cast<LRESULT>(before);
  }

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  DWORD extendedStyle_ = 0;
};

}  // namespace

LRESULT CALLBACK ListViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProcedure<ListView>(window, message, wParam, lParam);
}

}  // namespace zefwin
