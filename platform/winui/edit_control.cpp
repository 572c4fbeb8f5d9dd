// The "EDIT" class: one line of text with a selection and a limit.
#include <algorithm>
#include <string>

#include "winui/builtin_classes.h"
#include "winui/builtin_control.h"
#include "winui/controls.h"

namespace zefwin {
namespace {

// Keeps the limit and the selection, while the text itself stays with the window and is fetched
// and stored through DefWindowProcA. Each change of text ends in EN_CHANGE to the parent, sent
// after the selection is updated, so a handler sees the new state.
class EditControl : public BuiltinControl {
 public:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SETTEXT:
        return OnSetText(window, message, wParam, lParam);
      case EM_LIMITTEXT:
        // A limit of 0 asks for the maximum, and larger requests are cut to it. Text already in
        // the control is not shortened.
        limit_ = wParam ? std::min<UINT>(static_cast<UINT>(wParam), kEditLimitMax) : kEditLimitMax;
        return 0;
      case WM_SETFOCUS:
        NotifyParent(window, EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        NotifyParent(window, EN_KILLFOCUS);
        return 0;
      case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(limit_);
      case EM_SETSEL:
        return OnSetSelection(window, static_cast<LONG>(wParam), static_cast<LONG>(lParam));
      case EM_GETSEL:
        return OnGetSelection(reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
      case EM_REPLACESEL:
        return OnReplaceSelection(window, reinterpret_cast<LPCSTR>(lParam));
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

 private:
  static std::string TextOf(HWND window) {
    // The extra byte is room for the terminator that GetWindowTextA writes; the resize to the
    // copied length then drops it.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  // The limit is not applied here; it only restrains EM_REPLACESEL. The old selection offsets mean
  // nothing in the new text, so both go back to 0.
  LRESULT OnSetText(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
    start_ = end_ = 0;
    NotifyParent(window, EN_CHANGE);
    return result;
  }

  // -1 as the start takes the selection away; -1 as the end is the text's end.
  LRESULT OnSetSelection(HWND window, LONG start, LONG end) {
    const auto length = static_cast<LONG>(TextOf(window).size());
    if (start == -1) {
      start_ = end_ = static_cast<DWORD>(length);
      return TRUE;
    }
    // With a text of 5 characters, (3, -1) selects 3 to 5, (1, 99) selects 1 to 5, and (4, 2) is
    // stored in order as 2 to 4.
    if (end == -1 || end > length) end = length;
    start = std::clamp<LONG>(start, 0, length);
    end = std::max<LONG>(end, 0);
    start_ = static_cast<DWORD>(std::min(start, end));
    end_ = static_cast<DWORD>(std::max(start, end));
    return TRUE;
  }

  LRESULT OnGetSelection(DWORD* start, DWORD* end) const {
    if (start) *start = start_;
    if (end) *end = end_;
    // The packed result has 16 bits for each offset, so larger ones are capped at 65535; the
    // pointers receive the full values.
    return MAKELRESULT(std::min<DWORD>(start_, 0xFFFF), std::min<DWORD>(end_, 0xFFFF));
  }

  // Replaces the selection with as much of `text` as the limit lets in.
  LRESULT OnReplaceSelection(HWND window, LPCSTR text) {
    std::string current = TextOf(window);
    // Both ends are forced into the current text, so that `end - start` cannot wrap and replace()
    // cannot throw for a position past the end.
    const size_t start = std::min<size_t>(start_, current.size());
    const size_t end = std::clamp<size_t>(end_, start, current.size());
    // With "hello", selection 1 to 3, limit 6 and "abcd" to insert: 3 characters are kept, there
    // is room for 3, "abc" goes in, the text becomes "habclo" and the caret lands at 4. When there
    // is no room the selection is still removed.
    const size_t kept = current.size() - (end - start);
    const size_t room = limit_ > kept ? limit_ - kept : 0;
    const std::string added = std::string(text ? text : "").substr(0, room);
    current.replace(start, end - start, added);
    // Goes straight to DefWindowProcA, since sending WM_SETTEXT to the window would run OnSetText,
    // reset the selection and notify the parent a second time.
    DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(current.c_str()));
    start_ = end_ = static_cast<DWORD>(start + added.size());
    NotifyParent(window, EN_CHANGE);
    return 0;
  }

  UINT limit_ = kEditLimitDefault;
  // Offsets into the text, with `start_` never above `end_`; equal values mean a caret without a
  // selection.
  DWORD start_ = 0;
  DWORD end_ = 0;
};

}  // namespace

LRESULT CALLBACK EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProcedure<EditControl>(window, message, wParam, lParam);
}

}  // namespace zefwin
