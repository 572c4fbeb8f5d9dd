// Kobla's binarisation: an 8-bit gray page to a 1-bit page by a threshold
// that follows the mean of a window around each pixel (the rule is stated
// with the kKobla constants in maker_libs.h).
#pragma once

#include <cstdint>

#include "plane.h"

namespace maker {

// The rule's numbers for one page, from the resolution, brightness and
// contrast of the parameter record.
struct ThresholdRule {
  uint32_t radius;     // the window reaches this many pixels each way
  int32_t offset;      // how much darker than the mean a black pixel is
  int32_t brightness;  // subtracted from the clamped threshold
};

// The rule for a resolution of 1 to kMaxResolution and brightness and
// contrast of -kKoblaMaxAdjust to kKoblaMaxAdjust.
ThresholdRule MakeThresholdRule(uint32_t resolution, int32_t brightness, int32_t contrast);

// Binarises the gray plane `input` (8 bits per pixel) into output, whose
// lines are outputBytesPerLine apart. The planes must fit and must not
// overlap. Window sums come from running column sums and a prefix over them,
// so the cost per pixel does not grow with the window. Throws
// std::bad_alloc when its line buffers cannot be had.
void Binarise(const uint8_t* input, const PlaneShape& shape, uint8_t* output, uint32_t outputBytesPerLine,
              const ThresholdRule& rule);

}  // namespace maker
