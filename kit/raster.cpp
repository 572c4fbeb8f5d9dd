/*
 * Checks the shape of an image and allocates it zero-filled. MakeRaster takes its row size from
 * CheckedRowBytes, so both refuse the same pixel shapes, and sizes are compared in 64 bits before
 * memory is taken.
 */
#include "raster.h"

#include "failure.h"
#include "image_object.h"

namespace lk {

namespace {

constexpr uint32_t kMaxPixelBytes = 8;

bool IsSampleSize(uint32_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16; }

bool IsPixelSize(uint32_t pixelBits) {
  if (pixelBits == 1 || pixelBits == 2 || pixelBits == 4) return true;
  return pixelBits % 8 == 0 && pixelBits / 8 <= kMaxPixelBytes;
}

}  // namespace

size_t CheckedRowBytes(uint32_t width, uint32_t samples, uint32_t bits) {
  // The tests on samples and bits come before the product, which is then at most 8 * 16 and cannot
  // wrap.
  if (width == 0 || samples == 0 || samples > kMaxPixelBytes || !IsSampleSize(bits) || !IsPixelSize(samples * bits)) {
    SDKThrow(SDK_ERR_NOT_SUPPORTED);
  }
  // Rounds a part byte up: 10 pixels of 1 bit give 17 / 8 = 2 bytes.
  const uint64_t rowBytes = (uint64_t{width} * samples * bits + 7) / 8;
  if (rowBytes > kMaxImageBytes) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return static_cast<size_t>(rowBytes);
}

Raster MakeRaster(uint32_t width, uint32_t length, uint32_t samples, uint32_t bits) {
  const uint64_t bytes = uint64_t{CheckedRowBytes(width, samples, bits)} * length;
  if (bytes > kMaxImageBytes) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  CountAllocation();
  Raster raster{width, length, samples, bits, {}};
  raster.rows.assign(static_cast<size_t>(bytes), 0);
  return raster;
}

}  // namespace lk
