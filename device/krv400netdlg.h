// What the dialog "Network Scanner Configuration" does besides its window:
// its Add and Remove buttons and its two ends, over the settings the dialog
// shows (the address typed in, the address selected in the list) and the
// network scanner address list in the settings file. Each button works on
// a fresh copy of the list, loaded and saved within the press.
//
// Every function runs on the host thread, inside the dialog.
#pragma once

#include "framework/sdkdrvr.h"

// The settings the dialog shows.
constexpr const char* KRV_TAG_NETWORK_ADD_ADDRESS = "NetworkAddServerIPTovak";
constexpr const char* KRV_TAG_NETWORK_ADDRESSES = "NetworkNetworkConfigTovak";
constexpr const char* KRV_TAG_NETWORK_CONFIG = "NetworkNetworkConfig";

// The refusal of an address that is not one, translated.
constexpr const char* KRV_BAD_ADDRESS_CAPTION = "Error";
constexpr const char* KRV_BAD_ADDRESS_TEXT = "A valid IP address must be specified.";

// Add: the typed address joins the list (or moves to its end) and the edit
// box is emptied; an address that is not one shows the refusal box and
// changes nothing. Answers 0 when it was stored, -1 when it was refused.
long KRV400AddNetworkAddress(SDKDriverBaseC& driver);
// Remove: the selected address leaves the list.
void KRV400RemoveNetworkAddress(SDKDriverBaseC& driver);
// The dialog ends: the device list is built afresh at its next use, so that
// it shows the addresses as they now are; after OK the selected address
// also becomes the network configuration.
void KRV400EndNetworkDialog(SDKDriverBaseC& driver, bool confirmed);

// The dialog's exported handlers, found by name. Each answers 0, or the
// error code that ended it.
extern "C" {
ZEFWIN_EXPORT long WINAPI AddIPFunc(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI DeleteIPFunc(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI CONFIGURENETWORK_exit(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI CONFIGURENETWORK_exitcancel(SDKDriverBaseC* driver, HWND window);
}
