// Device-independent bitmaps that callers hand in: their header and
// palette read into an image layout.
#pragma once

#include <cstddef>
#include <optional>

#include "gdi/image.h"

namespace zefwin {

// The layout of a BI_RGB DIB of 1, 4, 8, 24 or 32 bits with DIB_RGB_COLORS
// (no bits attached); nothing with ERROR_INVALID_PARAMETER otherwise.
// `available` bounds the header and palette when the caller knows it.
std::optional<ImageView> ReadDibLayout(const BITMAPINFO* info, UINT usage, size_t available = SIZE_MAX);
// The bytes of a header and palette before the pixels.
size_t DibHeaderBytes(const BITMAPINFO* info);

}  // namespace zefwin
