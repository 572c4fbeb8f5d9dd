// The pixels of a bitmap as a DIB lays them out: rows of 1, 4, 8, 24 or 32
// bits per pixel, each row padded to four bytes, bottom-up unless told
// otherwise, with a palette below 24 bits. The one place that reads and
// writes pixels of any depth.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"

namespace zefwin {

struct ImageView {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  int stride = 0;  // bytes per row
  bool bottomUp = true;
  std::vector<RGBQUAD> palette;  // below 24 bits
  uint8_t* bits = nullptr;

  // Bytes per row of a DIB of that width and depth; 0 when it overflows.
  static int DibStride(int width, int bitsPerPixel);
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // (x, y) counted from the top row; the caller checks Contains.
  COLORREF Get(int x, int y) const;
  // The palette entry nearest to the colour below 24 bits.
  void Set(int x, int y, COLORREF color);
  // The alpha byte of a 32-bit pixel; 255 at other depths.
  uint8_t Alpha(int x, int y) const;
  void SetArgb(int x, int y, COLORREF color, uint8_t alpha);

 private:
  uint8_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride; }
  int NearestIndex(COLORREF color) const;
};

// Colour distance that picks palette entries and monochrome pixels.
int ColorDistance(COLORREF a, COLORREF b);

}  // namespace zefwin
