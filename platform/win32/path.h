// The one mapping from Windows paths to host paths.
//
// Drive letters A: to Y: are folders under the root ($ZEF_ROOT, default
// $HOME/.local/share/krv400): "C:\Windows\win.ini" is $ZEF_ROOT/C/Windows/
// win.ini. Z: is the host's own file system, so that a program or module
// that lives outside the root still has a Windows path ("Z:\usr\lib\x").
// "\" and "/" both separate; each existing component is matched without
// regard to case, as Windows does; "." and ".." are resolved and never climb
// above the drive. Relative paths start at the current directory, which is
// the host's working directory at start.
#pragma once

#include <string>

#include "win32/types.h"

namespace zefwin {

// Host path of a Windows path. An empty string for an empty path.
ZEFWIN_EXPORT std::string MapPath(const char* windowsPath);
// The full Windows form of a path: drive, "\" separators, no "." or "..".
ZEFWIN_EXPORT std::string FullWindowsPath(const char* windowsPath);
// Windows path of a host path: "C:\..." when it lies under the root's C
// folder (or another drive folder), "Z:\..." otherwise.
ZEFWIN_EXPORT std::string WindowsPathOf(const std::string& hostPath);
// The root folder that holds the drives, created on first use.
ZEFWIN_EXPORT std::string RootFolder();
// Forgets the cached root, so that a test that changed ZEF_ROOT gets its own.
ZEFWIN_EXPORT void ResetRootFolder();

// The Windows folder as a Windows path: the "windir" environment variable
// when it is set, "C:\Windows" otherwise.
ZEFWIN_EXPORT std::string WindowsFolder();

// The Windows current directory.
ZEFWIN_EXPORT std::string CurrentDirectory();
ZEFWIN_EXPORT void SetCurrentWindowsDirectory(const std::string& windowsPath);

}  // namespace zefwin
