/*
 * Paints a test page as filled rectangles over blank paper. The constructor does the mapping once:
 * it turns the layout's rectangles into pixels at the scan's resolution, clips them to the window
 * and converts their colours to samples. RenderRows then only fills bytes and changes no state, so
 * bands can be asked for in any order. Rectangles are painted in layout order, later ones covering
 * earlier ones.
 */
#include "sim/page_renderer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace krvsim {
namespace {

// Integer division truncates towards zero, so one is taken off when a remainder is left and the
// signs differ: -7 / 2 gives -4, not -3. PixelSpan needs this because an edge near zero goes
// negative once half a pixel is subtracted.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Pixels [first, end) whose centres lie in [u0, u1) page units at dpi; a
// rectangle thinner than a pixel still covers the pixel its start lies in.
std::pair<int64_t, int64_t> PixelSpan(int64_t u0, int64_t u1, uint32_t dpi) {
  const int64_t half = kPageUnitsPerInch / 2;
  // An edge 2.4 pixels along gives 2 and one at 2.6 gives 3. Both edges round the same way, so
  // rectangles that share an edge meet without gap or overlap, unless one is widened below.
  int64_t first = CeilDiv(u0 * dpi - half, kPageUnitsPerInch);
  int64_t end = CeilDiv(u1 * dpi - half, kPageUnitsPerInch);
  if (end <= first) {
    first = FloorDiv(u0 * dpi, kPageUnitsPerInch);
    end = first + 1;
  }
  return {first, end};
}

uint8_t Apply(const std::optional<GammaTable>& table, uint8_t value) { return table ? (*table)[value] : value; }

// Colour output goes through each channel's table (the gray table when a
// channel has none); gray output is the luminance or the one channel the
// filter reads, through the gray table.
void Convert(const ScanSettings& scan, const Rgb& c, uint8_t* sample) {
  const auto& gamma = scan.gamma;
  if (scan.colour.bits == 24) {
    sample[0] = Apply(gamma[kGammaRed] ? gamma[kGammaRed] : gamma[kGammaMono], c.r);
    sample[1] = Apply(gamma[kGammaGreen] ? gamma[kGammaGreen] : gamma[kGammaMono], c.g);
    sample[2] = Apply(gamma[kGammaBlue] ? gamma[kGammaBlue] : gamma[kGammaMono], c.b);
    return;
  }
  uint8_t gray = 0;
  switch (scan.colour.filter) {
    case 'R':
      gray = c.r;
      break;
    case 'G':
      gray = c.g;
      break;
    case 'B':
      gray = c.b;
      break;
    default:
      // The weights add up to 1000 and the 500 rounds to nearest, so white gives (255000 + 500) /
      // 1000 = 255 and still fits the byte.
      gray = static_cast<uint8_t>((299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000);
      break;
  }
  sample[0] = Apply(gamma[kGammaMono], gray);
}

}  // namespace

PageRenderer::PageRenderer(const PageLabel& label, const ScanSettings& scan)
    : width_(scan.window.width),
      lines_(scan.window.length),
      channels_(scan.colour.bits == 24 ? 3 : 1) {
  // Paper is converted like any other colour, so a gamma table changes the background too.
  Convert(scan, Rgb{}, paper_);
  for (const PageRect& r : TestPageLayout(label)) {
    auto [x0, x1] = PixelSpan(r.x0, r.x1, scan.mainDpi);
    auto [y0, y1] = PixelSpan(r.y0, r.y1, scan.subDpi);
    // Clipped in signed 64 bits, because a rectangle that starts left of or above the window goes
    // negative here; the unsigned casts below rely on it.
    x0 = std::max<int64_t>(x0 - scan.window.x, 0);
    x1 = std::min<int64_t>(x1 - scan.window.x, width_);
    y0 = std::max<int64_t>(y0 - scan.window.y, 0);
    y1 = std::min<int64_t>(y1 - scan.window.y, lines_);
    if (x0 >= x1 || y0 >= y1) continue;
    PixelRect p{static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), static_cast<uint32_t>(x1),
                static_cast<uint32_t>(y1), {}};
    Convert(scan, r.colour, p.sample);
    rects_.push_back(p);
  }
}

void PageRenderer::RenderRows(uint32_t first, uint32_t count, uint8_t* out) const {
  assert(first + count <= lines_);
  const size_t rowBytes = static_cast<size_t>(width_) * channels_;
  for (uint32_t row = 0; row < count; ++row) {
    uint8_t* line = out + row * rowBytes;
    if (channels_ == 1) {
      std::memset(line, paper_[0], rowBytes);
    } else {
      for (uint32_t x = 0; x < width_; ++x) std::memcpy(line + 3 * x, paper_, 3);
    }
  }
  const uint32_t end = first + count;
  for (const PixelRect& r : rects_) {
    // A rectangle outside the band ends up with y0 >= y1, and the loop is skipped.
    const uint32_t y0 = std::max(r.y0, first);
    const uint32_t y1 = std::min(r.y1, end);
    for (uint32_t y = y0; y < y1; ++y) {
      uint8_t* at = out + (y - first) * rowBytes + static_cast<size_t>(r.x0) * channels_;
      if (channels_ == 1) {
        std::memset(at, r.sample[0], r.x1 - r.x0);
      } else {
        for (uint32_t x = r.x0; x < r.x1; ++x, at += 3) std::memcpy(at, r.sample, 3);
      }
    }
  }
}

Raster PageRenderer::RenderAll() const {
  Raster raster{width_, lines_, channels_, {}};
  raster.samples.resize(static_cast<size_t>(width_) * lines_ * channels_);
  RenderRows(0, lines_, raster.samples.data());
  return raster;
}

}  // namespace krvsim
