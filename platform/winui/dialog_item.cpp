// The dialog item helpers: a dialog's controls by id.
#include <cstdlib>
#include <string>

#include "winui/controls.h"
#include "winui/dialog.h"
#include "winui/window_message.h"
#include "winui/window_table.h"

namespace zefwin {
namespace {

// Room for any 32-bit number with its sign.
constexpr int kNumberText = 16;

}  // namespace
}  // namespace zefwin

// Looks at direct children only, in the order of the parent's list, so with duplicate ids the
// first one wins. The user lock is held for the search and released on return, so the helpers
// below send their messages without holding it.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  const zefwin::Window* found = zefwin::FindWindowOrFail(dialog);
  if (!found) return nullptr;
  for (HWND child : found->children) {
    const zefwin::Window* control = zefwin::FindWindowObject(child);
    if (control && control->id == id) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND window) { return static_cast<int>(GetWindowLongA(window, GWL_ID)); }

// A result of 0 is ambiguous: the item may be missing, or the control may have answered 0.
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  const HWND item = GetDlgItem(dialog, id);
  return item && SetWindowTextA(item, text);
}

// For a missing item the buffer is still made an empty string, so a caller that ignores the result
// does not read stale text.
UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  const HWND item = GetDlgItem(dialog, id);
  if (!item) {
    if (text && size > 0) text[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(item, text, size));
}

// `isSigned` decides how the same 32 bits are written: 0xFFFFFFFF becomes "-1" when signed and
// "4294967295" when not.
BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextA(dialog, id, text.c_str());
}

// A result of 0 is also a valid number, so `translated` is what tells failure from zero; it starts
// as FALSE and turns TRUE only at the end. Empty text fails at the length check.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char text[zefwin::kNumberText] = {};
  if (translated) *translated = FALSE;
  if (!GetDlgItemTextA(dialog, id, text, sizeof(text))) return 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // Parsing in 64 bits lets both 32-bit ranges be checked before the cast. "-5" is accepted when
  // signed and returned as 0xFFFFFFFB, but refused when unsigned; "12a" fails because `end` stops
  // at the "a".
  const bool inRange = isSigned ? value >= INT32_MIN && value <= INT32_MAX : value >= 0 && value <= UINT32_MAX;
  if (end == text || *end != '\0' || !inRange) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

// Walks the dialog's children and leaves ids outside the range untouched. If `check` is itself
// outside first to last, the whole group ends up cleared.
BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (HWND at = GetWindow(dialog, GW_CHILD); at; at = GetWindow(at, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(at);
    if (id >= first && id <= last) SendMessageA(at, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}
