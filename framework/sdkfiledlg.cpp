// The driver's way to the user interface's open-file dialog. The user
// interface replaces this body when it has the dialog; until then the user
// always cancels.
#include "framework/sdkfiledlg.h"

#include "framework/sdkdrvr.h"

std::optional<std::string> SDKDriverBaseC::RunOpenFileDialog(const SDKOpenFileRequestC&) { return std::nullopt; }
