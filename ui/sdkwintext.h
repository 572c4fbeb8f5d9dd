// A window's texts in the user's language: the window's own text and those
// of its direct children pass through the kit's translation, as the dialog
// layer does when a dialog opens and as the network manager does again
// after it changed a button's text.
#pragma once

#include "winui/window.h"

// Each text that has a translation takes it; the others stay as they are.
// The caller holds the driver's resource guard. Runs on the window's
// thread.
void SDKTranslateWindowTexts(HWND window);
