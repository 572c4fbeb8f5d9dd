// Bitmap, icon and cursor files turned into the resources Windows keeps of
// them. A bitmap becomes its DIB: the file without its 14-byte file header.
// An icon or cursor file becomes one RT_ICON or RT_CURSOR resource per image
// (a cursor image led by its hot spot, two u16) and one RT_GROUP_ICON or
// RT_GROUP_CURSOR directory: u16 0, u16 type (1 icon, 2 cursor), u16 count,
// then 14 bytes per image: icons width, height, colour count and a zero
// byte, cursors u16 width and u16 height (twice the image height, for the
// two masks); then u16 planes, u16 bits per pixel, u32 byte count, u16 id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rc/diagnostic.h"
#include "rc/resource_set.h"
#include "win32/resource_table.h"

namespace zefrc {

std::vector<uint8_t> ReadBitmapFile(const std::string& path, const SourcePos& pos);

// Adds the images of an .ico or .cur file and their directory `name`.
void AddIconFile(ResourceSet& set, const std::string& path, bool cursor, const zefwin::ResourceName& name,
                 uint16_t language, const SourcePos& pos);

}  // namespace zefrc
