// The dialog procedure of every modal dialog: it sets the dialog up, calls
// its start, exit and OnCancel hooks and ends it with 0 (OK) or -4526
// (Cancel). Runs on the thread whose modal loop serves the dialog.
#include <cstring>

#include "framework/sdktext.h"
#include "kit/lk1.h"
#include "ui/sdkdlghook.h"
#include "ui/sdkdlgparams.h"
#include "winui/winui.h"

namespace {

SDKDlgParamsC* ParamsOf(HWND dialog) { return reinterpret_cast<SDKDlgParamsC*>(GetWindowLongA(dialog, GWL_USERDATA)); }

// A caption ending in ",0" or ",1" says whether the dialog pushes the
// window tags; the suffix is not shown. Without one it pushes them.
bool TakeCaptionSuffix(HWND dialog) {
  char caption[101] = "";
  GetWindowTextA(dialog, caption, sizeof caption);
  const size_t length = std::strlen(caption);
  bool pushes = true;
  if (length > 2 && caption[length - 2] == ',' && (caption[length - 1] == '0' || caption[length - 1] == '1')) {
    pushes = caption[length - 1] == '1';
    caption[length - 2] = '\0';
  }
  SetWindowTextA(dialog, SDKTranslateText(caption));
  return pushes;
}

void OnInit(HWND dialog, SDKDlgParamsC& params) {
  SDKDriverBaseC& driver = *params.driver;
  const SDKResourceGuardC resources(&driver);
  LkTranslateDialog(dialog);
  driver.SetDialogWindow(dialog);
  params.windowSnapshot = TakeCaptionSuffix(dialog) ? 1 : 0;
  SDKShowTagCaption(driver, dialog);
  SetWindowLongA(dialog, GWL_USERDATA, reinterpret_cast<LONG>(&params));
  if (params.windowSnapshot && driver.GetWindowTag()) {
    SDKSaveWindowTags(driver);
    driver.GetWindowTag()->SetLong(0, 0);
  } else {
    params.windowSnapshot = 0;
  }
  SDKCallDialogHandler(params.name.c_str(), "start", &driver, dialog, true);
  RECT rect{};
  GetWindowRect(dialog, &rect);
  params.width = rect.right - rect.left;
  params.height = rect.bottom - rect.top;
}

void PopWindowTags(SDKDlgParamsC& params) {
  if (!params.windowSnapshot) return;
  SDKEndWindowTags(*params.driver, true);
  params.windowSnapshot = 0;
}

void OnOk(HWND dialog, SDKDlgParamsC& params) {
  if (SDKCallDialogHandler(params.name.c_str(), "exit", params.driver, dialog, true) == SDK_ERR_CANCELLED) return;
  EndDialog(dialog, 0);
  PopWindowTags(params);
}

void OnCancel(HWND dialog, SDKDlgParamsC& params) {
  if (SDKCallDialogHandler(params.name.c_str(), "OnCancel", params.driver, dialog, true) != 0) return;
  PopWindowTags(params);
  EndDialog(dialog, SDK_ERR_CANCELLED);
}

INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OnInit(dialog, *reinterpret_cast<SDKDlgParamsC*>(lParam));
    return TRUE;
  }
  SDKDlgParamsC* params = ParamsOf(dialog);
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      if (params && params->driver) (LOWORD(wParam) == IDOK ? OnOk : OnCancel)(dialog, *params);
      return TRUE;
    case WM_GETMINMAXINFO:
      if (!params) return FALSE;
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{0, params->height};
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK SDKDialogFunc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return Handle(dialog, message, wParam, lParam);
  } catch (...) {
    // Nothing above a dialog procedure can take an error: it is shown.
    SDKErrorMessageBox(SDKGetCurrentDriver(), SDKCaughtCode());
    return FALSE;
  }
}
