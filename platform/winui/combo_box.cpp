// The "COMBOBOX" class (combo_box.h).
#include "winui/combo_box.h"

#include "winui/builtin_classes.h"
#include "winui/builtin_control.h"
#include "winui/controls.h"
#include "winui/list_items.h"
#include "winui/text_copy.h"
#include "winui/window.h"
#include "winui/window_pos.h"

namespace zefwin {
namespace {

// Whether edit_ is set divides the behaviour: with an edit child, text, focus and edit messages go
// to the child; without one, as in a drop-down list, the text is that of the selected item. The
// selection lives in current_, which must follow each insertion and deletion in items_.
class ComboBox : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    const auto index = static_cast<int>(wParam);
    switch (message) {
      case WM_CREATE:
        return OnCreate(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
      case WM_SETTEXT:
        return OnSetText(window, reinterpret_cast<LPCSTR>(lParam));
      case WM_GETTEXT:
        if (edit_) return SendMessageA(edit_, message, wParam, lParam);
        return CopyText(SelectedText(), reinterpret_cast<char*>(lParam), index);
      case WM_GETTEXTLENGTH:
        return edit_ ? SendMessageA(edit_, message, wParam, lParam) : static_cast<LRESULT>(SelectedText().size());
      case WM_WINDOWPOSCHANGING:
        // Except for the simple kind, any resize is cut to the closed height while the width is
        // left as asked. A mere move (SWP_NOSIZE) has no size to correct.
        if (auto* position = reinterpret_cast<WINDOWPOS*>(lParam); !simple_ && !(position->flags & SWP_NOSIZE)) {
          position->cy = kComboClosedHeight;
        }
        return 0;
      case WM_SETFONT:
        if (edit_) SendMessageA(edit_, message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
      case WM_COMMAND:
        return OnEditCommand(window, HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      case WM_SETFOCUS:
        if (edit_) SetFocus(edit_);
        // With an edit child the parent hears of the focus through the child's EN_SETFOCUS, which
        // OnEditCommand translates; notifying here as well would report it twice.
        if (!edit_) NotifyParent(window, CBN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        if (!edit_) NotifyParent(window, CBN_KILLFOCUS);
        return 0;
      case CB_ADDSTRING:
        return Added(items_.Add(lParam));
      case CB_INSERTSTRING:
        return Added(items_.Insert(index, lParam));
      case CB_DELETESTRING:
        return Delete(index);
      case CB_RESETCONTENT:
        items_.Clear();
        current_ = kNoItem;
        return CB_OKAY;
      case CB_GETCOUNT:
        return items_.Count();
      case CB_GETLBTEXT:
        return items_.CopyText(index, reinterpret_cast<char*>(lParam));
      case CB_GETLBTEXTLEN:
        return items_.TextLength(index);
      case CB_SETCURSEL:
        return Select(index);
      case CB_GETCURSEL:
        return current_;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        return items_.Find(index, lParam, message == CB_FINDSTRINGEXACT);
      case CB_SELECTSTRING: {
        const int found = items_.Find(index, lParam, false);
        return found == kNoItem ? CB_ERR : Select(found);
      }
      case CB_SETITEMDATA:
        return items_.SetData(index, lParam);
      case CB_GETITEMDATA:
        return items_.Data(index);
      case CB_SHOWDROPDOWN:
        ShowDropDown(window, wParam != 0);
        return TRUE;
      case CB_GETDROPPEDSTATE:
        return dropped_;
      case CB_LIMITTEXT:
        if (!edit_) return CB_ERR;
        SendMessageA(edit_, EM_LIMITTEXT, wParam, 0);
        return TRUE;
      case CB_SETEDITSEL:
        if (!edit_) return CB_ERR;
        // The halves are widened as signed numbers so that 0xFFFF arrives as -1: lParam 0xFFFF0000
        // gives start 0 and end -1, which EM_SETSEL takes as the whole text.
        SendMessageA(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                     static_cast<SHORT>(HIWORD(lParam)));
        return TRUE;
      case CB_GETEDITSEL:
        return edit_ ? SendMessageA(edit_, EM_GETSEL, wParam, lParam) : CB_ERR;
      case CB_SETEXTENDEDUI:
        extendedUi_ = wParam != 0;
        return CB_OKAY;
      case CB_GETEXTENDEDUI:
        return extendedUi_;
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

  // The user's pick of an item (ChooseComboItem).
  BOOL Choose(HWND window, int index) {
    if (!items_.Valid(index)) return FALSE;
    // A closed list is opened first, so the parent sees CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK
    // and CBN_CLOSEUP in that order. If the list is already down, CBN_DROPDOWN is not repeated.
    if (!simple_) ShowDropDown(window, true);
    // Selected before the notifications, so a handler that asks CB_GETCURSEL gets the new item.
    Select(index);
    NotifyParent(window, CBN_SELCHANGE);
    NotifyParent(window, CBN_SELENDOK);
    if (!simple_) ShowDropDown(window, false);
    return TRUE;
  }

 private:
  LRESULT OnCreate(HWND window, const CREATESTRUCTA& create) {
    const auto style = static_cast<DWORD>(create.style);
    const bool ownerDrawn = style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
    // An owner-drawn list holds strings only if CBS_HASSTRINGS asks for them; any other list holds
    // them regardless of that flag.
    items_.Configure(style & CBS_SORT, !ownerDrawn || (style & CBS_HASSTRINGS));
    simple_ = (style & CBS_TYPEMASK) == CBS_SIMPLE;
    // Sets the size again so that WM_WINDOWPOSCHANGING can cut the height asked for at creation to
    // the closed one.
    if (!simple_) SetWindowPos(window, nullptr, 0, 0, create.cx, create.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if ((style & CBS_TYPEMASK) == CBS_DROPDOWNLIST) return 0;
    const int height = simple_ ? create.cy : kComboClosedHeight;
    // edit_ is still null until this call returns, so OnEditCommand ignores whatever the child
    // sends while it is being created.
    edit_ = CreateWindowExA(0, "EDIT", create.lpszName, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, create.cx,
                            height, window, reinterpret_cast<HMENU>(kComboEditId), create.hInstance, nullptr);
    // Answering -1 to WM_CREATE makes the creation of the combo box fail.
    return edit_ ? 0 : -1;
  }

  std::string SelectedText() const {
    return items_.Valid(current_) && items_.HasStrings() ? items_.At(current_).text : std::string();
  }

  void SetEditText(LPCSTR text) {
    if (!edit_) return;
    // The edit may send EN_CHANGE from within SetWindowTextA. The flag keeps OnEditCommand from
    // passing that on as CBN_EDITCHANGE, which is meant for changes not made through this method.
    settingText_ = true;
    SetWindowTextA(edit_, text);
    settingText_ = false;
  }

  // A drop-down list takes only one of its items' texts, which it selects.
  LRESULT OnSetText(HWND window, LPCSTR text) {
    if (!edit_) {
      const int found = items_.Find(-1, reinterpret_cast<LPARAM>(text), true);
      if (found == kNoItem) return CB_ERR;
      current_ = found;
    }
    SetEditText(text);
    return DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }

  LRESULT OnEditCommand(HWND window, WORD code, HWND from) const {
    // WM_COMMAND from any window other than the edit child is swallowed, not passed to the parent.
    if (!edit_ || from != edit_) return 0;
    if (code == EN_CHANGE && !settingText_) NotifyParent(window, CBN_EDITCHANGE);
    if (code == EN_SETFOCUS) NotifyParent(window, CBN_SETFOCUS);
    if (code == EN_KILLFOCUS) NotifyParent(window, CBN_KILLFOCUS);
    return 0;
  }

  LRESULT Added(int index) {
    if (index == kNoItem) return CB_ERR;
    // An item put in at or before the selection pushes the selected one down: with 2 selected,
    // inserting at 2 makes it 3, and inserting at 3 leaves it at 2.
    if (current_ >= index) ++current_;
    return index;
  }

  LRESULT Delete(int index) {
    const int left = items_.Erase(index);
    if (left == kNoItem) return CB_ERR;
    // With 3 selected, deleting 1 moves the selection to 2, still the same item; deleting 3 itself
    // leaves none.
    if (current_ > index) --current_;
    else if (current_ == index) current_ = kNoItem;
    return left;
  }

  // A bad index or -1 takes the selection away (and empties the edit) and
  // answers CB_ERR.
  LRESULT Select(int index) {
    if (!items_.Valid(index)) {
      current_ = kNoItem;
      SetEditText("");
      return CB_ERR;
    }
    current_ = index;
    // No CBN_SELCHANGE is sent here, so CB_SETCURSEL and CB_SELECTSTRING stay silent; Choose sends
    // it for a user's pick.
    SetEditText(SelectedText().c_str());
    return index;
  }

  void ShowDropDown(HWND window, bool show) {
    // The simple kind never drops down, and asking for the state already in force sends nothing,
    // so openings and closings reach the parent in pairs.
    if (simple_ || show == dropped_) return;
    if (show) NotifyParent(window, CBN_DROPDOWN);
    // Set after CBN_DROPDOWN but before CBN_CLOSEUP, so CB_GETDROPPEDSTATE answers FALSE inside
    // both handlers.
    dropped_ = show;
    if (!show) NotifyParent(window, CBN_CLOSEUP);
  }

  ListItems items_;
  HWND edit_ = nullptr;  // a child: destroyed with the combo box
  int current_ = kNoItem;
  bool simple_ = false;
  bool dropped_ = false;
  bool extendedUi_ = false;
  bool settingText_ = false;
};

}  // namespace

LRESULT CALLBACK ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProcedure<ComboBox>(window, message, wParam, lParam);
}

BOOL ChooseComboItem(HWND combo, int index) {
  // FALSE means that the window is not a combo box, is disabled, or has no item at that index; in
  // these cases nothing changes and no notification is sent.
  return UserAction<ComboBox>(combo, [&](ComboBox& control) {
    return control.Choose(combo, index);
  });
}

}  // namespace zefwin
