#include "despeckle.h"

#include <algorithm>
#include <vector>

namespace maker {

namespace {

// The darkest and lightest of a set of pixels; an empty set is
// {255, 0}, which leaves every min and max it joins unchanged.
struct Range {
  uint8_t low = 255;
  uint8_t high = 0;
  void Add(uint8_t value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  void Add(const Range& other) {
    low = std::min(low, other.low);
    high = std::max(high, other.high);
  }
};

}  // namespace

void Despeckle(const uint8_t* input, uint32_t inputBytesPerLine, uint8_t* output, const PlaneShape& shape) {
  const uint32_t width = shape.width;
  const uint32_t length = shape.length;
  if (width == 1 && length == 1) {
    output[0] = input[0];
    return;
  }
  // Per column of the current line: the range of the lines above and below
  // (the pixel's own column), and that range with the line's own pixel (the
  // columns beside it).
  std::vector<Range> vertical(width);
  std::vector<Range> column(width);
  for (uint32_t y = 0; y < length; ++y) {
    const uint8_t* line = input + size_t{y} * inputBytesPerLine;
    const uint8_t* above = y > 0 ? line - inputBytesPerLine : nullptr;
    const uint8_t* below = y + 1 < length ? line + inputBytesPerLine : nullptr;
    for (uint32_t x = 0; x < width; ++x) {
      Range range;
      if (above) range.Add(above[x]);
      if (below) range.Add(below[x]);
      vertical[x] = range;
      range.Add(line[x]);
      column[x] = range;
    }
    uint8_t* out = output + size_t{y} * shape.bytesPerLine;
    for (uint32_t x = 0; x < width; ++x) {
      Range neighbours = vertical[x];
      if (x > 0) neighbours.Add(column[x - 1]);
      if (x + 1 < width) neighbours.Add(column[x + 1]);
      out[x] = std::clamp(line[x], neighbours.low, neighbours.high);
    }
  }
}

}  // namespace maker
