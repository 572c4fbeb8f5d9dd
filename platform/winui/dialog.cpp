// Dialogs made from templates, DefDlgProcA, EndDialog and IsDialogMessageA.
#include "winui/dialog.h"

#include <iterator>
#include <new>
#include <span>
#include <string>

#include "win32/resource.h"
#include "winui/controls.h"
#include "winui/dialog_layout.h"
#include "winui/dialog_state.h"
#include "winui/keyboard.h"
#include "winui/user_errors.h"
#include "winui/window_message.h"
#include "winui/window_pos.h"

namespace zefwin {
namespace {

// The predefined control classes by their template ordinals.
constexpr WORD kFirstClassOrdinal = 0x80;
constexpr const char* kClassesByOrdinal[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
constexpr const char* kDialogClass = "#32770";
constexpr DWORD kAbsoluteAlign = 0x0001;  // DS_ABSALIGN
constexpr DWORD kNoFailCreate = 0x0010;   // DS_NOFAILCREATE

// Multiplying before dividing keeps the fraction: 3 units give three quarters of the base width,
// where 3 / 4 first would give 0.
int PixelsX(int units) { return units * kDialogBaseX / 4; }
int PixelsY(int units) { return units * kDialogBaseY / 8; }

std::string ClassNameOf(const TemplateName& name, const char* none) {
  if (name.ordinal) {
    // The subtraction is unsigned, so an ordinal below 0x80 wraps to a huge index and fails the
    // same test as one above the table. 0x82 gives index 2, "STATIC"; an ordinal outside the table
    // gives an empty name, not `none`.
    const size_t index = static_cast<size_t>(*name.ordinal) - kFirstClassOrdinal;
    return index < std::size(kClassesByOrdinal) ? kClassesByOrdinal[index] : std::string();
  }
  return name.text.empty() ? none : name.text;
}

// The window title of a control: its text, or an ordinal as 0xFF and the
// value, which the "STATIC" class reads as an icon's name.
std::string TitleOf(const TemplateName& title) {
  if (!title.ordinal) return title.text;
  // The low byte comes first: ordinal 0x0123 becomes the bytes FF 23 01.
  return std::string{'\xFF', static_cast<char>(*title.ordinal & 0xFF), static_cast<char>(*title.ordinal >> 8)};
}

// The order of the cases decides. A child keeps its template position, relative to its parent;
// DS_CENTER then ignores both position and parent; what is left is an offset into the parent's
// client area, turned into screen coordinates unless DS_ABSALIGN says that it is one already.
POINT DialogOrigin(const DialogLayout& layout, HWND parent) {
  POINT origin{PixelsX(layout.x), PixelsY(layout.y)};
  if (layout.style & WS_CHILD) return origin;
  if (layout.style & DS_CENTER) {
    return POINT{(kScreenWidth - PixelsX(layout.cx)) / 2, (kScreenHeight - PixelsY(layout.cy)) / 2};
  }
  if (parent && !(layout.style & kAbsoluteAlign)) ClientToScreen(parent, &origin);
  return origin;
}

bool MakeControls(HWND dialog, HINSTANCE instance, const DialogLayout& layout) {
  for (const ControlLayout& control : layout.controls) {
    const std::string className = ClassNameOf(control.windowClass, "");
    const std::string title = TitleOf(control.title);
    // WS_CHILD is forced whatever the template says, because for a child window the menu argument
    // carries the control's id.
    const HWND made = CreateWindowExA(control.exStyle, className.c_str(), title.c_str(), control.style | WS_CHILD,
                                      PixelsX(control.x), PixelsY(control.y), PixelsX(control.cx),
                                      PixelsY(control.cy), dialog,
                                      reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(control.id)), instance, nullptr);
    // With DS_NOFAILCREATE a control that cannot be made is left out and the rest still follow;
    // otherwise the first failure ends the loop, and MakeDialog destroys the dialog with the
    // controls made so far.
    if (!made && !(layout.style & kNoFailCreate)) return false;
  }
  return true;
}

// The first control that takes the focus: visible, enabled, WS_TABSTOP.
HWND FirstTabStop(HWND dialog) {
  for (HWND at = GetWindow(dialog, GW_CHILD); at; at = GetWindow(at, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongA(at, GWL_STYLE);
    // Tests the control's own style bit and not IsWindowVisible, which would answer no for every
    // control while MakeDialog still keeps the dialog hidden.
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return at;
  }
  return nullptr;
}

// An id set by DM_SETDEFID wins over the template's BS_DEFPUSHBUTTON. 0 stands for "none", both in
// defaultId and in the answer.
int DefaultButtonOf(HWND dialog) {
  const DialogState* state = DialogOf(dialog);
  if (state && state->defaultId) return state->defaultId;
  for (HWND at = GetWindow(dialog, GW_CHILD); at; at = GetWindow(at, GW_HWNDNEXT)) {
    char className[16] = {};
    GetClassNameA(at, className, sizeof(className));
    // The mask drops flags such as BS_ICON, so that a default button that has them still matches.
    if (std::string(className) == "BUTTON" && (GetWindowLongA(at, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return GetDlgCtrlID(at);
    }
  }
  return 0;
}

// A dialog procedure that handled one of these answers with its own result,
// every other with DWL_MSGRESULT.
bool AnswersDirectly(UINT message) {
  return message == WM_INITDIALOG || (message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC);
}

void Command(HWND dialog, int id) {
  // When no control has this id, as with Escape in a dialog without a Cancel button, the command
  // is still sent, with a null lParam.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

// The state is made on first use, so a dialog window that did not come from MakeDialog gets one
// too. Null means that the handle is not a window.
DialogState* DialogOf(HWND dialog) {
  if (DialogState* state = StateOf<DialogState>(dialog)) return state;
  if (!IsWindow(dialog)) return nullptr;
  AttachState(dialog, std::make_unique<DialogState>());
  return StateOf<DialogState>(dialog);
}

// Reads the template, makes the window hidden, attaches the modal outcome and the procedure, makes
// the controls, sends WM_INITDIALOG and only then shows the window. The outcome has to be attached
// before WM_INITDIALOG, since the procedure may call EndDialog there.
HWND MakeDialog(HINSTANCE instance, const uint8_t* bytes, size_t size, HWND parent, DLGPROC procedure, LPARAM param,
                std::shared_ptr<ModalOutcome> modal) {
  try {
    DialogLayout layout;
    if (!ReadDialogLayout(bytes, size, layout)) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    const std::string className = ClassNameOf(layout.windowClass, kDialogClass);
    const POINT origin = DialogOrigin(layout, parent);
    const HWND dialog = CreateWindowExA(layout.exStyle, className.c_str(), layout.caption.c_str(),
                                        layout.style & ~WS_VISIBLE, origin.x, origin.y, PixelsX(layout.cx),
                                        PixelsY(layout.cy), parent, nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    DialogState* state = DialogOf(dialog);
    if (state) state->modal = std::move(modal);
    // Set only after CreateWindowExA has returned, so the procedure does not see the messages sent
    // during creation.
    SetWindowLongA(dialog, DWL_DLGPROC, reinterpret_cast<LONG>(procedure));
    if (!MakeControls(dialog, instance, layout)) {
      // The error is kept across DestroyWindow, which may set another, so that the caller learns
      // why the control failed.
      const DWORD error = GetLastError();
      DestroyWindow(dialog);
      SetLastError(error);
      return nullptr;
    }
    const HWND focus = FirstTabStop(dialog);
    // TRUE from WM_INITDIALOG asks for the default focus; FALSE leaves the focus where the
    // procedure put it. The procedure may also have destroyed the control, hence IsWindow.
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) && focus && IsWindow(focus)) {
      SetFocus(focus);
    }
    // The procedure may have destroyed the dialog during WM_INITDIALOG. `state` went with it then,
    // so this test must stay ahead of the next use of `state`.
    if (!IsWindow(dialog)) return nullptr;
    // A modal dialog already ended in WM_INITDIALOG stays hidden and never flashes up.
    if ((layout.style & WS_VISIBLE) && !(state && state->modal && state->modal->ended)) {
      ShowWindow(dialog, SW_SHOWNORMAL);
    }
    return dialog;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

}  // namespace zefwin

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure, LPARAM param) {
  const std::span<const uint8_t> bytes = zefwin::ResourceBytes(instance, RT_DIALOG, templateName);
  if (bytes.empty()) return nullptr;
  return zefwin::MakeDialog(instance, bytes.data(), bytes.size(), parent, procedure, param, nullptr);
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                       DLGPROC procedure, LPARAM param) {
  // A template in memory comes without its length, so the reader gets a fixed upper limit in place
  // of the real size.
  return zefwin::MakeDialog(instance, reinterpret_cast<const uint8_t*>(dialogTemplate),
                            zefwin::kIndirectTemplateLimit, parent, procedure, param, nullptr);
}

// Does not destroy the window: it records the result in the shared ModalOutcome and hides the
// dialog. A second call replaces the first result. A modeless dialog has no outcome and is only
// hidden.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  zefwin::DialogState* state = zefwin::DialogOf(dialog);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (state->modal) {
    state->modal->ended = true;
    state->modal->result = result;
  }
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongA(dialog, DWL_DLGPROC));
  // The dialog procedure sees each message first; the defaults below apply only when it answers
  // FALSE.
  const INT_PTR handled = procedure ? procedure(dialog, message, wParam, lParam) : FALSE;
  LRESULT result = 0;
  if (handled) {
    result = zefwin::AnswersDirectly(message) ? handled : GetWindowLongA(dialog, DWL_MSGRESULT);
  } else {
    switch (message) {
      case WM_CLOSE:
        // Closing is turned into the Cancel command, so the dialog procedure decides what happens;
        // the window is not destroyed here.
        zefwin::Command(dialog, IDCANCEL);
        break;
      case DM_GETDEFID: {
        const int id = zefwin::DefaultButtonOf(dialog);
        result = id ? MAKELRESULT(id, DC_HASDEFID) : 0;
        break;
      }
      case DM_SETDEFID:
        if (zefwin::DialogState* state = zefwin::DialogOf(dialog)) state->defaultId = static_cast<int>(wParam);
        result = TRUE;
        break;
      case WM_INITDIALOG:
        // The result stays 0, which makes MakeDialog leave the focus alone.
        break;
      default:
        result = DefWindowProcA(dialog, message, wParam, lParam);
        break;
    }
  }
  // WM_NCDESTROY is the last message of a window, and the procedure above may still need the
  // state, so it is released only now, whether or not the message was handled.
  if (message == WM_NCDESTROY) zefwin::DetachState(dialog);
  return result;
}

BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
  // FALSE tells the caller's message loop to translate and dispatch the message itself.
  if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    int id = IDCANCEL;
    if (msg->wParam == VK_RETURN) {
      const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
      // With default button 5 the answer holds 5 in its low word and DC_HASDEFID in its high word,
      // so Enter sends command 5; an answer of 0 falls back to IDOK.
      id = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK;
    }
    zefwin::Command(dialog, id);
    return TRUE;
  }
  // Other messages are dispatched here, so a caller that gets TRUE must not dispatch them again.
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect || !IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{zefwin::PixelsX(rect->left), zefwin::PixelsY(rect->top), zefwin::PixelsX(rect->right),
               zefwin::PixelsY(rect->bottom)};
  return TRUE;
}
