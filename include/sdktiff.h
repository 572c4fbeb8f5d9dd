// The TIFF numbers of the image attributes that travel with every window as
// tag messages: the host receives them, and the filters and fix-up stages
// follow them.
#pragma once

#include <cstdint>

constexpr uint16_t SDK_TAG_IMAGE_WIDTH = 256;
constexpr uint16_t SDK_TAG_IMAGE_LENGTH = 257;
constexpr uint16_t SDK_TAG_BITS_PER_SAMPLE = 258;
constexpr uint16_t SDK_TAG_COMPRESSION = 259;
constexpr uint16_t SDK_TAG_PHOTOMETRIC = 262;
constexpr uint16_t SDK_TAG_FILL_ORDER = 266;
constexpr uint16_t SDK_TAG_ORIENTATION = 274;
constexpr uint16_t SDK_TAG_SAMPLES_PER_PIXEL = 277;
constexpr uint16_t SDK_TAG_X_RESOLUTION = 282;
constexpr uint16_t SDK_TAG_Y_RESOLUTION = 283;
constexpr uint16_t SDK_TAG_PLANAR_CONFIGURATION = 284;
constexpr uint16_t SDK_TAG_COLOR_MAP = 320;

// Values of those attributes that the settings, the image description and
// the fix-up stages share.
constexpr long SDK_PHOTOMETRIC_WHITE_IS_ZERO = 0;
constexpr long SDK_PHOTOMETRIC_BLACK_IS_ZERO = 1;
constexpr long SDK_PHOTOMETRIC_RGB = 2;
constexpr long SDK_PHOTOMETRIC_PALETTE = 3;
constexpr long SDK_COMPRESSION_NONE = 1;
constexpr long SDK_COMPRESSION_G4 = 4;
constexpr long SDK_COMPRESSION_JPEG = 6;
constexpr long SDK_COMPRESSION_JBIG = 34661;
constexpr long SDK_PLANAR_CHUNKY = 1;
// The scan side's planar configuration when the scanner delivers one colour
// plane after the other, line by line.
constexpr long SDK_PLANAR_LINE_BY_LINE = 5000;
