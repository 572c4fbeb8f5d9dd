// An uncompressed image in memory: rows of pixels packed high bit first, the
// samples of a pixel side by side, each row starting on a byte. Pixels of 1,
// 2 and 4 bits share bytes; larger pixels are whole bytes (8-bit gray, 24-bit
// colour).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lk {

struct Raster {
  uint32_t width = 0;
  uint32_t length = 0;
  uint32_t samples = 1;  // per pixel
  uint32_t bits = 8;     // per sample
  std::vector<uint8_t> rows;

  uint32_t PixelBits() const { return samples * bits; }
  // Fits a size_t for every raster that MakeRaster made.
  size_t RowBytes() const { return static_cast<size_t>((uint64_t{width} * PixelBits() + 7) / 8); }
};

// The bytes of one row of that shape. -4501 for a width of 0 or a pixel the
// runtime does not handle: samples of 1, 2, 4, 8 or 16 bits making a pixel of
// 1, 2 or 4 bits or of whole bytes up to 8.
size_t CheckedRowBytes(uint32_t width, uint32_t samples, uint32_t bits);
// A zero-filled raster of that shape. -4501, before anything is allocated,
// for a shape that CheckedRowBytes refuses or rows past the largest image;
// -4500 when the memory cannot be had.
Raster MakeRaster(uint32_t width, uint32_t length, uint32_t samples, uint32_t bits);

}  // namespace lk
