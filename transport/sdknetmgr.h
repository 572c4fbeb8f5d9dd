// The network manager's pages and buttons, found by name by the dialog
// layer: the configuration dialog's "Network..." button opens the manager;
// the network page keeps a copy of the network scanner entries while it is
// open and puts it back when the page is cancelled; Edit fills the add
// dialog from the selected entry and replaces it; Remove asks and empties
// the selected entry; Verify test-connects to it; the local page shares a
// scanner and stops sharing one. Each takes the driver and a window and
// answers a long. Every function runs on the dialogs' thread.
#pragma once

#include "framework/sdkdrvr.h"

// Box texts of Verify: working, unusable connection text, no connection.
constexpr const char* SDK_VERIFY_WORKING = "The configuration appears to be working properly.";
constexpr const char* SDK_VERIFY_BAD_TEXT =
    "The network connection information is not correct.  A connection cannot be established.";
constexpr const char* SDK_VERIFY_NO_CONNECTION =
    "A network connection could not be established.  The network may be down, the server may not be running, or "
    "the connection information may be incorrect.";

// The add dialog, which Edit runs as well, and its flags: a cancel answers
// its code, and the settings are not saved around it.
constexpr const char* SDK_ADD_NETWORK_SCANNER_DIALOG = "DLG_ADDNETWORKSCANNER";
constexpr uint32_t SDK_ADD_NETWORK_SCANNER_FLAGS = 0x24;
// The flags of the manager opened from the configuration dialog: its sheet
// has no "Default" button.
constexpr uint32_t SDK_NETWORK_MANAGER_FLAGS = 0x100;
// While the networking server runs, this mutex exists.
constexpr const char* SDK_NETWORK_SERVER_MUTEX = "ZEFNETSR_MUTEX_OBJECT";

extern "C" {
ZEFWIN_EXPORT long WINAPI SDKNetworkDialogFunc(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_start(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_exit(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_exitcancel(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_activate(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PPG_SCANNETWORK_killactive(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI SDKDeleteNetDevice(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI SDKVerifyNetDevice(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI SDKEditNetDevice(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI SDKStopSharingNetDevice(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI DLG_ADDNETWORKSCANNER_exit(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI DLG_SHARESCANNER_exit(SDKDriverBaseC* driver, HWND window);
}
