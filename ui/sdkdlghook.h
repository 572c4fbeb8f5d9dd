// What every dialog of the driver shares: the driver whose dialog opened
// last, the dialog hooks found by name among the module's exports, the
// template of the connected model, the window tags a dialog pushes, and the
// box that shows a dialog's failure.
#pragma once

#include <string>

#include "framework/sdkdrvr.h"

// A dialog hook: an exported function of the module named after a dialog
// and an event, called with the driver and a window.
typedef long(WINAPI* SDKDialogHandler)(SDKDriverBaseC* driver, HWND window);

// Calls the hook "NAME_EVENT" (underscore) or "NAMEEVENT", else its
// decorated form "_NAME_EVENT@8"; 0 when either text is empty, when no
// such export exists, and for a name too long to look up.
long SDKCallDialogHandler(const char* name, const char* event, SDKDriverBaseC* driver, HWND window,
                          bool underscore);

// The driver whose dialog opened last: custom controls and the modeless
// dialog procedure find their driver through it.
SDKDriverBaseC* SDKGetCurrentDriver();
void SDKSetCurrentDriver(SDKDriverBaseC* driver);
// A driver that goes away stops being the current one.
void SDKForgetCurrentDriver(SDKDriverBaseC* driver);

// The name of a template for the connected model: "NAME_<model id>".
std::string SDKModelTemplateName(const SDKDriverBaseC& driver, const std::string& name);

// The system text of an error code under the caption "Dialog Error", with
// no owner.
void SDKShowDialogError(SDKDriverBaseC& driver, DWORD code);

// A dialog whose caption is a tag's name shows that tag's value text.
void SDKShowTagCaption(SDKDriverBaseC& driver, HWND dialog);

// The window index tags ("Window", "SubWindow") of a dialog: saved at its
// set-up, put back (restore) or kept when it ends. A driver without them
// is left alone.
void SDKSaveWindowTags(SDKDriverBaseC& driver);
void SDKEndWindowTags(SDKDriverBaseC& driver, bool restore);
