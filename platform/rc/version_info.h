// The VERSIONINFO statement: its fixed part (FILEVERSION, PRODUCTVERSION,
// FILEFLAGSMASK, FILEFLAGS, FILEOS, FILETYPE, FILESUBTYPE) and the tree of
// BLOCK and VALUE statements after it, written as a version block
// (win32/version_block.h) whose root "VS_VERSION_INFO" holds a
// VS_FIXEDFILEINFO. A VALUE of quoted texts is a text value, the texts
// joined; a VALUE of numbers is binary, each number a u16, or a u32 when
// written with an L suffix.
#pragma once

#include <cstdint>
#include <vector>

#include "rc/cursor.h"

namespace zefrc {

// Reads the statement after its VERSIONINFO keyword.
std::vector<uint8_t> ParseVersionInfo(TokenCursor& cursor);

}  // namespace zefrc
