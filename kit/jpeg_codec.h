// JPEG streams of the runtime's images, through libjpeg: decoding to a
// raster of 8-bit samples (gray, or RGB for three components) and encoding
// such a raster.
#pragma once

#include <cstdint>
#include <vector>

#include "raster.h"

namespace lk {

// -4501 for a stream libjpeg cannot read, a picture of other than 1 or 3
// components, or one past the largest image (checked before its raster is
// made).
Raster DecodeJpeg(const std::vector<uint8_t>& stream);
// A baseline stream of quality 90. -4501 for a raster that is not of 8-bit
// samples, 1 or 3 of them, or is larger than a JPEG picture can be.
std::vector<uint8_t> EncodeJpeg(const Raster& raster);

}  // namespace lk
