// Whole-file reads and writes of the profile and registry files. A write goes
// to a new file beside the old one, which then takes the old one's name, so
// that a reader, or a crash, never meets a half-written file.
#pragma once

#include <string>

#include "win32/types.h"

namespace zefwin {

// Reads the bytes of a regular file into `contents`. ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND when nothing has the name, or the Windows error code
// of what else failed (ERROR_ACCESS_DENIED for a folder).
ZEFWIN_EXPORT DWORD ReadWholeFile(const std::string& hostPath, std::string& contents);
// Replaces the file by `contents`, keeping its permissions. ERROR_SUCCESS, or
// the Windows error code of what failed (the old file is then untouched).
ZEFWIN_EXPORT DWORD ReplaceWholeFile(const std::string& hostPath, const std::string& contents);

}  // namespace zefwin
