// Modeless dialogs: created by a request that returns at once, they live on
// the message loop of the thread that made them and report their end
// through the host's record. Their dialog procedure runs on that thread.
#include <atomic>
#include <memory>

#include "kit/lk1.h"
#include "ui/sdkdlghook.h"
#include "ui/sdkdlgparams.h"
#include "winui/winui.h"

namespace {

// One modeless dialog at a time: started once its set-up is done, ended
// once its end ran. Atomic: set on the dialog's thread, read by any.
std::atomic<bool> modelessStarted{false};
std::atomic<bool> modelessEnded{false};

SDKModelessDlgParamsC* ParamsOf(HWND dialog) {
  return reinterpret_cast<SDKModelessDlgParamsC*>(GetWindowLongA(dialog, GWL_USERDATA));
}

void OnInit(HWND dialog, SDKModelessDlgParamsC& params) {
  SetWindowLongA(dialog, GWL_USERDATA, reinterpret_cast<LONG>(&params));
  params.window = dialog;
  SDKDriverBaseC& driver = *params.driver;
  const SDKResourceGuardC resources(&driver);
  LkTranslateDialog(dialog);
  driver.SetDialogWindow(dialog);
  SDKShowTagCaption(driver, dialog);
  SDKSaveWindowTags(driver);
  params.windowSnapshots = 1;
  SDKCallDialogHandler(params.name.c_str(), "start", &driver, dialog, true);
  modelessStarted = true;
  RECT rect{};
  GetWindowRect(dialog, &rect);
  params.initialWidth = rect.right - rect.left;
  params.initialHeight = rect.bottom - rect.top;
  ShowWindow(dialog, SW_SHOW);
  modelessEnded = false;
}

long Call(SDKModelessCallback callback, SDKModelessDialogRecord* record) {
  return record && callback ? callback(record) : 0;
}

// OK keeps the values; the dialog stays open.
void OnOk(SDKModelessDlgParamsC& params) {
  SDKDriverBaseC& driver = *params.driver;
  if (params.windowSnapshots) SDKEndWindowTags(driver, false);
  params.windowSnapshots = 0;
  if (params.allValuesSnapshots) driver.FlushValue(0);
  params.allValuesSnapshots = 0;
  SDKModelessDialogRecord* record = params.record;
  if (Call(record ? record->apply : nullptr, record) < 0) {
    modelessEnded = true;
    driver.EndDialogValues(params, true);
  }
}

// Cancel puts the values back; the cancel callback decides whether the
// dialog closes.
void OnCancel(HWND dialog, SDKModelessDlgParamsC& params) {
  SDKDriverBaseC& driver = *params.driver;
  SDKModelessDialogRecord* record = params.record;
  const long answer = Call(record ? record->cancel : nullptr, record);
  driver.EndDialogValues(params, true);
  modelessEnded = true;
  if (answer == 0)
    DestroyWindow(dialog);
  else if (answer != SDK_ERR_CANCELLED)
    SDKShowDialogError(driver, static_cast<DWORD>(answer));
}

// The window is gone: the record and the driver forget it, and the
// nesting it added ends.
void OnDestroy(HWND dialog, SDKModelessDlgParamsC& params) {
  if (modelessStarted && !modelessEnded) {
    params.driver->EndDialogValues(params, false);
    modelessEnded = true;
  }
  params.driver->ForgetModelessWindow(params, dialog);
}

INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OnInit(dialog, *reinterpret_cast<SDKModelessDlgParamsC*>(lParam));
    return TRUE;
  }
  SDKModelessDlgParamsC* params = ParamsOf(dialog);
  if (!params || !params->driver) return FALSE;
  switch (message) {
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{0, params->initialHeight};
      return TRUE;
    case WM_CLOSE:
    case WM_QUIT:
      // The values are kept; the host decides when the window goes.
      if (modelessStarted && !modelessEnded) {
        params->driver->EndDialogValues(*params, false);
        modelessEnded = true;
      }
      return TRUE;
    case WM_DESTROY:
      OnDestroy(dialog, *params);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        OnOk(*params);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        OnCancel(dialog, *params);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK SDKModelessDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return Handle(dialog, message, wParam, lParam);
  } catch (...) {
    // Nothing above a dialog procedure can take an error: it is shown.
    SDKErrorMessageBox(SDKGetCurrentDriver(), SDKCaughtCode());
    return FALSE;
  }
}

long SDKDriverBaseC::RunModelessDialog(HWND owner, const char* dialog, SDKModelessDialogRecord* record,
                                       uint32_t flags) {
  SDKSetCurrentDriver(this);
  // A modeless sheet needs the sheet runner, which the module lacks.
  if (flags & SDK_DLG_SHEET) return SDK_ERR_NOT_SUPPORTED;
  if (!modelessParams_) modelessParams_.reset(std::make_unique<SDKModelessDlgParamsC>(this).release());
  SDKModelessDlgParamsC& params = *modelessParams_;
  params.driver = this;
  params.record = record;
  params.name = dialog ? dialog : "";
  params.procedure = SDKModelessDialogProc;
  StoreDialogFlags(record ? record->flags : 0);
  SaveValue(0);
  params.allValuesSnapshots = 1;
  params.addedNesting = dialogNesting_ == 0;
  if (params.addedNesting) ++dialogNesting_;
  modelessGuard_ = std::make_unique<SDKResourceGuardC>(this);
  const LPARAM param = reinterpret_cast<LPARAM>(&params);
  HWND window = CreateDialogParamA(GetInstance(), SDKModelTemplateName(*this, params.name).c_str(), owner,
                                   SDKModelessDialogProc, param);
  if (!window) window = CreateDialogParamA(GetInstance(), params.name.c_str(), owner, SDKModelessDialogProc, param);
  if (record) record->window = window;
  if (!window) {
    // No dialog came up: nothing of its state stays open.
    if (params.allValuesSnapshots) FlushValue(0);
    params.allValuesSnapshots = 0;
    modelessGuard_.reset();
    if (params.addedNesting) --dialogNesting_;
    params.addedNesting = false;
  }
  return 0;
}

void SDKDriverBaseC::EndDialogValues(SDKModelessDlgParamsC& params, bool restore) {
  if (params.windowSnapshots) SDKEndWindowTags(*this, true);
  params.windowSnapshots = 0;
  if (params.allValuesSnapshots) {
    if (restore)
      RestoreValue(0);
    else
      FlushValue(0);
  }
  params.allValuesSnapshots = 0;
  modelessGuard_.reset();
  CallExitCancelHook(params.name.c_str());
}

void SDKDriverBaseC::ForgetModelessWindow(SDKModelessDlgParamsC& params, HWND window) {
  SetWindowLongA(window, GWL_USERDATA, 0);
  if (params.window == window) params.window = nullptr;
  if (params.record && params.record->window == window) params.record->window = nullptr;
  if (dialogWindow_ == window) dialogWindow_ = nullptr;
  if (params.addedNesting) --dialogNesting_;
  params.addedNesting = false;
}

void SDKDriverBaseC::ModelessParamsDeleter::operator()(SDKModelessDlgParamsC* params) const {
  // A dialog that outlives its driver must not reach it any more.
  if (params->window && IsWindow(params->window)) {
    SetWindowLongA(params->window, GWL_USERDATA, 0);
    if (params->record && params->record->window == params->window) params->record->window = nullptr;
    DestroyWindow(params->window);
  }
  delete params;
}
