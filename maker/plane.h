// Size checks shared by both libraries: a page plane is bytesPerLine x length
// bytes at an address that a record gives, and nothing is read or written
// until its shape adds up.
#pragma once

#include <cstdint>

namespace maker {

// The shape of one page plane, as a record gives it.
struct PlaneShape {
  uint32_t width;         // pixels per line
  uint32_t length;        // lines
  uint32_t bytesPerLine;  // the stride from one line to the next
};

// Bytes a line of `width` pixels needs at `bitsPerPixel` (8 or 1).
uint32_t LineBytes(uint32_t width, uint32_t bitsPerPixel);
// True when the plane has pixels, its lines hold `width` pixels at
// `bitsPerPixel`, and it spans at most kMaxPlaneBytes.
bool PlaneFits(const PlaneShape& shape, uint32_t bitsPerPixel);
// Bytes the plane spans; only for a plane that fits.
uint32_t PlaneBytes(const PlaneShape& shape);
// True when two byte ranges share a byte.
bool Overlap(const void* a, uint32_t aBytes, const void* b, uint32_t bBytes);

}  // namespace maker
