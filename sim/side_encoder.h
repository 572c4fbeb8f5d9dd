// One side as the scanner sends it: the rendered page thresholded and
// packed (raw bitonal), copied (raw gray or colour) with pad bytes after
// every line, or compressed into JPEG (no pad).
#pragma once

#include <cstdint>

#include "sim/bytes.h"
#include "sim/scan_settings.h"
#include "sim/test_page.h"

namespace krvsim {

// What the first IMG reply of a side announces.
struct SideGeometry {
  uint32_t pixelsPerLine = 0;
  uint32_t padPerLine = 0;
  uint32_t lines = 0;
  bool operator==(const SideGeometry&) const = default;
};

struct EncodedSide {
  SideGeometry geometry;
  Bytes stream;
};

// The value of the pad bytes: never a whole line of white or black, so that
// pad left in an image shows.
inline constexpr uint8_t kPadFill = 0xA5;
// Bitonal data without a threshold in the parameter block.
inline constexpr uint32_t kDefaultThreshold = 128;

// Bitonal pixels are 0 for black (gray below the threshold) and 1 for
// white, as the scanner's capability table announces (black is zero), the
// leftmost pixel in the most significant bit.
EncodedSide EncodeSide(const PageLabel& label, const ScanSettings& scan, uint32_t rawPadBytes);

}  // namespace krvsim
