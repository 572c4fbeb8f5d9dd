// The dialog runners that the host's dialog messages start. The module has
// no dialogs yet: each answers that the dialog is not available (-4501).
#include "framework/sdkdrvr.h"

long SDKDriverBaseC::RunSettingsDialog(long, void*) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKDriverBaseC::RunMoreDialog(long) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

void SDKDriverBaseC::RunAboutDialog(long) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

void SDKDriverBaseC::RunAreaDialog(long, void*) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKDriverBaseC::RunExtendedDialog(long, void*) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKDriverBaseC::RunWiaDialog(long, void*) { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKDriverBaseC::RunConfigureDialog(HWND) { return SDK_ERR_NOT_SUPPORTED; }
