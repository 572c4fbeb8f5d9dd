// Publishing a folder as a network share of this computer, and withdrawing
// it: through the elevation program on systems with user folders (whether
// or not the process runs under WOW64), through the network share library
// ("NETAPI32.DLL", else "SVRAPI.DLL") before.
// Both block until the share is made or refused.
#pragma once

#include <initializer_list>
#include <string>

#include "include/sdk.h"

// Turns folder and share to upper case, then publishes the folder under the
// share name with the remark: 0, SDK_ERR_FILE_OPEN, or the library's
// own non-zero answer.
long AddNetworkShare(std::string& folder, std::string& share, const char* remark);
// Withdraws the share (upper case as published): 0 or SDK_ERR_FILE_OPEN.
long RemoveNetworkShare(const std::string& share);
// The elevation program's command line: the command letter, then each
// argument in double quotes, separated by blanks. False when an argument
// could not stay one argument (it holds a double quote or ends in "\").
// The maker's program folder: the Windows folder's "korvane".
std::string SDKMakerFolder();

bool SDKElevationCommandLine(char command, std::initializer_list<const char*> arguments, std::string& out);
