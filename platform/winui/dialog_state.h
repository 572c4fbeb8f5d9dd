// What the dialog manager keeps for one dialog window, and the making of a
// dialog from its template (dialog.h).
#pragma once

#include <memory>

#include "winui/dialog.h"
#include "winui/window_table.h"

namespace zefwin {

// How a modal dialog ended; shared by its loop and the dialog, so that the
// loop still knows after the window is gone.
struct ModalOutcome {
  bool ended = false;
  INT_PTR result = 0;
};

class DialogState : public WindowState {
 public:
  std::shared_ptr<ModalOutcome> modal;  // null for a modeless dialog
  int defaultId = 0;                    // 0: the first BS_DEFPUSHBUTTON's
};

// The dialog's state, made on first use (a window of a class of its own
// that ends in DefDlgProcA has none until then). Null for a window that is
// gone. For the dialog's thread.
DialogState* DialogOf(HWND dialog);

// An indirect template is read up to this many bytes, as its size is not
// given; no template the resource compiler writes is larger.
constexpr size_t kIndirectTemplateLimit = 0x10000;

// Makes the dialog and its controls and sends WM_INITDIALOG; `modal` is
// given to the dialog before that. Null with the last error set.
HWND MakeDialog(HINSTANCE instance, const uint8_t* bytes, size_t size, HWND parent, DLGPROC procedure, LPARAM param,
                std::shared_ptr<ModalOutcome> modal);

// The dialog user installed now (dialog.h), or null.
DialogUser CurrentDialogUser();

}  // namespace zefwin
