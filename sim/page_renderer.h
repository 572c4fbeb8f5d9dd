// Rendering the test page of one side at a scan's resolution, window, colour
// mode and gamma tables, a band of rows at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/scan_settings.h"
#include "sim/test_page.h"

namespace krvsim {

// Samples of a whole side: one byte per pixel for gray (and for the gray
// that bitonal data is thresholded from), three (R, G, B) for colour.
struct Raster {
  uint32_t width = 0;
  uint32_t lines = 0;
  uint32_t channels = 1;
  std::vector<uint8_t> samples;
};

class PageRenderer {
 public:
  PageRenderer(const PageLabel& label, const ScanSettings& scan);

  uint32_t Width() const { return width_; }
  uint32_t Lines() const { return lines_; }
  uint32_t Channels() const { return channels_; }

  // Fills rows [first, first + count) into out, Width() x Channels() bytes a
  // row. The rows must lie inside the side.
  void RenderRows(uint32_t first, uint32_t count, uint8_t* out) const;

  Raster RenderAll() const;

 private:
  // A page rectangle mapped to the side's pixels and converted to samples.
  struct PixelRect {
    uint32_t x0, y0, x1, y1;
    uint8_t sample[3];
  };

  uint32_t width_;
  uint32_t lines_;
  uint32_t channels_;
  uint8_t paper_[3];
  std::vector<PixelRect> rects_;
};

}  // namespace krvsim
