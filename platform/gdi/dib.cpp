/*
 * Checks a caller's DIB header and turns it into an ImageView with its palette but no pixels.
 * ReadDibLayout tests the header first, then uses DibHeaderBytes to see that the palette fits too,
 * and only then copies the colours.
 */
#include "gdi/dib.h"

#include <cstdlib>
#include <cstring>

#include "win32/error.h"

namespace zefwin {
namespace {

// Large enough for any picture of the user interface, small enough that
// a row count times a stride cannot overflow.
constexpr LONG kMaxSide = 1 << 14;

size_t PaletteCount(const BITMAPINFOHEADER& header) {
  if (header.biBitCount > 8) return 0;
  const size_t full = size_t{1} << header.biBitCount;
  // A colour count of 0, or one too large, means the full palette: 4 bits give 16 entries, but 10
  // when biClrUsed is 10.
  return header.biClrUsed == 0 || header.biClrUsed > full ? full : header.biClrUsed;
}

}  // namespace

size_t DibHeaderBytes(const BITMAPINFO* info) {
  return info->bmiHeader.biSize + PaletteCount(info->bmiHeader) * sizeof(RGBQUAD);
}

std::optional<ImageView> ReadDibLayout(const BITMAPINFO* info, UINT usage, size_t available) {
  const BITMAPINFOHEADER* header = info ? &info->bmiHeader : nullptr;
  // The order matters: the size test must pass before any field of the header is read.
  const bool valid = header && available >= sizeof(BITMAPINFOHEADER) && header->biSize >= sizeof(BITMAPINFOHEADER) &&
                     header->biCompression == BI_RGB && usage == DIB_RGB_COLORS && header->biWidth > 0 &&
                     header->biWidth <= kMaxSide && header->biHeight != 0 && std::labs(header->biHeight) <= kMaxSide;
  const WORD bits = valid ? header->biBitCount : 0;
  if (!valid || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) ||
      DibHeaderBytes(info) > available) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  ImageView view;
  view.width = header->biWidth;
  view.height = std::abs(header->biHeight);
  view.bottomUp = header->biHeight > 0;
  view.bitsPerPixel = bits;
  view.stride = ImageView::DibStride(view.width, bits);
  view.palette.resize(PaletteCount(*header));
  if (!view.palette.empty()) {
    // The palette starts after biSize bytes, as a header may be longer than BITMAPINFOHEADER.
    const auto* colors = reinterpret_cast<const uint8_t*>(header) + header->biSize;
    std::memcpy(view.palette.data(), colors, view.palette.size() * sizeof(RGBQUAD));
  }
  return view;
}

}  // namespace zefwin
