// Special folders (SHGetSpecialFolderPathA, SHGetFolderPathA).
#pragma once

#include "win32/types.h"
