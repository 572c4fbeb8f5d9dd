/*
 * Sizes page lines and planes in bytes and tests address ranges for overlap.
 */
#include "plane.h"

#include "maker_libs.h"

namespace maker {

uint32_t LineBytes(uint32_t width, uint32_t bitsPerPixel) {
  // Adding 7 rounds up: 10 pixels at 1 bit give 17 / 8 = 2 bytes.
  return static_cast<uint32_t>((uint64_t{width} * bitsPerPixel + 7) / 8);
}

bool PlaneFits(const PlaneShape& shape, uint32_t bitsPerPixel) {
  if (shape.width == 0 || shape.length == 0) return false;
  if (shape.bytesPerLine < LineBytes(shape.width, bitsPerPixel)) return false;
  // A 32-bit product could wrap and slip under the limit.
  return uint64_t{shape.bytesPerLine} * shape.length <= kMaxPlaneBytes;
}

uint32_t PlaneBytes(const PlaneShape& shape) { return shape.bytesPerLine * shape.length; }

bool Overlap(const void* a, uint32_t aBytes, const void* b, uint32_t bBytes) {
  const uint64_t aStart = reinterpret_cast<uintptr_t>(a);
  const uint64_t bStart = reinterpret_cast<uintptr_t>(b);
  // Ends are exclusive, so adjacent ranges do not overlap.
  return aStart < bStart + bBytes && bStart < aStart + aBytes;
}

}  // namespace maker
