// Where shared scanners are kept on the computer that shares them: the
// network setup folder, the share list "zefshare.ini" in it, which the
// networking server reads, and one folder per share holding the share's
// settings "zefnets.ini".
#pragma once

#include <string>
#include <string_view>

constexpr const char* SDK_SHARE_SECTION_OPTIONS = "Options";
constexpr const char* SDK_SHARE_KEY_ROOT = "Share Name";
constexpr const char* SDK_SHARE_KEY_PORT = "Port Number";
constexpr const char* SDK_SHARE_SECTION_SHARED = "Shared Scanners";
// The share settings' section and keys.
constexpr const char* SDK_SHARE_SECTION_SETTINGS = "Settings";
constexpr const char* SDK_SHARE_KEY_DRIVER = "Driver";
constexpr const char* SDK_SHARE_KEY_TIMEOUT = "Timeout";
constexpr const char* SDK_SHARE_KEY_LIST_LOCATION = "ZefNetINILoc";
// Model and Connection use the keys of the configured device.

// Room of a share list or share settings text, terminator included.
constexpr long SDK_SHARE_TEXT_SIZE = 1024;

// Whether the system keeps settings in user folders (major version 6 on).
bool SDKHasUserFolders();

// The folder in the user's application data (or, on systems before the
// user folders, in the Windows folder) that holds the share list and the
// share folders. Not made here.
std::string GetNetworkSetupFolder();
// The share list file in that folder.
std::string GetShareListPath();
// The folder of one share, and its settings file.
std::string GetShareFolder(const std::string& share);
std::string GetShareSettingsPath(const std::string& share);

// The share name of shared scanner n (from 1): 0 and the name (empty for a
// free slot), or -1 when the list has no such key.
long ReadShareEntry(long n, std::string& out);
void WriteShareEntry(long n, const char* share);

// This computer's name, as other computers reach its shares; empty when
// the system cannot say.
std::string SDKComputerName();

// A share name that names one folder of the setup folder and nothing else:
// not empty, not "." or "..", no "\", "/" or ":". Names read from the share
// list or given by a user are checked before they reach a path.
bool SDKIsShareFolderName(std::string_view share);
