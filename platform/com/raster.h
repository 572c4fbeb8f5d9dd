// The component's working form of an image: 8-bit samples, 0 black and 255
// white, one or three to a pixel, with what is needed to give the image back
// to the kit in its own depth.
#pragma once

#include <cstdint>
#include <vector>

#include "com/com.h"
#include "com/kit_runtime.h"

namespace zefwin {

struct Raster {
  long width = 0;
  long height = 0;
  long samples = 1;      // 1 or 3
  long bits = 8;         // of the kit image: 1 or 8
  long photometric = 1;  // of the kit image
  long xResolution = 0;  // packed as the kit packs it; 0 for none
  long yResolution = 0;
  std::vector<uint8_t> pixels;  // width * height * samples

  uint8_t& At(long x, long y, long sample) { return pixels[size_t((y * width + x) * samples + sample)]; }
  uint8_t At(long x, long y, long sample) const { return pixels[size_t((y * width + x) * samples + sample)]; }
  // The mean of the pixel's samples.
  uint8_t Grey(long x, long y) const;
  bool IsDark(long x, long y) const { return Grey(x, y) < 128; }
  // The part from (left, top) of the size given.
  Raster Crop(long left, long top, long cropWidth, long cropHeight) const;
};

// Reads a kit image, raw and chunky, through a kit source element.
// E_INVALIDARG for an image the component cannot take (other than 1 or 8
// bits, 1 or 3 samples, or without size), E_FAIL when the kit fails.
HRESULT ReadKitImage(const KitRuntime& kit, void* image, Raster& out);
// A new kit image of the raster in its own depth, uncompressed; null when
// the kit cannot make one.
void* MakeKitImage(const KitRuntime& kit, const Raster& raster);

}  // namespace zefwin
