/*
 * Reads and writes single pixels of a DIB at any of its depths, turning them to and from COLORREF.
 * Below 24 bits a pixel holds a palette index, so reading looks the entry up and writing searches
 * for the nearest one. Coordinates are not checked here; Row turns a y counted from the top into
 * the stored row.
 */
#include "gdi/image.h"

#include <limits>

namespace zefwin {

int ImageView::DibStride(int width, int bitsPerPixel) {
  const int64_t rowBits = static_cast<int64_t>(width) * bitsPerPixel;
  // Rounds up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 is 8, so
  // 32 bytes.
  const int64_t bytes = (rowBits + 31) / 32 * 4;
  return bytes > std::numeric_limits<int>::max() ? 0 : static_cast<int>(bytes);
}

int ColorDistance(COLORREF a, COLORREF b) {
  const int dr = GetRValue(a) - GetRValue(b);
  const int dg = GetGValue(a) - GetGValue(b);
  const int db = GetBValue(a) - GetBValue(b);
  return dr * dr + dg * dg + db * db;
}

// A tie goes to the lower index, and an empty palette gives 0.
int ImageView::NearestIndex(COLORREF color) const {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < palette.size(); ++i) {
    const RGBQUAD& entry = palette[i];
    const int distance = ColorDistance(color, RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

COLORREF ImageView::Get(int x, int y) const {
  const uint8_t* row = Row(y);
  int index = 0;
  switch (bitsPerPixel) {
    case 32:
    case 24: {
      const uint8_t* p = row + x * (bitsPerPixel / 8);
      return RGB(p[2], p[1], p[0]);
    }
    case 8:
      index = row[x];
      break;
    case 4:
      // The left pixel of a pair is in the high four bits: x = 3 reads the low half of byte 1.
      index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
      break;
    default:
      index = (row[x / 8] >> (7 - x % 8)) & 1;
      break;
  }
  if (static_cast<size_t>(index) >= palette.size()) return 0;
  const RGBQUAD& entry = palette[index];
  return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

void ImageView::Set(int x, int y, COLORREF color) {
  uint8_t* row = Row(y);
  switch (bitsPerPixel) {
    case 32:
    case 24: {
      uint8_t* p = row + x * (bitsPerPixel / 8);
      // Bytes are stored blue, green, red. At 32 bits the fourth byte is left alone, so SetArgb
      // writes alpha separately.
      p[0] = GetBValue(color);
      p[1] = GetGValue(color);
      p[2] = GetRValue(color);
      return;
    }
    case 8:
      row[x] = static_cast<uint8_t>(NearestIndex(color));
      return;
    case 4: {
      const int shift = x % 2 ? 0 : 4;
      uint8_t& byte = row[x / 2];
      byte = static_cast<uint8_t>((byte & ~(0x0F << shift)) | (NearestIndex(color) << shift));
      return;
    }
    default: {
      const int bit = 7 - x % 8;
      uint8_t& byte = row[x / 8];
      byte = static_cast<uint8_t>((byte & ~(1 << bit)) | (NearestIndex(color) << bit));
      return;
    }
  }
}

uint8_t ImageView::Alpha(int x, int y) const { return bitsPerPixel == 32 ? Row(y)[x * 4 + 3] : 255; }

void ImageView::SetArgb(int x, int y, COLORREF color, uint8_t alpha) {
  Set(x, y, color);
  if (bitsPerPixel == 32) Row(y)[x * 4 + 3] = alpha;
}

}  // namespace zefwin
