// Where the help viewer stand-in records what it was asked to show: a host
// file beside the drive folders of the root, one help file name a line.
#pragma once

#include <string>

#include "win32/path.h"

namespace zefnetsrv {

inline std::string HelpRecordPath() { return zefwin::RootFolder() + "/zefhelp.log"; }

}  // namespace zefnetsrv
