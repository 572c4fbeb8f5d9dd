/*
 * Builds the turned raster pixel by pixel, fetching each from the place it came from. Turn copies
 * whole bytes for pixels of 8 bits or more; smaller ones go through SmallPixel and PutSmallPixel,
 * which count pixels from the high bit of each byte.
 */
#include "turn.h"

#include <cstring>

#include "failure.h"

namespace lk {

namespace {

// A pixel of fewer than 8 bits, x pixels into its row.
uint32_t SmallPixel(const uint8_t* row, uint32_t x, uint32_t bits) {
  const size_t bit = size_t{x} * bits;
  // With 1 bit per pixel, x = 10 lies in byte 1 at shift 8 - 1 - 2 = 5. A pixel must not straddle
  // two bytes.
  const uint32_t shift = 8 - bits - bit % 8;
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

// ORs the value in, so the pixel's bits must still be 0 and the value must fit in them.
void PutSmallPixel(uint8_t* row, uint32_t x, uint32_t bits, uint32_t value) {
  const size_t bit = size_t{x} * bits;
  const uint32_t shift = 8 - bits - bit % 8;
  row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (value << shift));
}

}  // namespace

Raster Turn(const Raster& raster, int quarterTurns) {
  if (raster.width == 0 || raster.length == 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // The added 4 brings negative counts into range: -1 gives (-1 + 4) % 4 = 3.
  const int turns = (quarterTurns % 4 + 4) % 4;
  if (turns == 0) return raster;
  const bool sideways = turns % 2 == 1;
  Raster turned = MakeRaster(sideways ? raster.length : raster.width, sideways ? raster.width : raster.length,
                             raster.samples, raster.bits);
  const uint32_t pixelBits = raster.PixelBits();
  const size_t pixelBytes = pixelBits / 8;
  const uint32_t lastX = raster.width - 1;
  const uint32_t lastY = raster.length - 1;
  for (uint32_t y = 0; y < turned.length; ++y) {
    uint8_t* to = turned.rows.data() + y * turned.RowBytes();
    for (uint32_t x = 0; x < turned.width; ++x) {
      // Where the pixel at (x, y) of the turned raster comes from.
      uint32_t fromX = 0;
      uint32_t fromY = 0;
      switch (turns) {
        case 1:
          fromX = y;
          fromY = lastY - x;
          break;
        case 2:
          fromX = lastX - x;
          fromY = lastY - y;
          break;
        default:
          fromX = lastX - y;
          fromY = x;
          break;
      }
      const uint8_t* from = raster.rows.data() + fromY * raster.RowBytes();
      if (pixelBytes) {
        std::memcpy(to + x * pixelBytes, from + fromX * pixelBytes, pixelBytes);
      } else {
        PutSmallPixel(to, x, pixelBits, SmallPixel(from, fromX, pixelBits));
      }
    }
  }
  return turned;
}

}  // namespace lk
