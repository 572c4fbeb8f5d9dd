// Modal dialogs: DialogBoxParamA, DialogBoxIndirectParamA, the loop that
// runs the thread's queue until EndDialog, and the dialog user that plays
// the person at the screen (dialog.h).
#include <mutex>
#include <span>
#include <utility>

#include "win32/resource.h"
#include "winui/controls.h"
#include "winui/dialog.h"
#include "winui/dialog_state.h"
#include "winui/window_message.h"

namespace zefwin {
namespace {

// A dialog user may be installed from any thread while dialogs run on
// others: it is kept under a lock and copied out before it is called.
struct DialogUserSlot {
  std::mutex lock;
  DialogUser user;
};

DialogUserSlot& Slot() {
  static DialogUserSlot* slot = new DialogUserSlot;  // never destroyed: dialogs may run at exit
  return *slot;
}

bool Running(HWND dialog, const ModalOutcome& outcome) { return !outcome.ended && IsWindow(dialog); }

// Handles what waits in the queue, without waiting for more. WM_QUIT ends
// the dialog and stays in the queue for the thread's own loop.
void RunQueue(HWND dialog, ModalOutcome& outcome) {
  MSG message;
  while (Running(dialog, outcome) && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      EndDialog(dialog, IDCANCEL);
      return;
    }
    if (!IsDialogMessageA(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

INT_PTR RunModal(HINSTANCE instance, const uint8_t* bytes, size_t size, HWND parent, DLGPROC procedure,
                 LPARAM param) {
  auto outcome = std::make_shared<ModalOutcome>();
  const HWND dialog = MakeDialog(instance, bytes, size, parent, procedure, param, outcome);
  if (!dialog) return -1;
  const bool ownerDisabled = parent && parent != GetDesktopWindow() && !EnableWindow(parent, FALSE);
  if (Running(dialog, *outcome)) ShowWindow(dialog, SW_SHOWNORMAL);
  RunQueue(dialog, *outcome);
  if (Running(dialog, *outcome)) {
    if (const DialogUser user = CurrentDialogUser()) user(dialog);
    RunQueue(dialog, *outcome);
  }
  // Nobody left to answer: Escape, and if the dialog will not go, its end.
  if (Running(dialog, *outcome)) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    RunQueue(dialog, *outcome);
  }
  if (Running(dialog, *outcome)) EndDialog(dialog, IDCANCEL);
  if (ownerDisabled) EnableWindow(parent, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return outcome->result;
}

}  // namespace

DialogUser CurrentDialogUser() {
  std::lock_guard<std::mutex> guard(Slot().lock);
  return Slot().user;
}

void SetDialogUser(DialogUser user) {
  std::lock_guard<std::mutex> guard(Slot().lock);
  Slot().user = std::move(user);
}

}  // namespace zefwin

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure, LPARAM param) {
  const std::span<const uint8_t> bytes = zefwin::ResourceBytes(instance, RT_DIALOG, templateName);
  if (bytes.empty()) return -1;
  return zefwin::RunModal(instance, bytes.data(), bytes.size(), parent, procedure, param);
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                       DLGPROC procedure, LPARAM param) {
  return zefwin::RunModal(instance, reinterpret_cast<const uint8_t*>(dialogTemplate), zefwin::kIndirectTemplateLimit,
                          parent, procedure, param);
}
