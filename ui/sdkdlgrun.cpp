// The dialog runners that the host's dialog messages start, and the kit's
// description of what each kind of dialog request shows. The module has no
// dialogs yet: each runner answers that the dialog is not available
// (-4501), and a modal dialog answers as cancelled.
#include <iterator>
#include <string>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"

namespace {

constexpr const char* kConfigureDialog = "CONFIGUREDIALOG";
constexpr uint32_t kConfigureDialogFlags = 0x24;
// Of the device-list text, this much is applied after the dialog.
constexpr size_t kAppliedTextLength = 511;
// The kit's one dialog per kind of GetDialogPages.
constexpr const char* kKindDialogs[] = {"SETDIALOG", "MOREDIALOG", "EXTENDEDDIALOG"};

}  // namespace

long SDKDriverBaseC::RunSettingsDialog(long, void*) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKDriverBaseC::RunMoreDialog(long) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

void SDKDriverBaseC::RunAboutDialog(long) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

void SDKDriverBaseC::RunAreaDialog(long, void*) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKDriverBaseC::RunExtendedDialog(long, void*) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKDriverBaseC::RunWiaDialog(long, void*) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKDriverBaseC::RunConfigureDialog(HWND owner) {
  ConfigListTagBaseC* deviceList = GetDeviceListTag();
  if (deviceList) deviceList->ResetDeviceList();
  const long result = RunDialog(owner, kConfigureDialog, kConfigureDialogFlags);
  // The text the dialog left is applied: its model and connection reach
  // the settings file.
  if (deviceList) deviceList->SetAsciiValue(std::string(deviceList->GetAsciiValue()).substr(0, kAppliedTextLength).c_str());
  return result;
}

void SDKDriverBaseC::GetDialogPages(long kind, char* pages, uint8_t* isSheet, uint32_t*) {
  if (kind < 0 || kind >= static_cast<long>(std::size(kKindDialogs))) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  CopyStringBounded(pages, kKindDialogs[kind], SDK_DIALOG_PAGES_SIZE);
  *isSheet = 0;
}

long SDKDriverBaseC::RunDialog(HWND, const char*, uint32_t) { return SDK_ERR_CANCELLED; }
