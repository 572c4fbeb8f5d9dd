// The network manager's pages and buttons, found by name by the dialog
// layer: the network page keeps a copy of the network scanner entries while
// it is open and puts it back when the page is cancelled; Remove asks and
// empties the selected entry; Verify test-connects to it. Each takes the
// driver and a window and answers a long. Every function runs on the
// dialogs' thread.
#pragma once

#include "framework/sdkdrvr.h"

// Box texts of Verify: working, unusable connection text, no connection.
constexpr const char* SDK_VERIFY_WORKING = "The configuration appears to be working properly.";
constexpr const char* SDK_VERIFY_BAD_TEXT =
    "The network connection information is not correct.  A connection cannot be established.";
constexpr const char* SDK_VERIFY_NO_CONNECTION =
    "A network connection could not be established.  The network may be down, the server may not be running, or "
    "the connection information may be incorrect.";

extern "C" {
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_start(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_exit(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_exitcancel(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_activate(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_killactive(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI SDKDeleteNetDevice(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI SDKVerifyNetDevice(SDKDriverBaseC* driver, HWND window);
}
