// Raw image data as a producer writes it, and the raster it holds. Rows are
// packed high bit first unless the fill order says low bit first; separate
// planes hold all rows of the first sample, then all rows of the next.
#pragma once

#include <cstdint>
#include <vector>

#include "raster.h"

namespace lk {

struct RawLayout {
  uint32_t width = 0;
  uint32_t samples = 1;
  uint32_t bits = 1;
  uint32_t planeLength = 0;  // rows of each plane; read only for separate planes
  bool separatePlanes = false;
  bool lowBitFirst = false;
};

// The raster of raw data. Side by side: as many rows as the data holds, a
// last part row completed with zeros. Separate planes (whole-byte samples
// only, else -4501): planeLength rows each (-4501 for none), bytes past the
// data read as 0.
// The shape is checked as MakeRaster checks it.
Raster Unpack(const RawLayout& layout, const std::vector<uint8_t>& data);
// The raw data of a raster in that layout (its width, samples and bits are
// the raster's).
std::vector<uint8_t> Pack(const Raster& raster, bool separatePlanes, bool lowBitFirst);

}  // namespace lk
