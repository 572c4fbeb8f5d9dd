/*
 * Turns a gray plane into packed black and white by comparing each pixel with a threshold drawn
 * from the mean around it. MakeThresholdRule settles the numbers once per page; Binarise then
 * moves its column sums down the page and rebuilds the prefix for each line. The plane needs at
 * least one pixel each way, as width - 1 and length - 1 would wrap.
 */
#include "adaptive_threshold.h"

#include <algorithm>
#include <vector>

#include "maker_libs.h"

namespace maker {

ThresholdRule MakeThresholdRule(uint32_t resolution, int32_t brightness, int32_t contrast) {
  ThresholdRule rule;
  // A resolution of 300 gives a radius of 18, a window 37 pixels wide; anything below 32 gives 1.
  rule.radius = std::max<uint32_t>(1, resolution / kKoblaWindowDivisor);
  rule.offset = std::clamp(kKoblaBaseOffset - contrast, 0, kKoblaMaxAdjust);
  rule.brightness = brightness;
  return rule;
}

namespace {

// Adds (sign 1) or removes (sign -1) one input line from the column sums.
void AccumulateLine(const uint8_t* line, uint32_t width, int sign, std::vector<uint32_t>& columnSums) {
  // A removed line is added as a negative number made unsigned, which wraps to the right sum.
  for (uint32_t x = 0; x < width; ++x) columnSums[x] += static_cast<uint32_t>(sign * line[x]);
}

}  // namespace

void Binarise(const uint8_t* input, const PlaneShape& shape, uint8_t* output, uint32_t outputBytesPerLine,
              const ThresholdRule& rule) {
  const uint32_t width = shape.width;
  const uint32_t length = shape.length;
  const uint32_t r = rule.radius;
  auto inputLine = [&](uint32_t y) { return input + size_t{y} * shape.bytesPerLine; };

  // Column sums over the window's lines; the prefix over them gives any
  // window's sum along the line. Sums of at most (2r + 1)^2 pixels fit 32 bits.
  std::vector<uint32_t> columnSums(width, 0);
  std::vector<uint64_t> prefix(size_t{width} + 1, 0);
  for (uint32_t y = 0; y <= std::min(length - 1, r); ++y) AccumulateLine(inputLine(y), width, 1, columnSums);

  for (uint32_t y = 0; y < length; ++y) {
    if (y > 0) {
      if (y + r < length) AccumulateLine(inputLine(y + r), width, 1, columnSums);
      if (y > r) AccumulateLine(inputLine(y - r - 1), width, -1, columnSums);
    }
    const uint32_t lines = std::min(length - 1, y + r) - (y > r ? y - r : 0) + 1;
    for (uint32_t x = 0; x < width; ++x) prefix[x + 1] = prefix[x] + columnSums[x];

    const uint8_t* in = inputLine(y);
    uint8_t* out = output + size_t{y} * outputBytesPerLine;
    uint8_t bits = 0;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t x0 = x > r ? x - r : 0;
      const uint32_t x1 = std::min(width - 1, x + r);
      const auto sum = static_cast<uint32_t>(prefix[x1 + 1] - prefix[x0]);
      const auto mean = static_cast<int32_t>(sum / ((x1 - x0 + 1) * lines));
      // Brightness comes after the clamp, so the threshold can leave the pixel range: at 255 it is
      // at most -31 and every pixel turns white.
      const int32_t threshold = std::clamp(mean - rule.offset, kKoblaDarkLimit, kKoblaLightLimit) - rule.brightness;
      bits = static_cast<uint8_t>(bits << 1 | (in[x] >= threshold ? 1 : 0));
      if (x % 8 == 7) {
        out[x / 8] = bits;
        bits = 0;
      }
    }
    // A width of 10 leaves 2 bits over; they move up by 6 to the top of the last byte.
    if (width % 8 != 0) out[width / 8] = static_cast<uint8_t>(bits << (8 - width % 8));
  }
}

}  // namespace maker
