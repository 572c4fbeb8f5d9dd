// Kotrun's page filter: removes lone dots from an 8-bit gray page by
// clamping each pixel to the range of its neighbours (the rule is stated
// with KotrunProcessor in maker_libs.h).
#pragma once

#include <cstdint>

#include "plane.h"

namespace maker {

// Filters `shape` pixels from input (stride inputBytesPerLine) into output
// (stride shape.bytesPerLine). The planes must fit and must not overlap.
// Throws std::bad_alloc when its two line buffers cannot be had.
void Despeckle(const uint8_t* input, uint32_t inputBytesPerLine, uint8_t* output, const PlaneShape& shape);

}  // namespace maker
