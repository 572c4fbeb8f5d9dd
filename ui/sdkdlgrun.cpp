// The dialog runners that the host's dialog messages start. The module has
// no dialogs yet: each answers that the dialog is not available (-4501),
// and a modal dialog answers as cancelled.
#include <string>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"

namespace {

constexpr const char* kConfigureDialog = "CONFIGUREDIALOG";
constexpr uint32_t kConfigureDialogFlags = 0x24;
// Of the device-list text, this much is applied after the dialog.
constexpr size_t kAppliedTextLength = 511;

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

long SDKDriverBaseC::RunDialog(HWND, const char*, uint32_t) { return SDK_ERR_CANCELLED; }
