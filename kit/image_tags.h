// The TIFF tag numbers and values by which the runtime's images and image
// modules describe image data.
#pragma once

#include <cstdint>

namespace lk {

constexpr uint16_t kTagImageWidth = 256;
constexpr uint16_t kTagImageLength = 257;
constexpr uint16_t kTagBitsPerSample = 258;
constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagPhotometric = 262;
constexpr uint16_t kTagFillOrder = 266;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagSamplesPerPixel = 277;
constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTagPlanarConfiguration = 284;
// The kit's two further rationals, beside the resolutions.
constexpr uint16_t kTagKitRational1 = 0x1000;
constexpr uint16_t kTagKitRational2 = 0x1001;

constexpr long kCompressionNone = 1;
constexpr long kCompressionJpeg = 6;
constexpr long kPlanarChunky = 1;
constexpr long kPlanarSeparate = 2;
constexpr long kFillOrderHighBitFirst = 1;
constexpr long kFillOrderLowBitFirst = 2;
// Orientation 1 is upright; 2, 3 and 4 ask for one, two and three quarter
// turns clockwise.
constexpr long kOrientationUpright = 1;

// Whether a tag's value is a rational.
constexpr bool IsRationalTag(uint16_t tag) {
  return tag == kTagXResolution || tag == kTagYResolution || tag == kTagKitRational1 || tag == kTagKitRational2;
}

}  // namespace lk
