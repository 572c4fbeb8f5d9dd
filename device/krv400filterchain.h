// Which device filters a scan gets, in the order they run, from the
// settings at the scan's start:
//   - the kit's JPEG decoding (CCompressionFilter to Compression 1) where
//     the scanner sends JPEG that the host must not receive: gray or colour
//     output the host wants uncompressed, and the gray page of bitonal
//     output with automatic brightness and contrast;
//   - the two black-and-white filters for that bitonal output;
//   - the page turn for a feed orientation other than 1, when no other
//     device filter runs.
#pragma once

#include <vector>

enum class KRV400DeviceFilter { JpegDecoding, PreImage, AutoBrightnessContrast, KitImage };

// What the choice depends on.
struct KRV400FilterSettings {
  bool bitonal;                  // the output is 1 bit a pixel
  long compression;              // "Compression"
  long autoBrightnessContrast;   // "UIAutoBrightnessContrast"
  long feedOrientation;          // "FeedOrientation"
};

std::vector<KRV400DeviceFilter> KRV400FilterChainPlan(const KRV400FilterSettings& settings);
